// The update checks' requests to the script services: one transfer each, on the calling thread
// (a worker thread, never a window's), with the process's addresses, cipher key and time-out
// (scripts/service_config.h), answers decoded as scripts/service_answers.h reads them.
#pragma once

#include <string>
#include <vector>

#include "scripts/service_answers.h"

// GetScriptInfo for one service id on the public service. False, with the transfer's code, when
// the transfer failed or its status was refused; otherwise `info` holds what the answer says
// (nothing for an answer that is not JSON).
bool QueryScriptInfo(const std::string& serviceId, ServiceScriptInfo& info, unsigned& code);

// DES_GetRecommendScriptVersion for decimal ids joined by commas. False, with the code, when the
// transfer failed; otherwise `versions` holds the elements of the inner "Data" array (none for an
// answer that does not decode).
bool QueryRecommendVersions(const std::string& ids, std::vector<RecommendVersion>& versions, unsigned& code);

// DES_GetShareScriptVersion for ids joined by commas. False, with the code, when the transfer
// failed; otherwise `state` tells how far the answer decoded and `answer` holds the inner members.
// `answerText`, when given, receives the answer as it came (for the log of a broken answer).
bool QueryShareVersions(const std::string& scriptIds, EnterpriseAnswerState& state, ShareVersionAnswer& answer,
                        unsigned& code, std::string* answerText = nullptr);

// A service id text that is a decimal number within int ("0042" is 42); false for anything else
// (empty, signs, blanks, letters, too large).
bool ParseServiceId(const std::string& text, int& id);

// What the stand-in script service answers at each endpoint before any fault is applied: the
// public service's answer object, or the enterprise service's inner answer (the object, or for the
// service time a plain text) that goes enciphered into the outer "Data" text.
#pragma once

#include <string>

#include "common/json.h"

namespace scriptservice {

struct EndpointAnswer {
    bool enterprise = false;
    JsonPtr content;        // public: the whole answer; enterprise: the inner object
    std::string plainText;  // enterprise answers that are no object (the service time)
};

// The names of the endpoints under /api/ (GetScriptInfo, DES_…).
bool IsKnownEndpoint(const std::string& name);
bool IsEnterpriseEndpoint(const std::string& name);

// The answer of `endpoint` to the request's plaintext (the public "Data" JSON, or the deciphered
// enterprise data) from the fixtures (service.json's object).
EndpointAnswer AnswerEndpoint(const std::string& endpoint, const std::string& requestPlaintext,
                              const cJSON* fixtures);

// Every text in the tree becomes a number: its value when the whole text reads as one, else 0.
void TextsToNumbers(cJSON* item);

}  // namespace scriptservice

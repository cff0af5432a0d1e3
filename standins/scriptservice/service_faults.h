// The failures the stand-in script service can be told to show, per endpoint, through its
// control address (see standins/README.md):
//
//   status N      HTTP status N with a short text body
//   code N        the service's "Code" member becomes N (everything else as usual)
//   count TEXT    the market answer's "Count" text becomes TEXT
//   stall [ms]    no answer: the connection is held until the client gives up (or ms pass)
//   slow ms       the usual answer, after ms
//   big           200 with a 10 MB JSON document that is no answer of the service
//   html          200 with an HTML error page
//   truncated     the usual answer cut in the middle
//   numbers       every text of the answer (the inner answer of the enterprise service) a number
//   empty         200 with an empty body
//   badcipher     the enterprise "Data" text is not in the cipher's form
//
// A fault holds for `times` requests (0: until the next reset). The endpoint "*" stands for every
// endpoint that has no fault of its own.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace scriptservice {

struct Fault {
    std::string mode;   // empty: none
    std::string value;  // the N or TEXT of the mode
    unsigned ms = 0;    // stall and slow
    unsigned times = 0;  // requests left; 0: no limit
};

// The modes above; false for any other text.
bool IsFaultMode(const std::string& mode);

class FaultTable {
public:
    void Set(const std::string& endpoint, const Fault& fault);
    void Reset();
    // The fault for one request to `endpoint` (counting it), or a fault without mode.
    Fault Take(const std::string& endpoint);

private:
    std::mutex lock_;
    std::map<std::string, Fault> faults_;
};

}  // namespace scriptservice

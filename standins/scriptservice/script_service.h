// The stand-in script service: both services' endpoints of the program's HTTP client under
// /api/, package downloads under /packages/, and the control address /control/ through which
// tests set faults and read the requests that arrived. One request per connection.
#pragma once

#include <winsock2.h>

#include <mutex>
#include <string>

#include "common/json.h"
#include "protocol/http_server.h"
#include "service_faults.h"
#include "service_fixtures.h"

namespace scriptservice {

class ScriptService {
public:
    // `cipherKey`: the enterprise data cipher's key (scripts/enterprise_cipher.h).
    ScriptService(Fixtures fixtures, std::string cipherKey);

    // Reads one request from the connection, answers it and closes the sending side.
    void Serve(SOCKET s);

private:
    void Control(SOCKET s, const standin::HttpRequest& request);
    void Package(SOCKET s, const standin::HttpRequest& request, const Fault& fault);
    void Api(SOCKET s, const std::string& endpoint, const standin::HttpRequest& request, const Fault& fault);
    // The request's plaintext: the public "Data" JSON, or the deciphered enterprise data; false
    // when the enterprise data does not decipher to JSON (missing, cut, or under another key).
    bool RequestPlaintext(const std::string& endpoint, const standin::HttpRequest& request, std::string* text) const;
    void Note(const std::string& endpoint, const std::string& method, const std::string& data);

    Fixtures fixtures_;
    std::string cipherKey_;
    FaultTable faults_;
    std::mutex logLock_;
    JsonPtr requests_;  // array of {"endpoint", "method", "data"}, oldest first
};

}  // namespace scriptservice

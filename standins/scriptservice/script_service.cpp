/*
 * Answers HTTP requests on three prefixes. /control/ sets faults per endpoint, resets state and
 * returns the noted requests. /packages/ serves fixture files with support for a Range start.
 * /api/ answers known endpoints from the fixtures, deciphering and enciphering the data of
 * enterprise endpoints with cipherKey_. Serve routes each request and takes the fault for its
 * endpoint before the handler runs; Package and Api note the request first, then apply the fault,
 * which can stall, delay, change the status or alter the body. The request log is shared between
 * connections and guarded by logLock_.
 */
#include "script_service.h"

#include <cstdlib>
#include <utility>

#include "scripts/enterprise_cipher.h"
#include "service_endpoints.h"

namespace scriptservice {

namespace {

constexpr size_t kMaxBody = 1 << 20;
// Once the log holds 10000 entries, later requests are still answered but no longer noted until a
// reset.
constexpr size_t kMaxNotedRequests = 10000;
// A stall with ms set to 0 lasts at most 10 minutes.
constexpr unsigned kLongestStallMs = 10 * 60 * 1000;
constexpr size_t kBigAnswerBytes = 10 * 1024 * 1024;

const char kHtmlPage[] =
    "<!DOCTYPE html><html><head><title>502 Bad Gateway</title></head>"
    "<body><h1>502 Bad Gateway</h1><p>The upstream server did not answer.</p></body></html>";

// Holds the connection without answering until the client closes it or `ms` pass.
void Stall(SOCKET s, unsigned ms) {
    // The 100 ms select lets the loop notice the deadline. Data the client sends is read and
    // dropped, and a close or an error ends the stall early.
    const ULONGLONG end = GetTickCount64() + (ms ? ms : kLongestStallMs);
    char chunk[4096];
    while (GetTickCount64() < end) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait = {0, 100 * 1000};
        const int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready < 0) return;
        if (ready > 0 && recv(s, chunk, sizeof(chunk), 0) <= 0) return;  // the client gave up
    }
}

// Builds a JSON object just over 10 MiB long, with Code 1 and a padding string of x characters.
std::string BigJson() {
    std::string text = "{\"Code\":1,\"Padding\":\"";
    text.append(kBigAnswerBytes, 'x');
    text += "\"}";
    return text;
}

// Accepts only a whole decimal number: "500" gives 500, while "5x" or "" give fallback.
int Number(const std::string& text, int fallback) {
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    return text.empty() || *end ? fallback : static_cast<int>(value);
}

}  // namespace

// requests_ starts as an empty JSON array that Note appends to.
ScriptService::ScriptService(Fixtures fixtures, std::string cipherKey)
    : fixtures_(std::move(fixtures)), cipherKey_(std::move(cipherKey)), requests_(cJSON_CreateArray()) {}

void ScriptService::Serve(SOCKET s) {
    standin::HttpRequest request;
    if (!standin::ReadHttpRequest(s, kMaxBody, 5000, &request)) return;
    // A prefix compare on a shorter path simply fails to match, so short paths fall through to the
    // 404.
    if (request.path.compare(0, 9, "/control/") == 0) return Control(s, request);
    if (request.path.compare(0, 10, "/packages/") == 0) return Package(s, request, faults_.Take("packages"));
    if (request.path.compare(0, 5, "/api/") == 0) {
        const std::string endpoint = request.path.substr(5);
        if (IsKnownEndpoint(endpoint)) return Api(s, endpoint, request, faults_.Take(endpoint));
    }
    standin::SendHttpResponse(s, 404, "Not Found", "text/plain", "no such address\n");
}

void ScriptService::Control(SOCKET s, const standin::HttpRequest& request) {
    const std::string what = request.path.substr(9);
    auto parameter = [&request](const char* name) {
        return standin::PercentDecode(standin::QueryParameter(request.query, name), true);
    };
    if (what == "fault") {
        Fault fault;
        fault.mode = parameter("mode");
        fault.value = parameter("value");
        // Missing or non-numeric ms and times become 0.
        fault.ms = static_cast<unsigned>(Number(parameter("ms"), 0));
        fault.times = static_cast<unsigned>(Number(parameter("times"), 0));
        const std::string endpoint = parameter("endpoint");
        // endpoint must be "*", "packages" or a known API name. Anything else, or an unknown mode,
        // is refused with 400 and nothing is set.
        if (!IsFaultMode(fault.mode) || (endpoint != "*" && endpoint != "packages" && !IsKnownEndpoint(endpoint))) {
            standin::SendHttpResponse(s, 400, "Bad Request", "text/plain", "unknown endpoint or mode\n");
            return;
        }
        faults_.Set(endpoint, fault);
        standin::SendHttpResponse(s, 200, "OK", "text/plain", "ok\n");
    } else if (what == "reset") {
        faults_.Reset();
        {
            std::lock_guard<std::mutex> hold(logLock_);
            // The log is replaced by a fresh empty array, which also lifts the 10000-entry limit.
            requests_.reset(cJSON_CreateArray());
        }
        standin::SendHttpResponse(s, 200, "OK", "text/plain", "ok\n");
    } else if (what == "requests") {
        std::string text;
        {
            std::lock_guard<std::mutex> hold(logLock_);
            // Printing under the lock keeps a concurrent Note from changing the array mid-print.
            text = PrintCompact(requests_.get());
        }
        standin::SendHttpResponse(s, 200, "OK", "application/json", text);
    } else {
        standin::SendHttpResponse(s, 404, "Not Found", "text/plain", "control: fault, reset, requests\n");
    }
}

void ScriptService::Package(SOCKET s, const standin::HttpRequest& request, const Fault& fault) {
    const std::string name = standin::PercentDecode(request.path.substr(10), false);
    Note("packages", request.method, name);
    // stall sends no answer at all; slow waits ms and then answers normally; status answers with
    // value as the code (500 if it isn't a number) and no package.
    if (fault.mode == "stall") return Stall(s, fault.ms);
    if (fault.mode == "slow") Sleep(fault.ms);
    if (fault.mode == "status")
        return (void)standin::SendHttpResponse(s, Number(fault.value, 500), "Fault", "text/plain", "fault\n");
    std::string bytes;
    if (!fixtures_.ReadPackage(name, &bytes))
        return (void)standin::SendHttpResponse(s, 404, "Not Found", "text/plain", "no such package\n");
    // Truncation happens before the range is applied, so range offsets refer to the halved size.
    if (fault.mode == "truncated") bytes.resize(bytes.size() / 2);
    // "Range: bytes=N-" asks for the rest of a partial download.
    const std::string range = standin::HttpHeaderValue(request.head, "Range");
    if (range.compare(0, 6, "bytes=") == 0) {
        // Only the start is read. For example, bytes=100- on a 1000-byte package answers 206 with
        // bytes 100..999 and "Content-Range: bytes 100-999/1000"; a start at or past the end gets
        // 416.
        const size_t from = strtoul(range.c_str() + 6, nullptr, 10);
        if (from >= bytes.size())
            return (void)standin::SendHttpResponse(s, 416, "Range Not Satisfiable", "text/plain", "");
        const std::string extra = "Content-Range: bytes " + std::to_string(from) + "-" +
                                  std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()) + "\r\n";
        return (void)standin::SendHttpResponse(s, 206, "Partial Content", "application/octet-stream",
                                               bytes.substr(from), extra);
    }
    standin::SendHttpResponse(s, 200, "OK", "application/octet-stream", bytes);
}

bool ScriptService::RequestPlaintext(const std::string& endpoint, const standin::HttpRequest& request,
                                     std::string* text) const {
    // Endpoints that aren't enterprise carry plain text in the Data parameter and always count as
    // deciphered.
    if (!IsEnterpriseEndpoint(endpoint)) {
        *text = standin::PercentDecode(standin::QueryParameter(request.query, "Data"), false);
        return true;
    }
    // This endpoint counts as deciphered with empty plaintext.
    if (endpoint == "DES_GetDateTime") return true;  // asks with no data
    // Enterprise ciphertext comes from the POST body, or from the data query parameter for other
    // methods.
    const std::string data = request.method == "POST" ? request.body : standin::QueryParameter(request.query, "data");
    *text = DecipherEnterpriseText(cipherKey_, standin::PercentDecode(data, true));
    // Under another key the blocks decipher to bytes that are no JSON.
    return ParseJson(*text) != nullptr;
}

void ScriptService::Api(SOCKET s, const std::string& endpoint, const standin::HttpRequest& request,
                        const Fault& fault) {
    std::string plaintext;
    const bool deciphered = RequestPlaintext(endpoint, request, &plaintext);
    // The log gets the plaintext, or a marker when it doesn't decipher, before any fault applies.
    Note(endpoint, request.method, deciphered ? plaintext : "(does not decipher)");
    if (fault.mode == "stall") return Stall(s, fault.ms);
    if (fault.mode == "slow") Sleep(fault.ms);
    if (fault.mode == "status")
        return (void)standin::SendHttpResponse(s, Number(fault.value, 500), "Fault", "text/plain", "fault\n");

    std::string body;
    if (!deciphered) {
        // A request that doesn't decipher still gets status 200, with a JSON body carrying Code
        // -1.
        body = "{\"Code\":-1,\"Msg\":\"the data does not decipher\",\"Data\":\"\"}";
    } else {
        const JsonPtr fixtures = fixtures_.Load();
        EndpointAnswer answer = AnswerEndpoint(endpoint, plaintext, fixtures.get());
        if (answer.content) {
            // The code, count and numbers faults edit the JSON before it is enciphered, so the
            // client sees them only after deciphering; plain-text answers are left untouched.
            if (fault.mode == "code") cJSON_ReplaceItemInObject(answer.content.get(), "Code",
                                                                cJSON_CreateNumber(Number(fault.value, 0)));
            if (fault.mode == "count") cJSON_ReplaceItemInObject(answer.content.get(), "Count",
                                                                 cJSON_CreateString(fault.value.c_str()));
            if (fault.mode == "numbers") TextsToNumbers(answer.content.get());
        }
        const std::string content = answer.content ? PrintCompact(answer.content.get()) : answer.plainText;
        if (!answer.enterprise) {
            body = content;
        } else {
            // badcipher puts a fixed string in place of the enciphered answer.
            const std::string data =
                fault.mode == "badcipher" ? std::string("U2FsdGVkX1+notOurCipher==") : EncipherEnterpriseText(cipherKey_, content);
            // Enterprise answers are wrapped as Code 1 and an empty Msg, with the enciphered text
            // in Data.
            JsonPtr outer(cJSON_CreateObject());
            cJSON_AddNumberToObject(outer.get(), "Code", 1);
            cJSON_AddStringToObject(outer.get(), "Msg", "");
            cJSON_AddStringToObject(outer.get(), "Data", data.c_str());
            body = PrintCompact(outer.get());
        }
    }
    std::string contentType = "application/json; charset=utf-8";
    // These faults act on the final body, all with status 200: truncated halves it, big replaces
    // it with BigJson, empty sends nothing, and html sends the 502 page as text/html.
    if (fault.mode == "truncated") body.resize(body.size() / 2);
    if (fault.mode == "big") body = BigJson();
    if (fault.mode == "empty") body.clear();
    if (fault.mode == "html") {
        body = kHtmlPage;
        contentType = "text/html";
    }
    standin::SendHttpResponse(s, 200, "OK", contentType, body);
}

void ScriptService::Note(const std::string& endpoint, const std::string& method, const std::string& data) {
    std::lock_guard<std::mutex> hold(logLock_);
    if (cJSON_GetArraySize(requests_.get()) >= static_cast<int>(kMaxNotedRequests)) return;
    cJSON* entry = cJSON_CreateObject();
    cJSON_AddStringToObject(entry, "endpoint", endpoint.c_str());
    cJSON_AddStringToObject(entry, "method", method.c_str());
    cJSON_AddStringToObject(entry, "data", data.c_str());
    cJSON_AddItemToArray(requests_.get(), entry);
}

}  // namespace scriptservice

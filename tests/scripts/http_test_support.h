// Shared by the HTTP client's tests: the local test server's addresses, the file pattern it
// serves, and file helpers for the scratch folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace http_test {

// Port of the server that the test bed started (tests/scripts/test_server.py); 0 when there is none.
inline unsigned ServerPort() {
    const char* port = std::getenv("TESTBED_HTTP_PORT");
    return port ? static_cast<unsigned>(std::strtoul(port, nullptr, 10)) : 0u;
}

// "http://127.0.0.1:PORT" + path.
inline std::string ServerUrl(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(ServerPort()) + path;
}

// Every test that talks to the server starts with this: without the server it fails loudly.
#define REQUIRE_TEST_SERVER()                                                                \
    do {                                                                                     \
        if (http_test::ServerPort() == 0)                                                    \
            FAIL() << "TESTBED_HTTP_PORT is not set: run the tests through dev/test-all.sh"; \
    } while (0)

// Bytes [start, start + length) of the server's /file/SIZE content: byte i is i % 251.
inline std::string PatternBytes(uint64_t start, size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((start + i) % 251);
    return bytes;
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline uint64_t NowMs() {
    return GetTickCount64();
}

}  // namespace http_test

/*
 * Reads the fixture folder from disk on every call: Load fills the service's address into
 * service.json and parses it; ReadPackage returns one package file's bytes.
 */
#include "service_fixtures.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace scriptservice {

namespace {

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

Fixtures::Fixtures(std::string folder, std::string base) : folder_(std::move(folder)), base_(std::move(base)) {}

JsonPtr Fixtures::Load() const {
    std::string text;
    if (ReadWholeFile(folder_ + "service.json", &text)) {
        const std::string marker = "{base}";
        // Resuming after the inserted base keeps a base that itself contains "{base}" from being
        // replaced again.
        for (size_t at = 0; (at = text.find(marker, at)) != std::string::npos; at += base_.size())
            text.replace(at, marker.size(), base_);
        JsonPtr parsed = ParseJson(text);
        if (cJSON_IsObject(parsed.get())) return parsed;
    }
    return JsonPtr(cJSON_CreateObject());
}

bool Fixtures::ReadPackage(const std::string& name, std::string* bytes) const {
    // Refusing separators, drive colons and dot names keeps each read inside the packages folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:") != std::string::npos)
        return false;
    return ReadWholeFile(folder_ + "packages\\" + name, bytes);
}

}  // namespace scriptservice

// The two binary formats of an Android package that a badging dump needs: the compiled manifest
// (binary XML) and the resource table (resources.arsc). Both readers check every offset against
// the bytes they were given and fail instead of reading past them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aapt {

// A typed value (Res_value).
struct Value {
    uint8_t type = 0;  // 0x01 reference, 0x03 string, 0x10 decimal, 0x11 hex, 0x12 boolean
    uint32_t data = 0;
    std::string text;  // for strings: the UTF-8 text
};

struct Attribute {
    std::string ns, name;     // name from the string pool
    uint32_t resourceId = 0;  // from the resource map, 0 when none
    std::string raw;          // raw string value, empty when none
    Value value;
};

struct Element {
    std::string name;
    std::vector<Attribute> attributes;
    std::vector<Element> children;
    const Attribute* Find(uint32_t resourceId, const char* plainName = nullptr) const;
};

// Parses a compiled XML document; false when it is not one or is damaged.
bool ParseBinaryXml(const std::string& bytes, Element& root);

struct Config {
    std::string language, country;  // "zh", "CN"; empty for none
    uint16_t density = 0;           // 0 none, 120, 160, 240, 320, 480, 640, 0xfffe any, 0xffff none
    // "zh", "zh-CN" as badging dumps print it; empty for the default locale.
    std::string Locale() const;
};

class ResourceTable {
public:
    bool Parse(const std::string& bytes);
    // Resolves references (up to a depth of 20) for the wanted configuration; false when the
    // resource has no value there.
    bool Resolve(uint32_t id, const Config& wanted, Value& value) const;
    // Locales ("" first) and densities of every configuration, sorted like a badging dump.
    std::vector<std::string> Locales() const;
    std::vector<int> Densities() const;

private:
    struct Entry {
        uint32_t id;
        Config config;
        Value value;
    };
    bool ParsePackage(const unsigned char* data, size_t size);
    std::vector<std::string> strings_;
    std::vector<Entry> entries_;
};

// Reads a string pool chunk (UTF-8 or UTF-16 strings, returned as UTF-8).
bool ParseStringPool(const unsigned char* data, size_t size, std::vector<std::string>& strings);

}  // namespace aapt

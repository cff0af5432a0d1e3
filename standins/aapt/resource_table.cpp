// The resource table (resources.arsc): values per configuration, and the choice of the value that
// best fits a wanted configuration, by the platform's rules for locale and density.
#include <algorithm>
#include <set>

#include "android_binary.h"
#include "little_endian.h"

namespace aapt {
namespace {

const uint16_t kTableType = 0x0002;
const uint16_t kStringPoolType = 0x0001;
const uint16_t kPackageType = 0x0200;
const uint16_t kTypeType = 0x0201;
const int kDensityMedium = 160;
const int kDensityAny = 0xFFFE;

std::string TwoLetters(const unsigned char* p) {
    if (p[0] == 0) return std::string();
    if (p[0] & 0x80) {
        // Three letters packed into two bytes.
        const unsigned first = p[1] & 0x1F, second = ((p[1] & 0xE0) >> 5) | ((p[0] & 0x03) << 3),
                       third = (p[0] & 0x7C) >> 2;
        return std::string{static_cast<char>(first + 'a'), static_cast<char>(second + 'a'),
                           static_cast<char>(third + 'a')};
    }
    return std::string(reinterpret_cast<const char*>(p), p[1] ? 2 : 1);
}

// How well the configuration's locale fits: -1 no fit, 0 default, 1 language, 2 language+country.
int LocaleFit(const Config& config, const Config& wanted) {
    if (config.language.empty()) return 0;
    if (config.language != wanted.language) return -1;
    if (config.country.empty()) return 1;
    return config.country == wanted.country ? 2 : -1;
}

// The platform's density preference: true when `a` fits the wanted density better than `b`.
bool DensityBetter(int a, int b, int wanted) {
    if (a == b) return false;
    const int thisDensity = a ? a : kDensityMedium, otherDensity = b ? b : kDensityMedium;
    if (thisDensity == kDensityAny) return true;
    if (otherDensity == kDensityAny) return false;
    const int requested = (wanted == 0 || wanted == kDensityAny) ? kDensityMedium : wanted;
    int h = thisDensity, l = otherDensity;
    bool imBigger = true;
    if (l > h) {
        std::swap(h, l);
        imBigger = false;
    }
    if (requested >= h) return imBigger;
    if (l >= requested) return !imBigger;
    // Scaling down is twice as good as scaling up.
    if (((2 * l) - requested) * h > requested * requested) return !imBigger;
    return imBigger;
}

}  // namespace

std::string Config::Locale() const {
    return country.empty() ? language : language + "-" + country;
}

bool ResourceTable::Parse(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 12 || U16(data) != kTableType) return false;
    size_t at = U16(data + 2);
    while (at + 8 <= size) {
        const unsigned char* chunk = data + at;
        const uint32_t chunkSize = U32(chunk + 4);
        if (chunkSize < 8 || chunkSize > size - at) return false;
        if (U16(chunk) == kStringPoolType && strings_.empty()) {
            if (!ParseStringPool(chunk, chunkSize, strings_)) return false;
        } else if (U16(chunk) == kPackageType) {
            if (!ParsePackage(chunk, chunkSize)) return false;
        }
        at += chunkSize;
    }
    return true;
}

bool ResourceTable::ParsePackage(const unsigned char* data, size_t size) {
    if (size < 12) return false;
    const uint32_t packageId = U32(data + 8);
    size_t at = U16(data + 2);
    while (at + 8 <= size) {
        const unsigned char* chunk = data + at;
        const uint32_t chunkSize = U32(chunk + 4);
        if (chunkSize < 8 || chunkSize > size - at) return false;
        if (U16(chunk) == kTypeType) {
            const uint16_t headerSize = U16(chunk + 2);
            if (headerSize < 20 + 16 || headerSize > chunkSize) return false;
            const uint8_t typeId = chunk[8], flags = chunk[9];
            const uint32_t count = U32(chunk + 12), entriesStart = U32(chunk + 16);
            const unsigned char* config = chunk + 20;
            Config parsed;
            parsed.language = TwoLetters(config + 8);
            parsed.country = TwoLetters(config + 10);
            parsed.density = U16(config + 14);
            if (count > (chunkSize - headerSize) / 4 || entriesStart > chunkSize) return false;
            for (uint32_t k = 0; k < count; ++k) {
                uint32_t index = k, offset = U32(chunk + headerSize + 4 * k);
                if (flags & 0x01) {  // sparse: index and offset / 4
                    index = offset & 0xFFFF;
                    offset = (offset >> 16) * 4;
                } else if (offset == 0xFFFFFFFF) {
                    continue;
                }
                const uint64_t entryAt = static_cast<uint64_t>(entriesStart) + offset;
                if (entryAt + 8 > chunkSize) return false;
                const unsigned char* entry = chunk + entryAt;
                const uint16_t entrySize = U16(entry), entryFlags = U16(entry + 2);
                if (entryFlags & 0x0001) continue;  // a bag (style, array...): not a plain value
                if (entryAt + entrySize + 8 > chunkSize) return false;
                const unsigned char* value = entry + entrySize;
                Entry e;
                e.id = (packageId << 24) | (static_cast<uint32_t>(typeId) << 16) | index;
                e.config = parsed;
                e.value.type = value[3];
                e.value.data = U32(value + 4);
                if (e.value.type == 0x03)
                    e.value.text = e.value.data < strings_.size() ? strings_[e.value.data] : "";
                entries_.push_back(std::move(e));
            }
        }
        at += chunkSize;
    }
    return true;
}

bool ResourceTable::Resolve(uint32_t id, const Config& wanted, Value& value) const {
    for (int depth = 0; depth < 20; ++depth) {
        const Entry* best = nullptr;
        int bestFit = -1;
        for (const Entry& e : entries_) {
            if (e.id != id) continue;
            const int fit = LocaleFit(e.config, wanted);
            if (fit < 0) continue;
            if (!best || fit > bestFit ||
                (fit == bestFit && DensityBetter(e.config.density, best->config.density, wanted.density))) {
                best = &e;
                bestFit = fit;
            }
        }
        if (!best) return false;
        if (best->value.type != 0x01) {
            value = best->value;
            return true;
        }
        id = best->value.data;
    }
    return false;
}

std::vector<std::string> ResourceTable::Locales() const {
    std::set<std::string> locales;
    for (const Entry& e : entries_) locales.insert(e.config.Locale());
    locales.insert("");
    return std::vector<std::string>(locales.begin(), locales.end());
}

std::vector<int> ResourceTable::Densities() const {
    std::set<int> densities;
    for (const Entry& e : entries_) densities.insert(e.config.density ? e.config.density : kDensityMedium);
    return std::vector<int>(densities.begin(), densities.end());
}

}  // namespace aapt

// The string pool and the compiled XML document of an Android package.
#include <cstring>

#include "android_binary.h"
#include "little_endian.h"

namespace aapt {
namespace {

// These are the chunk type tags of the binary formats; each chunk starts with its type, header
// size and total size.
const uint16_t kStringPoolType = 0x0001;
const uint16_t kXmlType = 0x0003;
const uint16_t kXmlResourceMapType = 0x0180;
const uint16_t kXmlStartElementType = 0x0102;
const uint16_t kXmlEndElementType = 0x0103;
// An index of all ones marks an absent string, as for an attribute without namespace or raw text.
const uint32_t kNone = 0xFFFFFFFF;

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

bool ParseStringPool(const unsigned char* data, size_t size, std::vector<std::string>& strings) {
    strings.clear();
    // 28 bytes cover every header field read below, the last being the strings start at offset 20.
    if (size < 28 || U16(data) != kStringPoolType) return false;
    const uint32_t headerSize = U16(data + 2), count = U32(data + 8), flags = U32(data + 16);
    const uint32_t stringsStart = U32(data + 20);
    const bool utf8 = (flags & 0x100) != 0;
    // Each string has a four-byte offset after the header, so the count may not exceed what fits
    // there.
    if (headerSize > size || count > (size - headerSize) / 4 || stringsStart > size) return false;
    strings.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = static_cast<uint64_t>(stringsStart) + U32(data + headerSize + 4 * i);
        if (at >= size) return false;
        const unsigned char* p = data + at;
        const size_t left = size - static_cast<size_t>(at);
        std::string text;
        if (utf8) {
            // A UTF-8 entry carries two lengths, each one byte, or two when the first byte's high
            // bit is set. The UTF-16 length is skipped and the byte length is used: for 05 05 h e
            // l l o, used becomes 2 and bytes 5.
            size_t used = (p[0] & 0x80) ? 2 : 1;  // length in UTF-16 units, skipped
            if (used + 2 > left) return false;
            size_t bytes = p[used];
            if (bytes & 0x80) {
                bytes = ((bytes & 0x7F) << 8) | p[used + 1];
                used += 2;
            } else {
                used += 1;
            }
            if (used + bytes > left) return false;
            text.assign(reinterpret_cast<const char*>(p + used), bytes);
        } else {
            if (left < 2) return false;
            size_t units = U16(p), used = 2;
            // A UTF-16 length with its high bit set spans two units: 0x8001 0x0002 gives 0x10002
            // units.
            if (units & 0x8000) {
                if (left < 4) return false;
                units = ((units & 0x7FFF) << 16) | U16(p + 2);
                used = 4;
            }
            if (used + units * 2 > left) return false;
            for (size_t k = 0; k < units; ++k) {
                uint32_t c = U16(p + used + 2 * k);
                // A high surrogate followed by a low one becomes one code point, so D83D DE00
                // yields 0x1F600; an unpaired surrogate is encoded as it stands.
                if (c >= 0xD800 && c < 0xDC00 && k + 1 < units) {
                    const uint32_t low = U16(p + used + 2 * (k + 1));
                    if (low >= 0xDC00 && low < 0xE000) {
                        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                        ++k;
                    }
                }
                AppendUtf8(text, c);
            }
        }
        strings.push_back(std::move(text));
    }
    return true;
}

const Attribute* Element::Find(uint32_t resourceId, const char* plainName) const {
    for (const Attribute& a : attributes) {
        // The first attribute matching either test wins. A resourceId of 0 turns off the id test,
        // and a plain name matches only attributes without a namespace.
        if (resourceId && a.resourceId == resourceId) return &a;
        if (plainName && a.ns.empty() && a.name == plainName) return &a;
    }
    return nullptr;
}

bool ParseBinaryXml(const std::string& bytes, Element& root) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size < 8 || U16(data) != kXmlType) return false;
    std::vector<std::string> strings;
    std::vector<uint32_t> resourceIds;
    auto text = [&](uint32_t index) { return index < strings.size() ? strings[index] : std::string(); };
    // This is the stack of elements whose end tag is still to come, with a pseudo-root at the
    // bottom to hold the top-level elements.
    std::vector<Element*> open;
    Element document;
    open.push_back(&document);
    size_t at = U16(data + 2);
    while (at + 8 <= size) {
        const unsigned char* chunk = data + at;
        const uint16_t type = U16(chunk);
        const uint32_t chunkSize = U32(chunk + 4);
        if (chunkSize < 8 || chunkSize > size - at) return false;
        if (type == kStringPoolType) {
            if (!ParseStringPool(chunk, chunkSize, strings)) return false;
        } else if (type == kXmlResourceMapType) {
            // The id at position i belongs to pool string i, which is how attribute names get
            // their resource ids below.
            for (uint32_t k = 8; k + 4 <= chunkSize; k += 4) resourceIds.push_back(U32(chunk + k));
        } else if (type == kXmlStartElementType) {
            const uint16_t headerSize = U16(chunk + 2);
            if (headerSize + 20u > chunkSize) return false;
            // The element's extension follows the chunk header: its name index sits at offset 4,
            // and its attribute start, size and count at 8, 10 and 12.
            const unsigned char* ext = chunk + headerSize;
            Element element;
            element.name = text(U32(ext + 4));
            const uint16_t attributeStart = U16(ext + 8), attributeSize = U16(ext + 10),
                           count = U16(ext + 12);
            if (attributeSize < 20 ||
                headerSize + attributeStart + static_cast<size_t>(attributeSize) * count > chunkSize)
                return false;
            for (uint16_t k = 0; k < count; ++k) {
                const unsigned char* a = ext + attributeStart + attributeSize * k;
                Attribute attribute;
                const uint32_t ns = U32(a), name = U32(a + 4), raw = U32(a + 8);
                if (ns != kNone) attribute.ns = text(ns);
                attribute.name = text(name);
                if (name < resourceIds.size()) attribute.resourceId = resourceIds[name];
                if (raw != kNone) attribute.raw = text(raw);
                // Each attribute record holds namespace, name and raw-text indices, then a typed
                // value whose type byte is at 15 and data at 16.
                attribute.value.type = a[15];
                attribute.value.data = U32(a + 16);
                // For type 0x03 the data is read as an index into the string pool.
                if (attribute.value.type == 0x03) attribute.value.text = text(attribute.value.data);
                element.attributes.push_back(std::move(attribute));
            }
            open.back()->children.push_back(std::move(element));
            // The new element becomes the innermost open one. Its parent's children vector gets no
            // new entry until it closes, so this pointer stays valid.
            open.push_back(&open.back()->children.back());
        } else if (type == kXmlEndElementType) {
            // An end tag with only the pseudo-root open is malformed; elements still open at the
            // end are accepted.
            if (open.size() <= 1) return false;
            open.pop_back();
        }
        at += chunkSize;
    }
    if (document.children.empty()) return false;
    root = std::move(document.children.front());
    return true;
}

}  // namespace aapt

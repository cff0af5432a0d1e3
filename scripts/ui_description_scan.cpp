/*
 * Scans the ANSI-code-page text of a settings description into blocks and key:value pairs, and
 * writes pairs back in a form the same scan reads. Every loop steps with CharLength, so a
 * double-byte character is tested only by its lead byte. NextBlock finds a key, its "{" and the
 * brace that closes it, and hands out the body as a view into the caller's text. ParseProperties
 * splits such a body into pairs, and the Append functions emit pairs for it to read again.
 */
#include "scripts/ui_description_scan.h"

#include <climits>

#include "ui/code_page.h"

namespace ui_description {

namespace {

constexpr char kCommentKey[] = "注释";

// Bytes of the character at `i`: 2 for a lead byte with its trail, else 1 (a lead byte at the
// very end stands alone).
size_t CharLength(std::string_view text, size_t i) {
    return code_page::IsAnsiLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Position of the "}" that closes the "{" at `open`, counting nested braces; npos when none.
size_t MatchingBrace(std::string_view text, size_t open) {
    // Depth starts at 0 and the byte at `open` is "{", so it becomes 1 at once; for "{a{b}c}" with
    // open 0, depth goes 1, 2, 1, 0 and 6 is returned.
    size_t depth = 0;
    for (size_t i = open; i < text.size(); i += CharLength(text, i)) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (--depth == 0) return i;
        }
    }
    return std::string_view::npos;
}

// End of a plain value that starts at `from`: the next comma outside quotation marks, or the
// end of the text.
size_t PlainValueEnd(std::string_view text, size_t from) {
    // A quotation mark toggles this, so in a"x,y",b the comma inside the marks is skipped and the
    // end is the comma before b.
    bool quoted = false;
    for (size_t i = from; i < text.size(); i += CharLength(text, i)) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == ',' && !quoted) {
            return i;
        }
    }
    return text.size();
}

// Carriage returns and blanks stay; only tabs and line feeds are removed.
std::string WithoutTabsAndLineFeeds(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c != '\t' && c != '\n') out.push_back(c);
    }
    return out;
}

// The linear search keeps the first position of a key: a later duplicate changes only the value,
// so output order follows first appearance.
void SetProperty(Properties* properties, std::string key, std::string value) {
    for (Property& property : *properties) {
        if (property.key == key) {
            property.value = std::move(value);
            return;
        }
    }
    properties->push_back(Property{std::move(key), std::move(value)});
}

// Whether `value` written as key:value, reads back as itself.
bool ReadsBackPlain(std::string_view value) {
    // A leading quotation mark or "[" would be taken by ParseProperties as a delimiter and
    // stripped.
    if (!value.empty() && (value[0] == '"' || value[0] == '[')) return false;
    bool quoted = false;
    for (size_t i = 0; i < value.size(); i += CharLength(value, i)) {
        if (value[i] == '"') {
            quoted = !quoted;
        } else if (value[i] == ',' && !quoted) {
            return false;
        }
    }
    // An odd count of quotation marks would make PlainValueEnd run past the value's closing comma
    // on reading back.
    return !quoted;
}

}  // namespace

std::string CleanKey(std::string_view raw) {
    std::string key;
    key.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
        const size_t length = CharLength(raw, i);
        const char c = raw[i];
        // Only single-byte characters are tested, so a trail byte equal to one of these bytes
        // stays in the key with its lead byte.
        const bool dropped = length == 1 && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' ||
                                             c == ',' || c == ']' || c == '}');
        if (!dropped) key.append(raw.substr(i, length));
        i += length;
    }
    return key;
}

size_t FindByte(std::string_view text, size_t from, char wanted) {
    for (size_t i = from; i < text.size(); i += CharLength(text, i)) {
        if (text[i] == wanted) return i;
    }
    return std::string_view::npos;
}

bool NextBlock(std::string_view text, size_t* position, Block* block) {
    for (;;) {
        const size_t colon = FindByte(text, *position, ':');
        if (colon == std::string_view::npos) return false;
        std::string key = CleanKey(text.substr(*position, colon - *position));
        if (key.empty()) return false;
        if (key == kCommentKey) {
            const size_t comma = FindByte(text, colon + 1, ',');
            if (comma == std::string_view::npos) return false;
            *position = comma + 1;
            continue;
        }
        // Nothing between the colon and the "{" is examined, so key:xyz{...} reads as key with the
        // braces' body.
        const size_t open = FindByte(text, colon + 1, '{');
        if (open == std::string_view::npos) return false;
        const size_t close = MatchingBrace(text, open);
        if (close == std::string_view::npos) return false;
        block->key = std::move(key);
        // The body is a view into `text`: it is valid only while the caller's text lives
        // unchanged.
        block->body = text.substr(open + 1, close - open - 1);
        *position = close + 1;
        return true;
    }
}

Properties ParseProperties(std::string_view body) {
    Properties properties;
    size_t position = 0;
    for (;;) {
        const size_t colon = FindByte(body, position, ':');
        if (colon == std::string_view::npos) break;
        std::string key = CleanKey(body.substr(position, colon - position));
        const size_t start = colon + 1;
        std::string_view value;
        // A quoted or bracketed value runs to the next matching mark with no escapes. For
        // a:"x,y",b:2 the value of a is x,y, and the scan resumes after the closing mark, where
        // the raw key ",b" cleans to b.
        if (start < body.size() && (body[start] == '"' || body[start] == '[')) {
            const size_t close = FindByte(body, start + 1, body[start] == '"' ? '"' : ']');
            const size_t end = close == std::string_view::npos ? body.size() : close;
            value = body.substr(start + 1, end - start - 1);
            position = close == std::string_view::npos ? body.size() : close + 1;
        } else {
            const size_t end = PlainValueEnd(body, start);
            value = body.substr(start, end - start);
            position = end == body.size() ? end : end + 1;
        }
        if (!key.empty()) SetProperty(&properties, std::move(key), WithoutTabsAndLineFeeds(value));
    }
    return properties;
}

const std::string* FindProperty(const Properties& properties, std::string_view key) {
    for (const Property& property : properties) {
        if (property.key == key) return &property.value;
    }
    return nullptr;
}

std::string_view InnerText(std::string_view whole) {
    const size_t open = FindByte(whole, 0, '{');
    if (open == std::string_view::npos) return std::string_view();
    size_t close = std::string_view::npos;
    // Every "}" after the first "{" is visited and the last one kept, so text after the final
    // brace is excluded.
    for (size_t i = open + 1; i < whole.size(); i += CharLength(whole, i)) {
        if (whole[i] == '}') close = i;
    }
    if (close == std::string_view::npos) return std::string_view();
    return whole.substr(open + 1, close - open - 1);
}

int DecimalValue(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\r')) ++i;
    bool negative = false;
    // The sign is read once after leading blanks: "  -12abc" yields -12, and text after the digits
    // is ignored.
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    long long number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        // Stopping just above INT_MAX + 1 keeps the product within long long and still lets
        // "-2147483648" reach INT_MIN exactly, while "99999999999" clamps to INT_MAX.
        if (number > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) number = -number;
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

void AppendQuotedPair(std::string* out, std::string_view key, std::string_view value) {
    out->append(key).append(":\"").append(value).append("\",\n");
}

void AppendPlainPair(std::string* out, std::string_view key, std::string_view value) {
    const bool quote = !ReadsBackPlain(value) && value.find('"') == std::string_view::npos;
    if (quote) {
        AppendQuotedPair(out, key, value);
        return;
    }
    out->append(key).append(":").append(value).append(",\n");
}

void AppendBracketPair(std::string* out, std::string_view key, std::string_view value) {
    // There is no trailing comma: after "]" ParseProperties resumes at once, and the following
    // line feed is cleaned out of the next key.
    out->append(key).append(":[").append(value).append("]\n");
}

}  // namespace ui_description

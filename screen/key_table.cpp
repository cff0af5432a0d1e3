/*
 * Maps keyboard input to what the phone is sent: a fixed table turns the virtual keys of key-down
 * messages into key-code texts, and two filters pick which typed characters and input-method
 * results are sent.
 */
#include "screen/key_table.h"

#include <windows.h>

namespace {

struct KeyCode {
    unsigned virtualKey;
    const char* code;
};

constexpr KeyCode kKeyTable[] = {
    {VK_BACK, "67"},    {VK_TAB, "61"},   {VK_RETURN, "66"},  {VK_CAPITAL, "115"},
    {VK_ESCAPE, "111"}, {VK_SPACE, "62"}, {VK_PRIOR, "92"},   {VK_NEXT, "93"},
    {VK_END, "123"},    {VK_HOME, "122"}, {VK_LEFT, "21"},    {VK_UP, "19"},
    {VK_RIGHT, "22"},   {VK_DOWN, "20"},  {VK_INSERT, "124"}, {VK_DELETE, "112"},
};

bool IsAsciiLetterOrDigit(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// Linear search over the sixteen entries; each virtual key appears once, so the first match is the
// only one.
const char* AndroidKeyCode(unsigned virtualKey) {
    for (const KeyCode& entry : kKeyTable) {
        if (entry.virtualKey == virtualKey) return entry.code;
    }
    return nullptr;
}

bool IsSentCharacter(unsigned character) {
    return character >= 33 && character <= 127;
}

bool IsSentImeResult(const std::string& result) {
    // Only the first byte decides: "@1" is sent, "1@" is not.
    return !result.empty() && !IsAsciiLetterOrDigit(static_cast<unsigned char>(result[0]));
}

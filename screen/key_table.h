// Which keys and characters of the computer's keyboard reach the phone, and as what.
#pragma once

#include <string>

// The Android key code (decimal text) sent for a virtual key of a key-down message, or nullptr
// for keys that send nothing.
const char* AndroidKeyCode(unsigned virtualKey);

// True for the characters of WM_CHAR that are sent as typed text (33..127). The blank comes as
// the key VK_SPACE; bytes of double-byte characters come through the input method.
bool IsSentCharacter(unsigned character);

// True when a committed input-method result is to be sent: not empty, and its first byte is no
// ASCII letter or digit (those also arrive as WM_CHAR and would be typed twice).
bool IsSentImeResult(const std::string& result);

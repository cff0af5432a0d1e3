// Texts of the settings-description tests. Chinese texts are written as UTF-16 literals and turned
// into code page 936 bytes by the system's converter, so the expected bytes never pass through the
// compiler's narrow character set that the code under test is compiled with.
#pragma once

#include <string>
#include <string_view>

#include "ui/code_page.h"

namespace ui_test {

// `wide` in GBK (code page 936).
inline std::string G(std::wstring_view wide) {
    return code_page::FromWide(wide, 936);
}

}  // namespace ui_test

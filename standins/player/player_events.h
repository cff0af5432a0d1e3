// The callbacks the host program registered, shared by every open stream.
#pragma once

#include <string>

namespace player {

void ReportError(int code, int kind);
void Log(const std::string& text);

}  // namespace player

// The label mark-up: "<c #RRGGBB>text</c>" colours a run (nesting allowed, "#AARRGGBB" too) and
// "<n>" breaks the line. Anything else, unknown tags included, is plain text.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct MarkupRun {
    std::string text;         // bytes of the run (ANSI); empty for a line break
    unsigned long color = 0;  // 0xAARRGGBB
    bool lineBreak = false;   // this run is a line break
};

// Splits a text into runs; runs outside any colour tag take `defaultColor`. An unclosed colour
// tag colours to the end; a stray "</c>" is ignored.
std::vector<MarkupRun> ParseMarkup(const std::string& text, unsigned long defaultColor);

// The text without any tags, line breaks as "\n".
std::string StripMarkup(const std::string& text);

}  // namespace ui

/*
 * Splits label text into coloured runs in one left-to-right pass. Plain bytes collect in pending,
 * and each recognised tag first flushes them as a run, using the colour on top of a stack that
 * starts with the default colour.
 */
#include "ui/markup.h"

#include "ui/text.h"

namespace ui {

std::vector<MarkupRun> ParseMarkup(const std::string& text, unsigned long defaultColor) {
    std::vector<MarkupRun> runs;
    std::vector<unsigned long> colors{defaultColor};
    std::string pending;
    auto flush = [&]() {
        if (pending.empty()) return;
        runs.push_back(MarkupRun{pending, colors.back(), false});
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Lead bytes 0x81 to 0xFE take the next byte with them. A lead byte that is the last byte
        // is treated alone.
        if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
            // A double-byte character: its second byte may look like '<' and must not start a tag.
            pending.append(text, i, 2);
            i += 2;
            continue;
        }
        if (c == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                // Example: "<c #FF0000>" yields the tag "c #FF0000", and ParseColor receives
                // "#FF0000".
                std::string tag = text.substr(i + 1, close - i - 1);
                unsigned long color = 0;
                if (tag == "n") {
                    flush();
                    runs.push_back(MarkupRun{std::string(), colors.back(), true});
                    i = close + 1;
                    continue;
                }
                if (tag == "/c") {
                    flush();
                    // The default colour is never popped, so a stray </c> only ends the pending
                    // run.
                    if (colors.size() > 1) colors.pop_back();
                    i = close + 1;
                    continue;
                }
                if (tag.size() > 2 && tag[0] == 'c' && tag[1] == ' ' && ParseColor(tag.c_str() + 2, &color)) {
                    flush();
                    colors.push_back(color);
                    i = close + 1;
                    continue;
                }
            }
        }
        // A '<' that starts no known tag, or has no '>' after it, is kept as text, and the rest of
        // that tag then follows as text too.
        pending.push_back(static_cast<char>(c));
        ++i;
    }
    flush();
    return runs;
}

std::string StripMarkup(const std::string& text) {
    std::string plain;
    for (const MarkupRun& run : ParseMarkup(text, 0)) plain += run.lineBreak ? std::string("\n") : run.text;
    return plain;
}

}  // namespace ui

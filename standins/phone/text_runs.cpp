/*
 * Splits a line into runs of consecutive characters that take the same face, measures each run
 * with its own font, and lays the runs side by side from one starting x. Every code unit below
 * 0x2000 counts as Latin and goes to the Latin face; the rest, surrogate halves included, go to
 * the Chinese face. MeasureTextLine and DrawTextLine share SplitRuns and Measure, so the width one
 * reports is the width the other lays out.
 */
#include "text_runs.h"

#include <vector>

using namespace Gdiplus;

namespace phone {

namespace {

const wchar_t kLatinFace[] = L"Segoe UI";
const wchar_t kChineseFace[] = L"Microsoft YaHei";

struct Run {
    std::wstring text;
    bool latin;
    float width = 0;
};

bool IsLatin(wchar_t c) {
    return c < 0x2000;
}

// Adjacent characters of the same kind join one run: "ab中c" gives three runs, "ab", "中" and "c".
std::vector<Run> SplitRuns(const std::wstring& text) {
    std::vector<Run> runs;
    for (wchar_t c : text) {
        const bool latin = IsLatin(c);
        if (runs.empty() || runs.back().latin != latin) runs.push_back(Run{std::wstring(), latin});
        runs.back().text += c;
    }
    return runs;
}

// Builds both faces at one pixel size and weight for a single measure or draw call.
class Fonts {
public:
    Fonts(float size, bool bold)
        : latinFamily_(kLatinFace),
          chineseFamily_(kChineseFace),
          latin_(&latinFamily_, size, bold ? FontStyleBold : FontStyleRegular, UnitPixel),
          chinese_(&chineseFamily_, size, bold ? FontStyleBold : FontStyleRegular, UnitPixel) {}
    const Font& For(bool latin) const { return latin ? latin_ : chinese_; }

private:
    FontFamily latinFamily_, chineseFamily_;
    Font latin_, chinese_;
};

float Measure(Graphics& g, const std::wstring& text, const Font& font) {
    // Typographic measuring: no extra padding around each run, and trailing blanks count.
    StringFormat format(StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | StringFormatFlagsMeasureTrailingSpaces);
    RectF bounds;
    g.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, PointF(0, 0), &format, &bounds);
    return bounds.Width;
}

}  // namespace

float MeasureTextLine(Graphics& g, const std::wstring& text, float pixelSize, bool bold) {
    Fonts fonts(pixelSize, bold);
    float width = 0;
    for (const Run& run : SplitRuns(text)) width += Measure(g, run.text, fonts.For(run.latin));
    return width;
}

float DrawTextLine(Graphics& g, const std::wstring& text, const RectF& box, float pixelSize, bool bold,
                   const Brush& brush, TextAlign align, bool keepEnd) {
    Fonts fonts(pixelSize, bold);
    std::vector<Run> runs = SplitRuns(text);
    float total = 0;
    // Keeps each run's width for the drawing loop and sums them in the same step.
    for (Run& run : runs) total += run.width = Measure(g, run.text, fonts.For(run.latin));
    float x = box.X;
    // Alignment applies only when the line fits; an overflowing line starts at the left edge
    // unless keepEnd is set.
    if (total <= box.Width) {
        if (align == TextAlign::Centre)
            x += (box.Width - total) / 2;
        else if (align == TextAlign::Right)
            x += box.Width - total;
    } else if (keepEnd) {
        // Shifts the start left by the overflow so the end meets the right edge: total 120 in a
        // box 100 wide starts 20 pixels left of box.X, and the clip hides those 20.
        x -= total - box.Width;
    }
    StringFormat format(StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | StringFormatFlagsMeasureTrailingSpaces |
                          StringFormatFlagsNoWrap);
    format.SetLineAlignment(StringAlignmentCenter);
    // Save and Restore keep the clip from leaking into later drawing on `g`.
    GraphicsState saved = g.Save();
    g.IntersectClip(box);
    for (const Run& run : runs) {
        g.DrawString(run.text.c_str(), static_cast<INT>(run.text.size()), &fonts.For(run.latin),
                     RectF(x, box.Y, run.width + pixelSize, box.Height), &format, &brush);
        x += run.width;
    }
    g.Restore(saved);
    // Never more than the box width, even when the text was clipped.
    return total < box.Width ? total : box.Width;
}

}  // namespace phone

// The layout engine on a table of cases: sizes, insets, padding, fixed and relative sizes,
// shares, hidden children, floats, tiles and tabs. Expected rectangles are worked out by hand.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ui/container.h"
#include "ui/layout_builder.h"

namespace {

// One row of the table: the layout text, the rectangle given to the root, and the expected
// rectangle of each named control. Controls not listed, such as hidden ones, are not checked.
struct LayoutCase {
    const char* name;
    const char* xml;
    // Some roots start away from 0,0, so children must be placed from the parent's corner. In the
    // float case, pos 10,10 under a root at 100,100 lands at 110,110.
    RECT root;
    std::vector<std::pair<const char*, RECT>> expected;
};

// Formats a rectangle as (left,top,right,bottom) for failure messages.
std::string Describe(const RECT& rc) {
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) +
           "," + std::to_string(rc.bottom) + ")";
}

// Worked sums. In the first case b gets 300 - 50 - 100 = 150, so 50..200. Padding 5,6,7,8 puts a
// at 5,6 and the next child at 36 + 8 = 44. 25% of 300 is 75, and the maxheight cap leaves 200 px
// unused. With childpadding 10, b gets 200 - 30 - 50 - 20 = 100. Splitting 101 px in two gives the
// last child 51. Two tile columns are (200 - 4) / 2 = 98 wide. The autoheight is 5 + 10 + 2 + 20 +
// 5 = 42. When fixed sizes exceed the room, b gets zero height and c overflows to 160.
const LayoutCase kCases[] = {
    {"vertical fixed and shared",
     R"(<VerticalLayout><Control name="a" height="50"/><Control name="b"/><Control name="c" height="100"/></VerticalLayout>)",
     {0, 0, 200, 300},
     {{"a", {0, 0, 200, 50}}, {"b", {0, 50, 200, 200}}, {"c", {0, 200, 200, 300}}}},
    {"vertical inset and child padding",
     R"(<VerticalLayout inset="10,20,10,20" childpadding="5"><Control name="a" height="40"/><Control name="b"/></VerticalLayout>)",
     {0, 0, 200, 300},
     {{"a", {10, 20, 190, 60}}, {"b", {10, 65, 190, 280}}}},
    {"vertical child padding and fixed width",
     R"(<VerticalLayout><Control name="a" width="50" height="30" padding="5,6,7,8"/><Control name="b"/></VerticalLayout>)",
     {0, 0, 200, 300},
     {{"a", {5, 6, 55, 36}}, {"b", {0, 44, 200, 300}}}},
    {"hidden children take no room",
     R"(<VerticalLayout childpadding="4"><Control name="a" height="50" visible="false"/><Control name="b" height="10"/><Control name="c"/></VerticalLayout>)",
     {0, 0, 100, 100},
     {{"b", {0, 0, 100, 10}}, {"c", {0, 14, 100, 100}}}},
    {"relative height",
     R"(<VerticalLayout><Control name="a" height="25%"/><Control name="b"/></VerticalLayout>)",
     {0, 0, 200, 300},
     {{"a", {0, 0, 200, 75}}, {"b", {0, 75, 200, 300}}}},
    {"shares capped by maximum",
     R"(<VerticalLayout><Control name="a" maxheight="80"/><Control name="b" height="20"/></VerticalLayout>)",
     {0, 0, 50, 300},
     {{"a", {0, 0, 50, 80}}, {"b", {0, 80, 50, 100}}}},
    {"horizontal with child padding",
     R"(<HorizontalLayout childpadding="10"><Control name="a" width="30"/><Control name="b"/><Control name="c" width="50"/></HorizontalLayout>)",
     {0, 0, 200, 300},
     {{"a", {0, 0, 30, 300}}, {"b", {40, 0, 140, 300}}, {"c", {150, 0, 200, 300}}}},
    {"horizontal shares with remainder",
     R"(<HorizontalLayout><Control name="a"/><Control name="b"/></HorizontalLayout>)",
     {10, 10, 111, 30},
     {{"a", {10, 10, 60, 30}}, {"b", {60, 10, 111, 30}}}},
    {"horizontal fixed height and padding",
     R"(<HorizontalLayout inset="4,4,4,4"><Control name="a" width="20" height="10" padding="0,3,0,0"/><Control name="b"/></HorizontalLayout>)",
     {0, 0, 100, 40},
     {{"a", {4, 7, 24, 17}}, {"b", {24, 4, 96, 36}}}},
    {"relative width in horizontal",
     R"(<HorizontalLayout><Control name="a" width="40%"/><Control name="b"/></HorizontalLayout>)",
     {0, 0, 200, 20},
     {{"a", {0, 0, 80, 20}}, {"b", {80, 0, 200, 20}}}},
    {"nested layouts",
     R"(<VerticalLayout><HorizontalLayout name="bar" height="30"><Control name="x" width="30"/><Control name="y"/></HorizontalLayout><Control name="z"/></VerticalLayout>)",
     {0, 0, 100, 100},
     {{"bar", {0, 0, 100, 30}}, {"x", {0, 0, 30, 30}}, {"y", {30, 0, 100, 30}}, {"z", {0, 30, 100, 100}}}},
    {"tile of two columns",
     R"(<TileLayout columns="2" childpadding="4"><Control name="a" height="20"/><Control name="b" height="20"/><Control name="c" height="20"/></TileLayout>)",
     {0, 0, 200, 300},
     {{"a", {0, 0, 98, 20}}, {"b", {102, 0, 200, 20}}, {"c", {0, 24, 98, 44}}}},
    {"tile column with fixed widths",
     R"(<TileLayout childpadding="6"><Control name="a" width="40" height="30"/><Control name="b" height="30" visible="false"/><Control name="c" height="10"/></TileLayout>)",
     {0, 0, 60, 300},
     {{"a", {0, 0, 40, 30}}, {"c", {0, 36, 60, 46}}}},
    {"float child placed from the parent corner",
     R"(<Container><Control name="f" float="true" pos="10,10,60,40"/><Control name="fill"/></Container>)",
     {100, 100, 300, 300},
     {{"f", {110, 110, 160, 140}}, {"fill", {100, 100, 300, 300}}}},
    {"plain container child with fixed size",
     R"(<Container inset="2,2,2,2"><Control name="a" width="10" height="12"/></Container>)",
     {0, 0, 50, 50},
     {{"a", {2, 2, 12, 14}}}},
    {"tab shows one page",
     R"(<TabLayout selectedid="1"><Control name="p0"/><Control name="p1"/></TabLayout>)",
     {0, 0, 80, 60},
     {{"p1", {0, 0, 80, 60}}}},
    {"auto height from the content",
     R"(<VerticalLayout><VerticalLayout name="auto" autoheight="true" inset="0,5,0,5" childpadding="2"><Control height="10"/><Control height="20"/></VerticalLayout><Control name="rest"/></VerticalLayout>)",
     {0, 0, 100, 100},
     {{"auto", {0, 0, 100, 42}}, {"rest", {0, 42, 100, 100}}}},
    {"room smaller than fixed sizes",
     R"(<VerticalLayout><Control name="a" height="80"/><Control name="b"/><Control name="c" height="80"/></VerticalLayout>)",
     {0, 0, 10, 100},
     {{"a", {0, 0, 10, 80}}, {"b", {0, 80, 10, 80}}, {"c", {0, 80, 10, 160}}}},
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesChildren) {
    const LayoutCase& c = GetParam();
    // Builds a tree with no window (nullptr); the unique_ptr deletes the root at the end of the
    // test.
    std::unique_ptr<ui::CControlUI> root(ui::BuildLayoutFromText(c.xml, nullptr, c.name));
    ASSERT_NE(root, nullptr);
    // Setting the root's position lays out the whole tree, so every child's rectangle can be read
    // right after.
    root->SetPos(c.root);
    for (const auto& expectation : c.expected) {
        ui::CControlUI* control = root->FindControl(expectation.first);
        ASSERT_NE(control, nullptr) << expectation.first;
        RECT got = control->GetPos();
        // EqualRect compares all four edges, so a result that is off by one pixel on any side
        // fails.
        EXPECT_TRUE(EqualRect(&got, &expectation.second))
            << c.name << ": " << expectation.first << " at " << Describe(got) << ", expected "
            << Describe(expectation.second);
    }
}

// Runs PlacesChildren once for each row of kCases.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(kCases));

TEST(Layout, TabSwitchesPagesAndHidesTheOther) {
    std::unique_ptr<ui::CControlUI> root(ui::BuildLayoutFromText(
        R"(<TabLayout name="tabs"><Control name="p0"/><Control name="p1"/></TabLayout>)", nullptr, "tab"));
    auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(root.get());
    ASSERT_NE(tabs, nullptr);
    // Without selectedid, page 0 is shown and every other page is hidden.
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(tabs->FindControl("p0")->IsVisible());
    EXPECT_FALSE(tabs->FindControl("p1")->IsVisible());
    ASSERT_TRUE(tabs->SelectItem(1));
    EXPECT_FALSE(tabs->FindControl("p0")->IsVisible());
    EXPECT_TRUE(tabs->FindControl("p1")->IsVisible());
    // An index past the pages is refused.
    EXPECT_FALSE(tabs->SelectItem(5));
}

TEST(Layout, VerticalScrollKeepsContentAndClampsPosition) {
    std::unique_ptr<ui::CControlUI> root(ui::BuildLayoutFromText(
        R"(<VerticalLayout vscrollbar="true"><Control name="a" height="100"/><Control name="b" height="100"/><Control name="c" height="100"/></VerticalLayout>)",
        nullptr, "scroll"));
    auto* box = dynamic_cast<ui::CContainerUI*>(root.get());
    // 300 px of content in a 150 px view gives a scroll range of 150.
    box->SetPos(RECT{0, 0, 100, 150});
    EXPECT_EQ(box->GetScrollRange().cy, 150);
    // The bar takes its width from the content.
    EXPECT_LT(box->FindControl("a")->GetPos().right, 100);
    box->SetScrollPos(SIZE{0, 120});
    // At position 120, b, which starts 100 px into the content, moves to 100 - 120 = -20.
    EXPECT_EQ(box->FindControl("b")->GetPos().top, 100 - 120);
    // A position past the range is clamped to 150, so c's content bottom at 300 lands at 150, the
    // view's bottom edge.
    box->SetScrollPos(SIZE{0, 1000});
    EXPECT_EQ(box->GetScrollPos().cy, 150);
    EXPECT_EQ(box->FindControl("c")->GetPos().bottom, 150);
}

}  // namespace

namespace {

// Damaged layouts (cut short, bytes changed) build what they can without crashing.
TEST(Layout, DamagedLayoutTextsNeverCrash) {
    // Even before any damage, the text carries odd values: a percentage width together with pos,
    // zero columns, a negative and a non-numeric itemsize, a selectedid past the only page, and a
    // negative header width.
    const std::string good =
        R"(<?xml version="1.0" encoding="utf-8"?><Window size="280,160" caption="0,0,0,40"><Font id="0" name="x" size="13"/>)"
        R"(<VerticalLayout inset="1,1,1,1"><Label name="title" height="40" textpadding="16,4,16,0"/>)"
        R"(<HorizontalLayout height="37" childpadding="4"><Button name="a" width="50%" pos="14,0,135,37"/>)"
        R"(<TileLayout columns="0" itemsize="-5,x"/><TabLayout selectedid="9"><Control/></TabLayout>)"
        R"(<List><ListHeader><ListHeaderItem width="-3"/></ListHeader></List><Combo><ListLabelElement/></Combo></HorizontalLayout>)"
        R"(</VerticalLayout></Window>)";
    unsigned int seed = 12345;
    // A linear congruential generator with a fixed seed, returning 15 bits. Every run damages the
    // text the same way, so a failure can be repeated.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int built = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        // Every third round cuts the text at a random length, possibly to nothing. The other
        // rounds overwrite 1 + round % 7 bytes, so 1 to 7, with random values.
        if (round % 3 == 0) {
            text.resize(next() % text.size());
        } else {
            for (int i = 0; i < 1 + round % 7; ++i)
                text[next() % text.size()] = static_cast<char>(next() & 0xFF);
        }
        std::unique_ptr<ui::CControlUI> root(ui::BuildLayoutFromText(text, nullptr, "damaged"));
        // A nullptr result is allowed; the test only requires building not to crash.
        if (!root) continue;
        ++built;
        // Lays out at the designed size and then at zero size, exercising both full and empty
        // room.
        root->SetPos(RECT{0, 0, 280, 160});
        root->SetPos(RECT{0, 0, 0, 0});
    }
    // At least one damaged text must still build, so the test cannot pass with every build
    // returning nullptr.
    EXPECT_GT(built, 0);
}

}  // namespace

// Controls in a real window: option event order, lookup by name, the builder callback, lists,
// edits, menus and bad layouts (logged, built as far as possible, no crash).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "ui_test_support.h"
#include "ui/button.h"
#include "ui/code_page.h"
#include "ui/archive.h"
#include "ui/combo.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/popup_menu.h"
#include "ui/text.h"

namespace {

// Builds a popup tool window at 60,60 of size cx by cy from the given layout text, shows it and
// lays it out at once. It then pumps messages briefly so the first layout and paint are handled
// before the test touches any control. A failed Create is only recorded, and the caller owns the
// returned window.
std::unique_ptr<test::CTextLayoutWindow> OpenWindow(const std::string& xml, int cx = 320, int cy = 240) {
    auto window = std::make_unique<test::CTextLayoutWindow>(xml);
    EXPECT_NE(window->Create(nullptr, "toolkit test", WS_POPUP, WS_EX_TOOLWINDOW, 60, 60, cx, cy), nullptr);
    window->ShowWindow(true, false);
    window->LayoutNow();
    test::PumpFor(30);
    return window;
}

TEST(Controls, OptionRaisesClickBeforeFlippingThenSelectChanged) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout>
      <Option name="solo" height="30"/>
      <Option name="g1" group="g" selected="true" height="30"/>
      <Option name="g2" group="g" height="30"/>
    </VerticalLayout>)");
    std::vector<std::string> seen;
    // Records the sender's name, the event type and the option's selection state at the moment
    // each event arrives. This shows whether click comes before or after the state flips.
    window->onNotify = [&](ui::TNotifyUI& msg) {
        auto* option = dynamic_cast<ui::COptionUI*>(msg.sender);
        if (option)
            seen.push_back(msg.sender->GetName() + ":" + msg.type + (option->IsSelected() ? ":on" : ":off"));
    };
    auto* solo = window->Find<ui::COptionUI>("solo");
    auto* g1 = window->Find<ui::COptionUI>("g1");
    auto* g2 = window->Find<ui::COptionUI>("g2");
    ASSERT_TRUE(solo && g1 && g2);

    // solo has no group, so each Activate toggles it. The first gives click while still off and
    // then selectchanged on; the second gives click while on and then selectchanged off.
    solo->Activate();
    solo->Activate();
    // Selecting g2 deselects g1 in the same group, yet the expected list holds no event from g1.
    g2->Activate();
    g2->Activate();  // already selected in its group: stays selected, no selection event
    EXPECT_EQ(seen, (std::vector<std::string>{"solo:click:off", "solo:selectchanged:on", "solo:click:on",
                                              "solo:selectchanged:off", "g2:click:off", "g2:selectchanged:on",
                                              "g2:click:on"}));
    EXPECT_FALSE(g1->IsSelected());
    EXPECT_TRUE(g2->IsSelected());
    // Selection from code without an event.
    seen.clear();
    // The second argument false selects without a notification; the group rule still deselects g2.
    g1->Selected(true, false);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(g2->IsSelected());
}

TEST(Controls, RealClickReachesTheButton) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout inset="20,20,20,20"><Button name="press" text="按钮" height="40"/></VerticalLayout>)");
    window->LayoutNow();
    // A real mouse click through the system input queue rather than a direct call, so hit testing
    // and message routing are exercised too.
    test::ClickAt(test::ControlCentre(window.get(), "press"));
    DWORD start = GetTickCount();
    while (window->events.empty() && GetTickCount() - start < 3000) test::PumpFor(20);
    ASSERT_FALSE(window->events.empty());
    EXPECT_EQ(window->events.front(), "press:click");
}

TEST(Controls, LookupByNameFindsNestedControls) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout name="root">
      <HorizontalLayout name="bar" height="30"><Label name="title" text="标题"/><Button name="closebtn" width="30"/></HorizontalLayout>
      <Container><Edit name="edit"/></Container>
    </VerticalLayout>)");
    // The root is found by name like any other control.
    EXPECT_NE(window->FindControl("root"), nullptr);
    EXPECT_EQ(window->FindControl("title")->GetText(), "标题");
    EXPECT_NE(window->Find<ui::CButtonUI>("closebtn"), nullptr);
    // Find<T> returns nullptr when the named control exists but is not of type T.
    EXPECT_EQ(window->Find<ui::CButtonUI>("title"), nullptr);  // a label, not a button
    EXPECT_NE(window->Find<ui::CEditUI>("edit"), nullptr);
    EXPECT_EQ(window->FindControl("Title"), nullptr);  // names are exact
    EXPECT_EQ(window->FindControl("missing"), nullptr);
    // GetInterface answers by class name, so a label reports "Label" but not "Button".
    EXPECT_NE(window->FindControl("title")->GetInterface("Label"), nullptr);
    EXPECT_EQ(window->FindControl("title")->GetInterface("Button"), nullptr);
}

TEST(Controls, UnknownTypesGoToTheBuilderCallback) {
    test::LogCapture log;
    auto window = OpenWindow(
        u8R"(<VerticalLayout>
      <Custom name="custom" text="x"/>
      <Vedio name="vedio"><Label name="inside"/></Vedio>
    </VerticalLayout>)");
    // The callback is asked once for each unknown type, in document order, and only for those
    // types.
    EXPECT_EQ(window->builderTypes, (std::vector<std::string>{"Custom", "Vedio"}));
    ASSERT_NE(window->FindControl("custom"), nullptr);
    // The control returned by the callback is kept in the tree with the user data the callback
    // gave it.
    EXPECT_EQ(window->FindControl("custom")->GetUserData(), "made by the builder callback");
    // Nobody built "Vedio": a container stands in and keeps its named children.
    EXPECT_NE(window->FindControl("vedio"), nullptr);
    EXPECT_NE(window->FindControl("inside"), nullptr);
    EXPECT_TRUE(log.Contains("<Vedio> unknown control type"));
}

TEST(Controls, BadLayoutBuildsWhatItCanAndLogs) {
    test::LogCapture log;
    // The text ends inside the Button's text attribute, which causes the XML error. Everything
    // parsed before that point is still built.
    auto window = OpenWindow(
        u8R"(<Window size="300,200" nonsense="1"><Font id="0" name="微软雅黑" size="12"/>
      <VerticalLayout>
        <Label name="good" text="好" colour="#FF0000" bkcolor="not a colour"/>
        <Label name="noimage" bkimage="file='no\such.png'" height="30"/>
        <Button name="half" text="半)");
    // An unknown attribute on Window is logged by name, and so is the unknown attribute colour on
    // the label.
    EXPECT_TRUE(log.Contains("nonsense"));
    EXPECT_TRUE(log.Contains("colour"));
    // A bad attribute value is logged together with its name and its value.
    EXPECT_TRUE(log.Contains("bkcolor=\"not a colour\""));
    EXPECT_TRUE(log.Contains("XML error"));
    ASSERT_NE(window->FindControl("good"), nullptr);
    EXPECT_EQ(window->FindControl("good")->GetText(), "好");
    EXPECT_NE(window->FindControl("noimage"), nullptr);
    // Painting with the missing picture logs it and goes on.
    RedrawWindow(window->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(log.Contains("no\\such.png not found"));
}

TEST(Controls, EmptyOrMissingLayoutGivesAnEmptyWindow) {
    // Empty text, a lone "<", an empty Window, a UTF-8 byte order mark with only a declaration,
    // and a Font with no attributes.
    const char* inputs[] = {"", "<", "<Window/>", "\xEF\xBB\xBF<?xml version=\"1.0\"?>",
                            "<Window><Font/></Window>"};
    for (const char* input : inputs) {
        test::LogCapture log;
        auto window = OpenWindow(input);
        // Each input still yields a real window that can be painted without a crash.
        EXPECT_NE(window->GetHWND(), nullptr) << input;
        RedrawWindow(window->GetHWND(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

TEST(Controls, ListRowsFollowTheHeaderColumnsAndRaiseEvents) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout>
      <List name="list">
        <ListHeader height="30">
          <CheckBox name="selall" width="30"/>
          <ListHeaderItem name="phonename" text="机器名" width="120"/>
          <ListHeaderItem name="dstate" text="状态"/>
        </ListHeader>
      </List>
    </VerticalLayout>)",
        400, 300);
    auto* list = window->Find<ui::CListUI>("list");
    ASSERT_NE(list, nullptr);
    // The rows are added out of order so that the sort below is observable.
    const char* names[] = {"云手机-3", "云手机-1", "云手机-2"};
    for (const char* name : names) {
        // Each row mirrors the header: a checkbox, then the phonename and dstate labels. Cell i of
        // a row thus lines up with header item i.
        auto* row = new ui::CListContainerElementUI();
        row->SetFixedHeight(30);
        row->Add(new ui::CCheckBoxUI());
        auto* label = new ui::CLabelUI();
        label->SetName("phonename");
        label->SetText(name);
        row->Add(label);
        auto* state = new ui::CLabelUI();
        state->SetName("dstate");
        state->SetText("已连接");
        row->Add(state);
        row->SetUserData(name);
        list->Add(row);
    }
    // Sorts ascending by user data with std::string's byte comparison. The names differ only in
    // the final digit, so the order becomes -1, -2, -3.
    list->SortItems([](ui::CControlUI* a, ui::CControlUI* b) { return a->GetUserData() < b->GetUserData(); });
    window->LayoutNow();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItemAt(0)->GetUserData(), "云手机-1");
    // Header item 1 and cell 1 of the third row must share their left and right edges; this is how
    // rows follow the header's columns.
    RECT header = list->GetHeader()->GetItemAt(1)->GetPos();
    RECT cell = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(2))->GetItemAt(1)->GetPos();
    EXPECT_EQ(cell.left, header.left);
    EXPECT_EQ(cell.right, header.right);

    window->events.clear();
    // The expected headerclick event shows that this click on "dstate" lands on the header item.
    test::ClickAt(test::ControlCentre(window.get(), "dstate"));
    test::PumpFor(200);
    EXPECT_NE(std::find(window->events.begin(), window->events.end(), "dstate:headerclick"),
              window->events.end());

    window->events.clear();
    POINT row = {0, 0};
    RECT rowPos = list->GetItemAt(1)->GetPos();
    // The centre of the second row in client coordinates, turned into screen coordinates for the
    // real click.
    row = POINT{(rowPos.left + rowPos.right) / 2, (rowPos.top + rowPos.bottom) / 2};
    ClientToScreen(window->GetHWND(), &row);
    test::ClickAt(row);
    test::PumpFor(200);
    // Clicking a row selects it, and the list itself raises itemselect.
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_NE(std::find(window->events.begin(), window->events.end(), "list:itemselect"),
              window->events.end());
    test::Screenshot(window->GetHWND(), "list");
    // Emptying the list also resets the selection to -1.
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST(Controls, WheelScrollsAListLongerThanItsRoom) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout><List name="list"><ListHeader height="30"><ListHeaderItem text="名称"/></ListHeader></List></VerticalLayout>)",
        300, 200);
    auto* list = window->Find<ui::CListUI>("list");
    for (int i = 0; i < 30; ++i) {
        auto* row = new ui::CListContainerElementUI();
        row->SetFixedHeight(30);
        auto* label = new ui::CLabelUI();
        label->SetText("第" + std::to_string(i + 1) + "行");
        row->Add(label);
        list->Add(row);
    }
    window->LayoutNow();
    // 30 rows of 30 px make 900 px of content. The body gets the 200 px window less the 30 px
    // header, 170 px, which leaves 730 px to scroll.
    EXPECT_EQ(list->GetBody()->GetScrollRange().cy, 30 * 30 - 170);
    RECT body = list->GetBody()->GetPos();
    POINT pt{(body.left + body.right) / 2, (body.top + body.bottom) / 2};
    ClientToScreen(window->GetHWND(), &pt);
    // Absolute SendInput coordinates are scaled to 0..65535 across the primary screen, hence the
    // multiply by 65535 and the divide by screen size minus one.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((pt.x * 65535LL) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>((pt.y * 65535LL) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
    // One wheel notch downwards (a negative WHEEL_DELTA). It is sent after moving the pointer to
    // the body's centre, because wheel input goes to the window under the pointer.
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    input.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    SendInput(1, &input, sizeof(input));
    DWORD start = GetTickCount();
    while (list->GetBody()->GetScrollPos().cy == 0 && GetTickCount() - start < 3000) test::PumpFor(20);
    EXPECT_GT(list->GetBody()->GetScrollPos().cy, 0);
    test::Screenshot(window->GetHWND(), "list_scrolled");
}

TEST(Controls, EditRoundTripsChineseAndReportsChanges) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout inset="10,10,10,10"><Edit name="edit" height="30"/></VerticalLayout>)");
    auto* edit = window->Find<ui::CEditUI>("edit");
    ASSERT_NE(edit, nullptr);
    // The control is backed by a native edit window, which the messages below are sent to
    // directly.
    ASSERT_NE(edit->GetEditWindow(), nullptr);
    edit->SetText("默认方案");
    EXPECT_EQ(edit->GetText(), "默认方案");
    // Typing goes on after the text that was set.
    window->events.clear();
    // WM_CHAR with a wide character goes after the text set from code, and raises exactly one
    // textchanged.
    SendMessageW(edit->GetEditWindow(), WM_CHAR, L'新', 0);
    EXPECT_EQ(edit->GetText(), "默认方案新");
    EXPECT_EQ(window->events, std::vector<std::string>{"edit:textchanged"});
    // The Return key raises a return event, checked as the last event.
    SendMessageW(edit->GetEditWindow(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(window->events.back(), "edit:return");
    // Hiding the control also hides its native edit window.
    edit->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(edit->GetEditWindow()));
}

TEST(Controls, MenuItemReachesTheOwnerAsMessage1145) {
    auto window = OpenWindow(u8R"(<VerticalLayout/>)");
    std::string chosen;
    struct Receiver {
        // The owner's window procedure. Its user data holds the address of chosen; the item text
        // arrives as a char pointer in lParam, is copied into chosen, and is then handed back
        // through ReleaseMenuText.
        static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == ui::kMenuCommandMessage) {
                *reinterpret_cast<std::string*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)) =
                    reinterpret_cast<char*>(lParam);
                ui::ReleaseMenuText(lParam);
                return 0;
            }
            return DefWindowProcA(hwnd, message, wParam, lParam);
        }
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Receiver::Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TestMenuOwner";
    // The class is registered by name so CreateWindowExA below can use it.
    RegisterClassA(&wc);
    HWND owner =
        CreateWindowExA(0, "TestMenuOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The address of chosen is stored before the menu opens, so the procedure can find it when the
    // command arrives.
    SetWindowLongPtrA(owner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&chosen));
    ui::CMenuWnd* menu =
        ui::CMenuWnd::Show(owner, POINT{200, 200}, "menuseldevice.xml", {"全部设备", "未连接", "已连接"});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetItemCount(), 3);
    test::PumpFor(100);
    test::Screenshot(menu->GetHWND(), "menu");
    // The third item, by a real click.
    RECT rc;
    GetWindowRect(menu->GetHWND(), &rc);
    // Aims 40 px in from the menu's left edge at the middle of the third item: 4 px above the
    // first row, plus two 30 px rows, plus half a row.
    test::ClickAt(POINT{rc.left + 40, rc.top + 4 + 30 * 2 + 15});
    DWORD start = GetTickCount();
    while (chosen.empty() && GetTickCount() - start < 3000) test::PumpFor(20);
    EXPECT_EQ(chosen, "已连接");
    // The owner's user data points at the local chosen, so the window is destroyed before chosen
    // goes out of scope.
    DestroyWindow(owner);
}

TEST(Controls, ComboSelectsAndRaisesItemSelect) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout inset="10,10,10,10">
      <Combo name="runtype" height="24" width="120" normalimage="combo_normal.png">
        <ListLabelElement text="  已选设备"/>
        <ListLabelElement text="  已选的空闲设备"/>
      </Combo>
    </VerticalLayout>)");
    auto* combo = window->Find<ui::CComboUI>("runtype");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 2);
    // A combo starts with no selection.
    EXPECT_EQ(combo->GetCurSel(), -1);
    // SelectItem copies the item's text, leading spaces included, into the combo and raises
    // itemselect.
    combo->SelectItem(1);
    EXPECT_EQ(combo->GetText(), "  已选的空闲设备");
    EXPECT_EQ(window->events.back(), "runtype:itemselect");
    // Index 2 is past the two items, so it is refused.
    EXPECT_FALSE(combo->SelectItem(2));
    // Open the list by a click and choose the first item by another.
    test::ClickAt(test::ControlCentre(window.get(), "runtype"));
    HWND drop = nullptr;
    DWORD start = GetTickCount();
    // The drop list is a separate top-level window of class "UiMenuWnd", found by polling the
    // process's windows for up to 3 seconds after the click.
    while (!drop && GetTickCount() - start < 3000) {
        test::PumpFor(20);
        drop = test::FindProcessWindow("UiMenuWnd");
    }
    ASSERT_NE(drop, nullptr);
    test::PumpFor(50);
    test::Screenshot(drop, "combo_drop");
    RECT rc;
    GetWindowRect(drop, &rc);
    EXPECT_GE(rc.right - rc.left, 120);  // at least as wide as the combo
    // 30 px in from the left, 15 px into the first row below a 4 px top margin.
    test::ClickAt(POINT{rc.left + 30, rc.top + 4 + 15});
    start = GetTickCount();
    while (combo->GetCurSel() != 0 && GetTickCount() - start < 3000) test::PumpFor(20);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(window->events.back(), "runtype:itemselect");
}

}  // namespace

namespace {

// Knows the program's own layout types, as the program's windows do.
class CSkinLayoutWindow : public ui::CSkinWindow {
public:
    explicit CSkinLayoutWindow(std::string file) : file_(std::move(file)) {}
    const char* GetWindowClassName() const override { return "TestSkinLayoutWnd"; }
    std::string GetSkinFile() override { return file_; }
    // Called for types the builder does not know itself. "MulText" becomes a CTextUI, "Vedio" a
    // plain control with a set background colour, and nullptr hands any other type back to the
    // builder.
    ui::CControlUI* CreateControl(const std::string& type) override {
        if (type == "MulText") return new ui::CTextUI();
        if (type == "Vedio") {
            auto* surface = new ui::CControlUI();
            surface->SetBkColor(0xFF000000);
            return surface;
        }
        return nullptr;
    }

private:
    std::string file_;
};

// Reads the same ZIPRES 136 resource the archive tests read, to list every layout in it.
std::string EmbeddedSkinBytes() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(136), "ZIPRES");
    return std::string(static_cast<const char*>(LockResource(LoadResource(module, info))),
                       SizeofResource(module, info));
}

TEST(SkinLayouts, EveryLayoutBuildsWithoutProblems) {
    std::string bytes = EmbeddedSkinBytes();
    ui::CZipArchive archive;
    ASSERT_TRUE(archive.OpenMemory(bytes.data(), bytes.size()));
    int layouts = 0;
    for (const std::string& name : archive.Names()) {
        // Only names ending in ".xml" count as layouts; every other entry is skipped.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
        ++layouts;
        test::LogCapture log;
        // Each layout gets its own capture and window, so any problem is reported against the file
        // that caused it.
        CSkinLayoutWindow window(name);
        ASSERT_NE(window.Create(nullptr, name.c_str(), WS_POPUP, 0), nullptr) << name;
        EXPECT_NE(window.GetRoot(), nullptr) << name;
        // A positive initial width shows the layout's own size was read.
        EXPECT_GT(window.GetInitSize().cx, 0) << name;
        std::vector<std::string> problems;
        // Every log line except the font warning counts as a problem, and the first one is printed
        // with the file name.
        for (const std::string& line : log.Lines()) {
            if (line.find("no Latin glyphs") == std::string::npos)
                problems.push_back(line);  // the test bed's fonts
        }
        EXPECT_TRUE(problems.empty()) << name << ": " << (problems.empty() ? "" : problems.front());
    }
    // At least six layouts must be found, so an empty name list cannot pass without checking
    // anything.
    EXPECT_GE(layouts, 6);
}

TEST(SkinLayouts, PhoneWindowLayoutDrawsAtItsDesignedSize) {
    CSkinLayoutWindow window("screen.xml");
    // 700 and 40 place the window. Its size comes from the layout, 480 by 860 as checked below.
    ASSERT_NE(window.Create(nullptr, "screen", WS_POPUP, 0, 700, 40), nullptr);
    // The title is set before showing, so the screenshot contains the long text.
    window.FindControl("title")->SetText("云手机-01(Android 10)");
    window.ShowWindow(true, false);
    window.LayoutNow();
    UpdateWindow(window.GetHWND());
    test::PumpFor(50);
    RECT rc;
    GetWindowRect(window.GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 480);
    EXPECT_EQ(rc.bottom - rc.top, 860);
    // The toolsdown control keeps its designed height of 146 px.
    EXPECT_EQ(
        window.FindControl("toolsdown")->GetPos().bottom - window.FindControl("toolsdown")->GetPos().top,
        146);
    test::Picture picture = test::Screenshot(window.GetHWND(), "screen");
    // Light title text on the dark title bar.
    EXPECT_GT(picture.CountNear(window.FindControl("title")->GetPos(), 0xE6E8EB, 60), 20);
}

}  // namespace

namespace {

TEST(WindowFrame, CaptionDragsBordersResizeAndLimitsApply) {
    auto window = OpenWindow(
        u8R"(<Window caption="0,0,0,30" sizebox="6,6,6,6" mininfo="200,150" maxinfo="900,800">
      <VerticalLayout><HorizontalLayout height="30"><Label name="title" text="标题"/><Button name="closebtn" width="30"/></HorizontalLayout><Control/></VerticalLayout>
    </Window>)",
        320, 240);
    RECT rc;
    GetWindowRect(window->GetHWND(), &rc);
    // Probe points are offsets from the window's top-left corner, turned into the screen
    // coordinates that WM_NCHITTEST takes.
    auto hit = [&](int x, int y) {
        return SendMessageA(window->GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(rc.left + x, rc.top + y));
    };
    struct Probe {
        int x, y;
        LRESULT expected;
    } probes[] = {
        {100, 15, HTCAPTION},  // on the title label
        {305, 15, HTCLIENT},   // on the close button
        {100, 100, HTCLIENT},  // below the caption
        {2, 100, HTLEFT},     {317, 100, HTRIGHT}, {100, 2, HTTOP},
        {100, 238, HTBOTTOM}, {2, 2, HTTOPLEFT},   {317, 238, HTBOTTOMRIGHT},
    };
    // The window is 320 by 240 with a 6 px sizebox, so x 2 and 317 hit the left and right borders,
    // y 2 and 238 the top and bottom, and the corners combine both. Within the top 30 px caption,
    // the close button at x 290..320 stays client so it can be clicked.
    for (const Probe& probe : probes) {
        EXPECT_EQ(hit(probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
    }
    MINMAXINFO info{};
    // The frame answers WM_GETMINMAXINFO from the layout's mininfo and maxinfo.
    SendMessageA(window->GetHWND(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 200);
    EXPECT_EQ(info.ptMinTrackSize.y, 150);
    EXPECT_EQ(info.ptMaxTrackSize.x, 900);
    EXPECT_EQ(info.ptMaxTrackSize.y, 800);
    // Limits from code replace the layout's.
    window->SetMinInfo(345, 590);
    SendMessageA(window->GetHWND(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 345);
    EXPECT_EQ(info.ptMinTrackSize.y, 590);
    // The close button closes the window through the default notify handling.
    window->Find<ui::CButtonUI>("closebtn")->Activate();
    test::PumpFor(50);
    // Once the window is closed, its wrapper's handle reads nullptr.
    EXPECT_EQ(window->GetHWND(), nullptr);
}

TEST(WindowFrame, TooltipShowsWhileTheMouseRestsOnAControl) {
    auto window = OpenWindow(
        u8R"(<VerticalLayout inset="20,20,20,20"><Button name="tip" text="悬停" height="40" tooltip="切换群控同步状态"/></VerticalLayout>)");
    POINT centre = test::ControlCentre(window.get(), "tip");
    // Moves the pointer onto the button without clicking, using the same 0..65535 scaling as the
    // wheel test.
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((centre.x * 65535LL) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    move.mi.dy = static_cast<LONG>((centre.y * 65535LL) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof(move));
    HWND tooltip = nullptr;
    DWORD start = GetTickCount();
    // Polls for up to 3 seconds for a visible window of the common controls tooltip class in this
    // process.
    while (!tooltip && GetTickCount() - start < 3000) {
        test::PumpFor(50);
        HWND candidate = test::FindProcessWindow("tooltips_class32");
        if (candidate && IsWindowVisible(candidate)) tooltip = candidate;
    }
    ASSERT_NE(tooltip, nullptr);
    // Asks for the text of tool id 1 on the window, into a buffer of 64 wide characters.
    wchar_t text[64] = {0};
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.hwnd = window->GetHWND();
    info.uId = 1;
    info.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&info));
    // The wide text is converted to the narrow encoding before comparing it with the layout's
    // tooltip attribute.
    EXPECT_EQ(code_page::WideToAnsi(text), "切换群控同步状态");
}

}  // namespace

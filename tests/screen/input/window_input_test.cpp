// Keys, characters, input-method results, phone-key buttons and the clipboard of a screen window
// in group sync: each event reaches the parent client stand-in as WM_COPYDATA 3000 with exactly
// these bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.h"
#include "recording/recode_store.h"
#include "screen/clipboard_sync.h"
#include "screen/screen_input.h"
#include "ui/control.h"

using namespace input_test;

namespace {

// nShowMult is written after the caller's overrides are copied in, so it replaces any value a
// caller passes for that key.
std::string SyncLaunch(std::map<std::string, std::string> overrides = {}) {
    overrides["nShowMult"] = "2";
    return PhoneLaunch(overrides);
}

// Builds the exact bytes the parent must receive, with nOrderID fixed at 123456 and text spliced
// in unescaped, so GBK bytes appear verbatim; e.g. Event("FunOnInputText", "a") gives
// {"szFun":"FunOnInputText","nOrderID":123456,"szText":"a"}.
std::string Event(const char* fun, const std::string& text) {
    return std::string(R"({"szFun":")") + fun + R"(","nOrderID":123456,"szText":")" + text + "\"}";
}

// Real input through SendInput reaches whichever window holds the keyboard focus, unlike the
// SendMessageA calls that target the window directly; dwFlags 0 is a press.
void KeyInput(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof(in));
}

// Presses the keys in order and lets them go in reverse order (real input to the focused window).
void Chord(std::vector<WORD> keys) {
    for (WORD k : keys) KeyInput(k, false);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) KeyInput(*it, true);
    // Lets the posted input be delivered and handled before the caller sends the next chord.
    Pump(150);
}

// Neither call's result is checked here, so the caller asserts GetFocus afterwards before relying
// on real keyboard input.
void Focus(HWND hwnd) {
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    Pump(100);
}

// The cursor is moved first so the click lands on pt, and press and release go as separate
// SendInput calls with a pump between, so the target sees two distinct mouse messages.
void ClickScreenPoint(POINT pt) {
    SetCursorPos(pt.x, pt.y);
    Pump(50);
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in[0], sizeof(INPUT));
    Pump(60);
    SendInput(1, &in[1], sizeof(INPUT));
    Pump(150);
}

// Points at a string owned by the test, which must stay alive until FakeIme has read it.
const char* g_imeResult = "";
// Installed through SetImeResultReader in place of the real reader; it always reports success and
// returns whatever g_imeResult points at.
bool FakeIme(HWND, std::string* result) {
    *result = g_imeResult;
    return true;
}

// Sixteen table keys, each followed by a letter, plus one system key: only the table keys and the
// system Left produce events, so exactly 17 are expected.
TEST(WindowInput, EveryTableKeySendsItsCodeAndOtherKeysNothing) {
    InputWindow window(SyncLaunch());
    const size_t from = ParentCount();
    // keys and codes pair up by index and must keep the same length and order; e.g. keys[0]
    // VK_BACK must produce codes[0] "67".
    const WORD keys[] = {VK_BACK, VK_TAB,  VK_RETURN, VK_CAPITAL, VK_ESCAPE, VK_SPACE, VK_PRIOR,  VK_NEXT,
                         VK_END,  VK_HOME, VK_LEFT,   VK_UP,      VK_RIGHT,  VK_DOWN,  VK_INSERT, VK_DELETE};
    const char* codes[] = {"67",  "61",  "66", "115", "111", "62", "92",  "93",
                           "123", "122", "21", "19",  "22",  "20", "124", "112"};
    for (WORD vk : keys) {
        SendMessageA(window.Hwnd(), WM_KEYDOWN, vk, 1);
        SendMessageA(window.Hwnd(), WM_KEYDOWN, 'A', 1);  // a letter: no key event
    }
    // WM_SYSKEYDOWN with VK_LEFT is expected to give the same "21" as the plain Left key in the
    // table.
    SendMessageA(window.Hwnd(), WM_SYSKEYDOWN, VK_LEFT, 1);
    ASSERT_TRUE(WaitForInputEvents(from, 17));
    // The extra pump after the wait gives any unexpected event, such as one for a letter, time to
    // arrive before the count is checked.
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 17u);
    // The index is streamed so a failure names which table key went wrong.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], Event("FunOnInputKeyEvent", codes[i])) << i;
    EXPECT_EQ(got[16], Event("FunOnInputKeyEvent", "21"));
}

// Of the nine characters only 33, 'a', 126 and 127 are sent; 32, 128, 0xD6, 13 and 3 produce
// nothing, and the survivors keep their order.
TEST(WindowInput, CharactersFrom33To127AreTyped) {
    InputWindow window(SyncLaunch());
    const size_t from = ParentCount();
    for (unsigned c : {32u, 33u, unsigned('a'), 126u, 127u, 128u, 0xD6u, 13u, 3u})
        SendMessageA(window.Hwnd(), WM_CHAR, c, 1);
    ASSERT_TRUE(WaitForInputEvents(from, 4));
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], Event("FunOnInputText", "!"));
    EXPECT_EQ(got[1], Event("FunOnInputText", "a"));
    EXPECT_EQ(got[2], Event("FunOnInputText", "~"));
    // 127 goes out as its raw byte, unescaped.
    EXPECT_EQ(got[3], Event("FunOnInputText", "\x7f"));
}

// Single-character ASCII results send nothing here; only the two-character GBK result reaches the
// parent, as its raw bytes.
TEST(WindowInput, InputMethodResultGoesAsItsGbkBytes) {
    InputWindow window(SyncLaunch());
    SetImeResultReader(&FakeIme);
    const size_t from = ParentCount();
    const std::string chinese = Gbk(u8"中文");
    // Two double-byte characters give 4 bytes, which confirms Gbk produced a multibyte result
    // before it is compared.
    ASSERT_EQ(chinese.size(), 4u);
    for (const std::string& result : {std::string("1"), std::string("x"), chinese}) {
        g_imeResult = result.c_str();
        // GCS_RESULTSTR in lParam marks a finished composition, so the handler asks the reader for
        // its result.
        SendMessageA(window.Hwnd(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
        Pump(20);
    }
    // A composition in progress sends nothing.
    g_imeResult = "\xB2\xE2";
    // Only GCS_COMPSTR is set, so no result is read even though the reader would return bytes.
    SendMessageA(window.Hwnd(), WM_IME_COMPOSITION, 0, GCS_COMPSTR);
    // Clears the reader so later tests do not read through FakeIme.
    SetImeResultReader(nullptr);
    ASSERT_TRUE(WaitForInputEvents(from, 1));
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], Event("FunOnInputText", chinese));
}

TEST(WindowInput, RealKeyboardCtrlKeysAndTyping) {
    InputWindow window(SyncLaunch());
    Focus(window.Hwnd());
    // Synthesised keys follow the focus, so the test stops here if the window did not get it.
    ASSERT_EQ(GetFocus(), window.Hwnd());
    // The clipboard is filled before the baseline count, so the paste event is measured against
    // this text.
    ASSERT_TRUE(PutClipboard(Gbk(u8"粘贴文本")));
    const size_t from = ParentCount();
    Chord({VK_CONTROL, VK_TAB});  // Tab with Ctrl is still Tab
    Chord({VK_CONTROL, 'C'});     // copy request: nothing while sync runs
    Chord({VK_CONTROL, 'V'});     // paste
    Chord({'A'});                 // typed: the character, not a key event
    ASSERT_TRUE(WaitForInputEvents(from, 3));
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 3u);
    // Ctrl with Tab is expected to give the same "61" as the plain Tab key.
    EXPECT_EQ(got[0], Event("FunOnInputKeyEvent", "61"));
    EXPECT_EQ(got[1], Event("FunOnPasteClipBoard", Gbk(u8"粘贴文本")));
    // With no Shift held, the typed 'A' key arrives as the lower-case character.
    EXPECT_EQ(got[2], Event("FunOnInputText", "a"));

    // An empty clipboard pastes nothing.
    ASSERT_TRUE(PutClipboard(""));
    // A fresh baseline so only events from the second paste are counted.
    const size_t before = ParentCount();
    Chord({VK_CONTROL, 'V'});
    Pump(200);
    EXPECT_TRUE(InputEventsFrom(before).empty());
}

// Buttons are clicked with real mouse input at their centres; each sends only szFun and nOrderID,
// and during recording only the first click after Start is expected to carry "recode":true.
TEST(WindowInput, PhoneKeyButtonsByClickMarkedWhileRecording) {
    InputWindow window(SyncLaunch());
    Focus(window.Hwnd());
    // An ASSERT inside this lambda returns from the lambda only, so a missing button skips that
    // click and the test continues to the count check.
    auto clickButton = [&](const char* name) {
        ui::CControlUI* button = window.Dlg().FindControl(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->IsVisible()) << name;
        const RECT rc = button->GetPos();
        // GetPos is treated as client coordinates, so the centre is converted with ClientToScreen
        // before the cursor moves there.
        POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ClientToScreen(window.Hwnd(), &pt);
        ClickScreenPoint(pt);
    };
    size_t from = ParentCount();
    for (const char* name : {"returnbtn", "homebtn", "progressbtn", "volumeupbtn", "volumedownbtn"})
        clickButton(name);
    ASSERT_TRUE(WaitForInputEvents(from, 5));
    std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], R"({"szFun":"FunOnKeyBack","nOrderID":123456})");
    EXPECT_EQ(got[1], R"({"szFun":"FunOnKeyHome","nOrderID":123456})");
    EXPECT_EQ(got[2], R"({"szFun":"FunOnKeyHistory","nOrderID":123456})");
    EXPECT_EQ(got[3], R"({"szFun":"FunOnKeyVolumeUp","nOrderID":123456})");
    EXPECT_EQ(got[4], R"({"szFun":"FunOnKeyVolumeDown","nOrderID":123456})");

    // The recording store is a process-wide instance, so the test asserts it actually switched to
    // Recording.
    CRecodeStore& store = CRecodeStore::GetInstance();
    store.Start();
    ASSERT_EQ(store.GetState(), RecodeState::Recording);
    from = ParentCount();
    clickButton("returnbtn");
    clickButton("volumeupbtn");
    // Recording ends before waiting; the two clicks were already handled while it was running.
    store.Finish("", true);
    ASSERT_TRUE(WaitForInputEvents(from, 2));
    got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], R"({"szFun":"FunOnKeyBack","nOrderID":123456,"recode":true})");
    EXPECT_EQ(got[1], R"({"szFun":"FunOnKeyVolumeUp","nOrderID":123456})");
}

// Text is sent only while it fits a 1000-byte block with its terminating zero: 999 bytes fit, 1000
// and 2000 bytes do not, and an empty clipboard sends nothing.
TEST(WindowInput, ClipboardChangeSendsTextUpToAThousandByteBlock) {
    InputWindow window(SyncLaunch());
    const size_t from = ParentCount();
    const std::string fits(999, 'k');      // block of 1000 bytes with its zero
    const std::string tooLong(1000, 'q');  // block of 1001 bytes
    const std::string chinese = Gbk(u8"复制的文字");
    // Five clipboard contents in, two events expected: the GBK text and the 999-byte string.
    for (const std::string& text : {chinese, tooLong, fits, std::string(2000, 'z'), std::string()}) {
        ASSERT_TRUE(PutClipboard(text));
        // The change handler is called directly rather than waiting for a system clipboard notice.
        window.Dlg().OnClipboardChanged();
        Pump(30);
    }
    ASSERT_TRUE(WaitForInputEvents(from, 2));
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Event("FunOnSetClipBoard", chinese));
    EXPECT_EQ(got[1], Event("FunOnSetClipBoard", fits));
}

TEST(WindowInput, OwnWriteWhoseNoticeNeverCameDoesNotSwallowTheNextCopy) {
    InputWindow window(SyncLaunch());
    SetClipboardControllerPresent(true);  // as in the program: the phone's writes are not echoed
    // A message-only STATIC window serves as the clipboard owner for the phone's writes.
    HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    const size_t from = ParentCount();
    // The phone's text is written, and its notice does not come (a write that failed halfway or
    // changed nothing has none): the user's next copy must still go to the phone.
    ASSERT_TRUE(SetClipboardText(owner, "from-phone"));
    ASSERT_TRUE(PutClipboard("user-copy"));
    // This notice is for the user's copy and is expected to be sent despite the pending phone
    // write.
    window.Dlg().OnClipboardChanged();
    // The phone's next text and its notice: not sent back. A notice without a change: nothing.
    ASSERT_TRUE(SetClipboardText(owner, "phone-again"));
    // This notice follows the phone's write and is expected to be held back.
    window.Dlg().OnClipboardChanged();
    // A repeated notice with the clipboard unchanged must send nothing.
    window.Dlg().OnClipboardChanged();
    ASSERT_TRUE(PutClipboard("user-second"));
    window.Dlg().OnClipboardChanged();
    // Restores the flag so later tests run without a clipboard controller.
    SetClipboardControllerPresent(false);
    DestroyWindow(owner);
    ASSERT_TRUE(WaitForInputEvents(from, 2));
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Event("FunOnSetClipBoard", "user-copy"));
    EXPECT_EQ(got[1], Event("FunOnSetClipBoard", "user-second"));
}

// A round trip through SetClipboardText and ReadClipboard, including an empty string read back as
// empty.
TEST(WindowInput, PhoneTextLandsOnTheRealClipboard) {
    // The program writes with a window of its own as the clipboard's owner.
    HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    const std::string text = Gbk(u8"手机上复制的");
    ASSERT_TRUE(SetClipboardText(owner, text));
    EXPECT_EQ(ReadClipboard(), text);
    ASSERT_TRUE(SetClipboardText(owner, ""));
    EXPECT_EQ(ReadClipboard(), "");
    DestroyWindow(owner);
}

}  // namespace

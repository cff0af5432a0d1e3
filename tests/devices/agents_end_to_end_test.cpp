// The whole road with the TCP connection switched on: three simulated phones (phone.exe with its
// agent) register, the selection dialog lists them, a script started on two of them reaches
// exactly those two (their screens show it), and a phone that went away counts as failed.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/window_post.h"
#include "devices/card_script_states.h"
#include "devices/device_ui.h"
#include "devices/sync_sel_device_dlg.h"
#include "fake_devices.h"
#include "phone_process.h"
#include "protocol/agent_connection_manager.h"
#include "protocol/mobile_connection_stub.h"
#include "ui/label.h"

using namespace devices_test;

namespace {

template <class F>
bool WaitFor(F condition, DWORD ms = 10000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        test::PumpFor(20);
    }
    return true;
}

std::string PhoneScript(PhoneProcess& phone) {
    cJSON* state = phone.CommandJson("state");
    const char* text = cJSON_GetStringValue(cJSON_GetObjectItem(state, "script"));
    const std::string script = text ? text : "<none>";
    cJSON_Delete(state);
    return script;
}

// A window with one device card per phone, as the group-control window holds them; it runs the
// tasks handed to its thread.
class CardsWindow : public test::CTextLayoutWindow {
public:
    CardsWindow()
        : test::CTextLayoutWindow("<Window size=\"600,300\"><HorizontalLayout name=\"cards\"/></Window>") {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        if (message == kWindowTaskMessage) {
            RunPostedTask(lParam);
            handled = true;
            return 0;
        }
        return test::CTextLayoutWindow::HandleMessage(message, wParam, lParam, handled);
    }
    std::map<std::string, CDeviceUI*> cards;
};

TEST(AgentsEndToEnd, ThreePhonesRegisterTwoRunTheScriptOneDropsOff) {
    auto manager = std::make_shared<CAgentConnectionManager>();
    uint16_t port = 0;
    ASSERT_TRUE(manager->Start(&port));
    MobileConnectionStub::GetInstance()->SetConnectionManager(manager);
    CardsWindow cardsWindow;
    ASSERT_NE(nullptr, cardsWindow.Create(nullptr, "cards", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0));
    for (const char* key : {"p1", "p2", "p3"}) {
        auto* card = new CDeviceUI(new ui::CControlUI());
        cardsWindow.cards[key] = card;
        static_cast<ui::CContainerUI*>(cardsWindow.FindControl("cards"))->Add(card);
    }
    FollowScriptStates(*manager, cardsWindow.GetHWND(), [&cardsWindow](const std::string& key) {
        auto it = cardsWindow.cards.find(key);
        return it == cardsWindow.cards.end() ? nullptr : it->second;
    });

    const char* names[] = {u8"一号机", u8"二号机", u8"三号机"};
    PhoneProcess phones[3];
    for (int i = 0; i < 3; ++i) {
        const std::wstring scratch = ProgramFolder() + L"agents_e2e_" + std::to_wstring(i) + L"\\";
        CreateDirectoryW(scratch.c_str(), nullptr);
        const std::wstring args = L"--agent 127.0.0.1:" + std::to_wstring(port) + L" --agent-id p" +
                                  std::to_wstring(i + 1) + L" --agent-name " + Widen(names[i]) +
                                  L" --agent-group " + Widen(u8"机房");
        ASSERT_TRUE(phones[i].Start(scratch, args));
    }
    ASSERT_TRUE(WaitFor([&] { return manager->Registrations() >= 3; }));

    // The user opens the dialog, ticks the first and the third phone and saves.
    CSyncSelDeviceDlg dlg("选择设备", {}, "", -1, true);
    test::Script script;
    std::vector<RowView> rows;
    script.Then([&] {
        rows = Rows(dlg);
        return rows.size() == 3;
    });
    script.Then(ClickRow(dlg, "p1"));
    script.Then([&] { return dlg.Selected().count("p1") == 1; });
    script.Then(ClickRow(dlg, "p3"));
    script.Then([&] { return dlg.Selected().count("p3") == 1; });
    script.Then(Click(dlg, "save"));
    RunDialog(dlg, script);
    ASSERT_EQ(3u, rows.size());
    // GBK byte order: 二 B6FE < 三 C8FD < 一 D2BB.
    EXPECT_EQ("二号机", rows[0].name);
    EXPECT_EQ("p3", rows[1].key);
    EXPECT_EQ("p1", rows[2].key);
    EXPECT_EQ("机房", rows[2].group);
    EXPECT_EQ("已连接", rows[2].state);
    std::set<std::string> chosen;
    ASSERT_TRUE(dlg.GetSelection(&chosen));
    ASSERT_EQ((std::set<std::string>{"p1", "p3"}), chosen);

    const std::string uuid(36, '7');
    const std::vector<std::string> devices(chosen.begin(), chosen.end());
    EXPECT_EQ(0,
              MobileConnectionStub::GetInstance()->RunScript(devices, uuid + "每日签到", 1, 4, "{}", "md5"));
    EXPECT_TRUE(WaitFor([&] { return PhoneScript(phones[0]) == u8"每日签到"; }));
    EXPECT_TRUE(WaitFor([&] { return PhoneScript(phones[2]) == u8"每日签到"; }));
    EXPECT_EQ("", PhoneScript(phones[1]));
    // The phone's screen with the running script's band, kept for a look.
    const char* output = getenv("TEST_OUTPUT_DIR");
    if (output) phones[0].Command(std::string("screen ") + output + "/agent_phone_running_script.png");
    EXPECT_TRUE(WaitFor([&] { return manager->ScriptState("p1") == 5 && manager->ScriptState("p3") == 5; }));
    EXPECT_EQ(0, manager->ScriptState("p2"));
    // The cards follow on their window's thread: the two running phones are busy.
    EXPECT_TRUE(
        WaitFor([&] { return cardsWindow.cards["p1"]->IsBusy() && cardsWindow.cards["p3"]->IsBusy(); }));
    EXPECT_FALSE(cardsWindow.cards["p2"]->IsBusy());
    EXPECT_EQ("file='script\\sstaterun.png' dest='" + std::to_string(cardsWindow.cards["p1"]->GetIconX()) +
                  ",2," + std::to_string(cardsWindow.cards["p1"]->GetIconX() + 16) + ",18'",
              cardsWindow.cards["p1"]->ScriptLabel()->GetBkImage());

    // The third phone goes away: a new start on the first and third counts it as failed.
    phones[2].Stop();
    ASSERT_TRUE(WaitFor([&] { return manager->ConnectedAgents() == 2; }));
    EXPECT_EQ(1,
              MobileConnectionStub::GetInstance()->RunScript(devices, uuid + "每日签到", 1, 4, "{}", "md5"));

    manager->SetScriptStateListener(nullptr);
    DestroyWindow(cardsWindow.GetHWND());
    MobileConnectionStub::GetInstance()->SetConnectionManager(nullptr);
    phones[0].Stop();
    phones[1].Stop();
    manager->Stop();
}

}  // namespace

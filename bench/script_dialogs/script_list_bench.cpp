// The script manager's list with 10 000 scripts: every script listed, and one search as a user runs it
// (the text typed so far, then "搜索"), timed up to the list laid out and drawn into a bitmap.
// Beside it, in the same run: the name filter alone over the same 10 000 names, the point of
// comparison for what the rows, layout and drawing add. Prints one JSON line per measure (median
// of the rounds, milliseconds) and the ratio search / filter.
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "common/json.h"
#include "common/quit_signal.h"
#include "scripts/dialogs/script_mgr_dlg.h"
#include "scripts/market_download_store.h"
#include "scripts/script_manager.h"
#include "scripts/store_file.h"
#include "ui/list.h"
#include "ui/skin.h"

namespace {

int kScripts = 10000;  // the second argument changes it

std::string Name(int i) {
    // "脚本" in GBK, a Latin word that differs in case, a number.
    return "\xBD\xC5\xB1\xBE " + std::string(i % 2 ? "Daily" : "daily") + " task " + std::to_string(i);
}

void WriteStore(const std::string& program) {
    JsonPtr list(cJSON_CreateArray());
    for (int i = 0; i < kScripts; ++i) {
        char uuid[40];
        std::snprintf(uuid, sizeof(uuid), "5C0F%04X-1A2B-4C3D-8E9F-%012d", i % 65536, i);
        cJSON* script = cJSON_CreateObject();
        cJSON_AddStringToObject(script, "ScriptName", Name(i).c_str());
        cJSON_AddStringToObject(script, "FileName", uuid);
        cJSON_AddStringToObject(script, "UUID", uuid);
        cJSON_AddNumberToObject(script, "Type", i % 4);
        cJSON_AddStringToObject(script, "Version", "1.0");
        cJSON_AddNumberToObject(script, "WebID", i % 4 == 1 ? -1 : 100000 + i);
        cJSON_AddItemToArray(list.get(), script);
    }
    CStoreFile file(program + "config\\Script.cfg", kScriptStoreKey);
    DeleteFileA(file.path().c_str());
    file.Save(list.get());
}

// Lays the window out and draws it into a bitmap, as a repaint would.
void Draw(CScriptMgrDlg& dlg, HDC dc) {
    dlg.LayoutNow();
    dlg.PaintTo(dc);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (argc > 2) kScripts = std::max(1, std::atoi(argv[2]));
    CoInitialize(nullptr);
    ui::Startup();
    ui::LoadSkinResource();
    QuitSignal::Create();
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string program = std::string(cwd) + "\\list_bench\\";
    CreateDirectoryA(program.c_str(), nullptr);
    CreateDirectoryA((program + "config").c_str(), nullptr);
    WriteStore(program);
    CScriptManager store(program, program + "users\\");
    MarketDownloadStore market(program, store, [] { return std::string(); });
    store.AttachMarketStore(&market);

    CScriptMgrDlg dlg(store, market);
    if (!dlg.Create(nullptr, "ScriptMgr", WS_POPUP, WS_EX_TOOLWINDOW)) return 1;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 500, 540);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ReleaseDC(nullptr, screen);

    const std::vector<ScriptInfo> names = store.GetScriptList();
    const std::string typed = "Daily task 99";  // a search grows one key at a time
    std::vector<double> fill, fillAlone, draw, search, filter;
    size_t lastShown = 0;
    ui::TNotifyUI click;
    click.type = "click";
    click.sender = dlg.FindControl("serach");
    for (int r = 0; r < rounds; ++r) {
        // Every script listed: a search for nothing (the first fill is the same work).
        dlg.FindControl("searchtext")->SetText(std::string());
        double start = bench::NowMilliseconds();
        dlg.Notify(click);
        const double filled = bench::NowMilliseconds();
        Draw(dlg, dc);
        fill.push_back(bench::NowMilliseconds() - start);
        fillAlone.push_back(filled - start);
        start = bench::NowMilliseconds();
        Draw(dlg, dc);  // the same rows again: layout and drawing alone
        draw.push_back(bench::NowMilliseconds() - start);
        for (size_t n = 1; n <= typed.size(); ++n) {
            dlg.FindControl("searchtext")->SetText(typed.substr(0, n));
            start = bench::NowMilliseconds();
            dlg.Notify(click);
            Draw(dlg, dc);
            search.push_back(bench::NowMilliseconds() - start);
            lastShown = static_cast<size_t>(dlg.ScriptList()->GetCount());

            start = bench::NowMilliseconds();
            size_t matched = 0;
            for (const ScriptInfo& s : names) matched += CScriptMgrDlg::NameMatches(s.ScriptName, typed.substr(0, n));
            filter.push_back(bench::NowMilliseconds() - start);
            if (matched != lastShown) std::printf("{\"error\":\"rows %zu, filter %zu\"}\n", lastShown, matched);
        }
    }
    const double searchMs = bench::Median(search), filterMs = bench::Median(filter);
    std::printf("{\"scripts\":%d,\"rounds\":%d,\"lastSearchRows\":%zu}\n", kScripts, rounds, lastShown);
    std::printf("{\"measure\":\"first fill and draw\",\"ms\":%.2f}\n", bench::Median(fill));
    std::printf("{\"measure\":\"first fill without layout and drawing\",\"ms\":%.2f}\n", bench::Median(fillAlone));
    std::printf("{\"measure\":\"layout and drawing of the filled list\",\"ms\":%.2f}\n", bench::Median(draw));
    std::printf("{\"measure\":\"search per keystroke, fill and draw\",\"ms\":%.2f,\"p90\":%.2f}\n", searchMs,
                bench::Percentile(search, 0.9));
    std::printf("{\"measure\":\"name filter alone\",\"ms\":%.3f}\n", filterMs);
    std::printf("{\"searchOverFilter\":%.1f}\n", filterMs > 0 ? searchMs / filterMs : 0.0);

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dlg.Close();
    MSG msg;
    while (IsWindow(dlg.GetHWND()) && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    QuitSignal::Destroy();
    ui::Shutdown();
    CoUninitialize();
    return 0;
}

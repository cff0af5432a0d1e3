// scriptmgr.exe: a developer's tool (not shipped) that opens the script manager window on its own,
// on the script store of the folder it lies in (config\Script.cfg and the packages beside it), with
// the service addresses of that folder's config\service.ini. The program itself reaches the list
// only through the start-script dialog; this tool lets the list and its dialogs be tried alone,
// for instance against the stand-in script service. Closing the window ends the tool.
#include <windows.h>

#include <objbase.h>

#include "common/message_box.h"
#include "common/quit_signal.h"
#include "common/window_post.h"
#include "scripts/base_thread.h"
#include "scripts/dialogs/script_mgr_dlg.h"
#include "tools/qr_decoder_lock.h"
#include "ui/skin.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InitializeCriticalSection(&QrDecoderLock());
    const bool comUp = SUCCEEDED(CoInitialize(nullptr));
    ui::Startup();
    ui::LoadSkinResource();
    QuitSignal::Create();
    int result = 1;
    {
        CScriptMgrDlg manager;
        if (manager.Create(nullptr, "ScriptMgr", WS_POPUP | WS_VISIBLE, 0)) {
            manager.CenterWindow();
            manager.ShowModal();
            result = 0;
        }
    }
    // As the program ends: the workers report no more, those still running are waited for.
    QuitSignal::Raise();
    DeleteLiveScriptThreads();
    FreeOrphanedPosts();
    DeleteMessageTip();
    QuitSignal::Destroy();
    ui::Shutdown();
    if (comUp) CoUninitialize();
    DeleteCriticalSection(&QrDecoderLock());
    return result;
}

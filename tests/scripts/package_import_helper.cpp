// A second program on the same store: imports one package into the store of a program folder
// once the test signals the start, so that two of them import at the same moment.
//
//   package_import_helper.exe PROGRAM_DIR USER_SCRIPT_DIR PACKAGE NAME UUID READY_EVENT START_EVENT
//   (the folders without their final backslash). READY_EVENT is set once the store is loaded.
//
// Exit code 0 when the package was installed, 1 when not, 2 for wrong arguments or no start.
#include <windows.h>

#include <string>

#include "scripts/script_manager.h"

int main(int argc, char** argv) {
    if (argc != 8) return 2;
    // The store is loaded before the start, as a running program has it in memory.
    CScriptManager store(std::string(argv[1]) + "\\", std::string(argv[2]) + "\\");
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[6]);
    if (ready == nullptr || !SetEvent(ready)) return 2;
    CloseHandle(ready);
    HANDLE start = OpenEventA(SYNCHRONIZE, FALSE, argv[7]);
    if (start == nullptr || WaitForSingleObject(start, 60000) != WAIT_OBJECT_0) return 2;
    CloseHandle(start);
    return store.ImportPackage(argv[3], argv[4], argv[5], 1, false, -1, "1.0") ? 0 : 1;
}

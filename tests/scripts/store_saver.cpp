// Helper of the store tests: saves the script list file over and over, alternating between two
// lists, until it is killed. Arguments: the program folder, the name of an event it sets once
// the first save is done.
#include <windows.h>

#include <string>

#include "scripts/store_file.h"
#include "store_test_support.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string folder = argv[1];
    HANDLE firstSaveDone = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (firstSaveDone == nullptr) return 3;

    const JsonPtr lists[2] = {ParseJson(store_test::HandScriptList(store_test::ManyScripts(3000, 1))),
                              ParseJson(store_test::HandScriptList(store_test::ManyScripts(1000, 2)))};
    CStoreFile file(folder + "\\config\\Script.cfg", kScriptStoreKey);
    file.Load();
    for (unsigned round = 0;; ++round) {
        if (!file.Save(lists[round % 2].get())) return 4;
        if (round == 0) SetEvent(firstSaveDone);
    }
}

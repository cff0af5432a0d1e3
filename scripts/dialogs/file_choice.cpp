/*
 * Returns the first file from the installed chooser or the system open-file dialog, or an empty
 * string when nothing was chosen or the owner closed.
 */
#include "scripts/dialogs/file_choice.h"

#include <commdlg.h>

#include "tools/qr_scan.h"

std::string ChooseOneFile(const FileChooser& chooser, HWND owner, const char* filter) {
    const std::vector<std::string> files =
        chooser ? chooser(owner, filter)
                : ChooseFiles(owner, filter, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_EXPLORER);
    if (files.empty() || !IsWindow(owner)) return std::string();
    return files.front();
}

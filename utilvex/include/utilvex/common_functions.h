// Free functions of utilvex for message boxes, zip archives, the command line and skins.
//
//     if (!UnzipFile(L"C:\\Downloads\\skin.zip", L"C:\\Program\\skin"))
//         ...   // some entry was refused or damaged; the good ones are in place
//
// Texts are wide; results 1 success, 0 failure unless a function says otherwise. Nothing here
// throws.
#pragma once

#include <windows.h>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

// Loads the string resource `stringId` of the current resource module (the host program), whose
// text is "caption|message", and shows it in a message box of `type` owned by `owner`; returns
// the box's result (IDOK, IDYES...), 0 when the box could not be shown.
UTILVEX_API int DoMessageBox(HWND owner, UINT stringId, UINT type);

// Extracts every entry of the zip archive into the existing folder `targetFolder` under its
// stored relative path (folders made as needed, existing files replaced, extracted files
// writable). Stored and deflated entries are read; names marked UTF-8 are read as UTF-8, others
// in the system's OEM code page.
// Refused (not written, result 0): names that are absolute, carry a drive, climb out with "..",
// or hold characters Windows does not allow; enciphered entries and other methods; entries whose
// content does not match their declared size or CRC (nothing of such an entry is left behind,
// and an earlier copy of its file stays as it was). The other entries are still extracted.
// Returns 1 when every entry was extracted; 0 when the archive cannot be read, is not a zip
// archive, the target is not a folder, or any entry was refused. The process's current folder
// is not changed.
UTILVEX_API int UnzipFile(const CString& archivePath, const CString& targetFolder);

// 1 when the process's command line contains `text` (case-sensitive).
UTILVEX_API int CheckPelkoIsAutoRun(const CString& text);
UTILVEX_API int CheckIsRunForShortcut(const CString& text);
// The number written in the process's command line between the end of `marker` and the next "|"
// ("-t" in "app.exe -t12|x" gives 12); 0 when the marker or the "|" is missing, or nothing stands
// between them.
UTILVEX_API int GetToolIDForShortcutCommandline(const CString& marker);
// 1 when the path (file or folder) exists.
UTILVEX_API int CheckIsOemVersion(const CString& path);
// Reads "r,g,b" from `key` of `section` in the Windows-style settings file and returns the
// colour r + g*256 + b*65536; `defaultColour` when the value is missing or not exactly three
// numbers.
UTILVEX_API DWORD GetSkinColorFromConfigFile(const CString& settingsFile, const CString& section,
                                             const CString& key, DWORD defaultColour);

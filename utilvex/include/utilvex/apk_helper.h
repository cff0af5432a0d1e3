// CApkHelper: an Android package's identity, read with the tools the host program ships in its
// "tool" folder: tool\7z.exe (archive tool) and tool\aapt.exe (its "dump badging").
//
//     CApkHelper helper;
//     CString name, package, versionCode, versionName, activity, icon;
//     if (helper.GetAppInfo(L"C:\\Downloads\\app.apk", name, package, versionCode, versionName,
//                           activity, icon))
//         helper.GetAppImageByApkFile(L"C:\\Downloads\\app.apk", L"C:\\Temp", icon);  // C:\Temp\icon.png
//
// The name shown to the user prefers the Chinese label. The icon entry is the package's hdpi icon
// when it has one, else its default icon, with backslashes ("res\drawable-hdpi-v4\icon.png").
#pragma once

#include "utilvex/cstring.h"
#include "utilvex/export.h"

class UTILVEX_API CApkHelper {
public:
    CApkHelper() = default;
    virtual ~CApkHelper() = default;

    // Fills the six values from the package's badging dump. 1 when name, package, version code,
    // version name and icon entry are all found (the launch activity may be empty); 0 when the file
    // is not an archive, the tools cannot run or report an error, or a value is missing (the values
    // found are still given).
    int GetAppInfo(const CString& packagePath, CString& appName, CString& packageName, CString& versionCode,
                   CString& versionName, CString& launchActivity, CString& iconEntry);
    // Extracts the entry, without its folders, into `outputFolder` (replacing a file of that name)
    // with the archive tool; 1 when the tool could be started.
    int GetAppImageByApkFile(const CString& packagePath, const CString& outputFolder,
                             const CString& entryName);

private:
    static CString GetApkInfoSubValue(const CString& key, const CString& dump);
    static CString GetAppName(const CString& dump);
    static CString GetPackageName(const CString& dump);
    static CString GetVersionCode(const CString& dump);
    static CString GetVersionName(const CString& dump);
    static CString GetActivity(const CString& dump);
    static CString GetNormalPicture(const CString& dump);
};

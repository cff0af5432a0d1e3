// CApkHelper: runs the archive tool and the packaging tool of the host's tool folder and reads
// the package's identity from the badging dump.
#include "utilvex/apk_helper.h"

#include "utilvex/common_operation.h"
#include "utilvex/process32_info.h"
#include "web/apk_dump.h"

namespace {

// Returns an empty string when the process cannot be run; otherwise returns whatever output the
// tool produced.
CString RunAndRead(const CString& commandLine) {
    CString output;
    if (!CProcess32Info::CreateProcessAndWaitResult(commandLine, output)) return CString();
    return output;
}

}  // namespace

int CApkHelper::GetAppInfo(const CString& packagePath, CString& appName, CString& packageName,
                           CString& versionCode, CString& versionName, CString& launchActivity,
                           CString& iconEntry) {
    // Both tool command lines are built from the program's own folder.
    const CString directory = CCommonOperation::GetExeFileDirectory();
    // The archive tool first: a file it cannot read as an archive is no package.
    const CString listing = RunAndRead(L"\"" + directory + L"tool\\7z.exe\" l \"" + packagePath + L"\"");
    // Any "Error:" in the archive listing rejects the package before the packaging tool runs.
    if (listing.Find(L"Error:") >= 0) return 0;
    const CString dump =
        RunAndRead(L"\"" + directory + L"\\tool\\aapt.exe\" dump badging \"" + packagePath + L"\" ");
    // The packaging tool's failure marker is the uppercase "ERROR:". On any early return the
    // output parameters are left untouched.
    if (dump.IsEmpty() || dump.Find(L"ERROR:") >= 0) return 0;

    appName = GetAppName(dump);
    packageName = GetPackageName(dump);
    versionCode = GetVersionCode(dump);
    versionName = GetVersionName(dump);
    launchActivity = GetActivity(dump);
    iconEntry = GetNormalPicture(dump);
    // Returns 1 only when five of the fields are non-empty; launchActivity may be empty.
    return !appName.IsEmpty() && !packageName.IsEmpty() && !versionCode.IsEmpty() && !versionName.IsEmpty() &&
                   !iconEntry.IsEmpty()
               ? 1
               : 0;
}

int CApkHelper::GetAppImageByApkFile(const CString& packagePath, const CString& outputFolder,
                                     const CString& entryName) {
    // 7-Zip's "e" extracts the named entry without its folder path into the output folder, and
    // -aoa overwrites existing files. entryName is expected in the backslash form that
    // GetNormalPicture returns.
    const CString command = L"\"" + CCommonOperation::GetExeFileDirectory() + L"tool\\7z.exe\" e \"" +
                            packagePath + L"\" -o\"" + outputFolder + L"\" \"" + entryName + L"\" -aoa";
    return CProcess32Info::CreateProcessAndWaitDone(command, 1) ? 1 : 0;
}

CString CApkHelper::GetApkInfoSubValue(const CString& key, const CString& dump) {
    return apk_dump::Value(key, dump);
}
CString CApkHelper::GetAppName(const CString& dump) {
    return apk_dump::AppName(dump);
}
CString CApkHelper::GetPackageName(const CString& dump) {
    // Value searches for the key followed by "='". Example: "package: name='com.example.app'
    // versionCode='12'" gives "com.example.app".
    return GetApkInfoSubValue(L"package: name", dump);
}
CString CApkHelper::GetVersionCode(const CString& dump) {
    return GetApkInfoSubValue(L"versionCode", dump);
}
CString CApkHelper::GetVersionName(const CString& dump) {
    return GetApkInfoSubValue(L"versionName", dump);
}
CString CApkHelper::GetActivity(const CString& dump) {
    return GetApkInfoSubValue(L"launchable-activity: name", dump);
}
CString CApkHelper::GetNormalPicture(const CString& dump) {
    return apk_dump::IconEntry(dump);
}

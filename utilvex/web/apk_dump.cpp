#include "web/apk_dump.h"

namespace apk_dump {

namespace {

// The text after `marker` up to the next "'"; empty when the marker is missing or nothing closes.
bool After(const CString& marker, const CString& dump, CString& value) {
    const int at = dump.Find(marker.GetString());
    if (at < 0) return false;
    const int start = at + marker.GetLength();
    const int end = dump.Find(L'\'', start);
    value = end < 0 ? CString() : dump.Mid(start, end - start);
    return true;
}

}  // namespace

CString Value(const CString& key, const CString& dump) {
    CString value;
    After(key + L"='", dump, value);
    return value;
}

CString AppName(const CString& dump) {
    // Newer packaging tools write the region with a dash ("zh-CN"), older ones with an underscore.
    static const wchar_t* const kMarkers[] = {L"application-label-zh:'", L"application-label-zh_CN:'",
                                              L"application-label-zh-CN:'", L"application-label:'",
                                              L"'  label='"};
    CString value;
    for (const wchar_t* marker : kMarkers)
        if (After(marker, dump, value)) return value;
    return CString();
}

CString IconEntry(const CString& dump) {
    static const wchar_t kHdpi[] = L"res/drawable-hdpi-v4/";
    CString entry;
    if (!After(kHdpi, dump, entry)) {
        entry = Value(L"icon", dump);
    } else {
        entry = CString(kHdpi) + entry;
    }
    entry.Replace(L'/', L'\\');
    return entry;
}

}  // namespace apk_dump

// Reading a badging dump (inside utilvex only; the package helper's private members use these).
#pragma once

#include "utilvex/cstring.h"

namespace apk_dump {

// The text between the first `key` + "='" and the next "'"; empty when either is missing.
CString Value(const CString& key, const CString& dump);
// The label shown to the user: after the first marker found of "application-label-zh:'",
// "application-label-zh_CN:'", "application-label-zh-CN:'", "application-label:'", "'  label='",
// up to the next "'".
CString AppName(const CString& dump);
// "res/drawable-hdpi-v4/..." when the dump names such an icon, else the value of "icon"; with
// backslashes for slashes.
CString IconEntry(const CString& dump);

}  // namespace apk_dump

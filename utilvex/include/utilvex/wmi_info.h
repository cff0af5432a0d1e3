// CWMIInfo: properties of the first instance of a WMI class of "ROOT\CIMV2", as text.
//
//     CWMIInfo wmi;                       // connects; one object per thread
//     CString serial;
//     if (wmi.GetSingleItemInfo(L"Win32_BIOS", L"SerialNumber", serial)) ...
//
// The object initialises COM on its thread (multi-threaded; a thread already in another mode
// keeps it) and undoes only what it did itself. A class name is only ever a name: a text with
// anything but letters, digits and "_" is refused without a query. Results: 1 read, 0 not.
#pragma once

#include <windows.h>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

struct IEnumWbemClassObject;
struct IWbemClassObject;
struct IWbemServices;
struct IWbemLocator;
struct tagVARIANT;

class UTILVEX_API CWMIInfo {
public:
    CWMIInfo();
    ~CWMIInfo();
    CWMIInfo(const CWMIInfo&) = delete;
    CWMIInfo& operator=(const CWMIInfo&) = delete;

    // Empties `value`, then reads `propertyName` of the class's first instance.
    int GetSingleItemInfo(const CString& className, const CString& propertyName, CString& value);
    // Empties `text`, then appends each readable property of the first instance followed by a
    // tab, and "\r\n" after the list when an instance was found; 1 when any property was read.
    int GetGroupItemInfo(const CString& className, const CString* propertyNames, int count, CString& text);

private:
    HRESULT InitWmi();
    HRESULT ReleaseWmi();
    // Runs "SELECT * FROM <class>" and fetches the first instance into currentObject.
    bool QueryFirst(const CString& className, DWORD pauseMs);
    void ReleaseQuery();
    void VariantToString(const tagVARIANT* value, CString& text) const;

    IEnumWbemClassObject* enumerator;
    IWbemClassObject* currentObject;
    IWbemServices* services;
    IWbemLocator* locator;
    // Whether this object's COM initialisation succeeded (and so must be undone).
    bool comInitialized;
};

// CWMIInfo: WMI queries of "ROOT\CIMV2".
#include "utilvex/wmi_info.h"

#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

namespace {

// Only a plain class name reaches the query text.
bool IsPlainName(const CString& name) {
    // Accepts only letters, digits and underscore, 1 to 256 characters, so a class name cannot
    // carry spaces, quotes or further WQL. "Win32_BIOS" passes; "Win32_BIOS WHERE 1" does not.
    if (name.IsEmpty() || name.GetLength() > 256) return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        wchar_t c = name[i];
        bool ok =
            (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
        if (!ok) return false;
    }
    return true;
}

// Releases and nulls the pointer, so a second release of the same member does nothing. This lets
// ReleaseQuery and ReleaseWmi run more than once.
template <typename T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

// Every pointer is null before InitWmi runs, so a failure part-way leaves the later ones null for
// the destructor. InitWmi's HRESULT is dropped; a failure shows up as services being null, and
// QueryFirst then returns false.
CWMIInfo::CWMIInfo()
    : enumerator(nullptr),
      currentObject(nullptr),
      services(nullptr),
      locator(nullptr),
      comInitialized(false) {
    InitWmi();
}

CWMIInfo::~CWMIInfo() {
    ReleaseWmi();
}

HRESULT CWMIInfo::InitWmi() {
    // The COM state of the calling thread is affected. This object should be created and destroyed
    // on the same thread, so the CoUninitialize in ReleaseWmi matches this call.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hr)) {
        // Only a succeeded initialization (S_OK or S_FALSE) is later balanced by CoUninitialize.
        // After RPC_E_CHANGED_MODE the flag stays false, so nothing is undone that this object did
        // not add.
        comInitialized = true;
    } else if (hr != RPC_E_CHANGED_MODE) {
        return hr;  // a thread already in another mode keeps it and goes on
    }
    // Once per process; later calls (and callers that set it already) get RPC_E_TOO_LATE.
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT, RPC_C_IMP_LEVEL_IMPERSONATE,
                         nullptr, EOAC_NONE, nullptr);
    // If the locator cannot be created, the function returns with services still null.
    hr = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                          reinterpret_cast<void**>(&locator));
    if (FAILED(hr)) return hr;
    BSTR space = SysAllocString(L"ROOT\\CIMV2");
    // The caller owns the namespace BSTR, so it is freed as soon as ConnectServer returns.
    hr = locator->ConnectServer(space, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services);
    SysFreeString(space);
    if (FAILED(hr)) {
        services = nullptr;
        return hr;
    }
    // Sets impersonation on the services proxy for the queries that follow. This HRESULT becomes
    // InitWmi's result, but services stays set even if the call fails.
    return CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
}

// The query objects go first, then services and locator, and CoUninitialize comes last. Interfaces
// are released while COM is still initialized on the thread. Clearing the flag makes a second call
// a no-op.
HRESULT CWMIInfo::ReleaseWmi() {
    ReleaseQuery();
    Release(services);
    Release(locator);
    if (comInitialized) CoUninitialize();
    comInitialized = false;
    return S_OK;
}

void CWMIInfo::ReleaseQuery() {
    Release(currentObject);
    Release(enumerator);
}

bool CWMIInfo::QueryFirst(const CString& className, DWORD pauseMs) {
    // Earlier results are released first, so a failed query leaves both pointers null rather than
    // a stale object.
    ReleaseQuery();
    if (!services || !IsPlainName(className)) return false;
    BSTR language = SysAllocString(L"WQL");
    // Example: "Win32_BIOS" becomes "SELECT * FROM Win32_BIOS".
    BSTR query = SysAllocString((L"SELECT * FROM " + className).GetString());
    // Semi-synchronous and forward-only: the call returns at once, objects arrive through Next,
    // and the enumerator can be walked only once.
    HRESULT hr = services->ExecQuery(language, query, WBEM_FLAG_RETURN_IMMEDIATELY | WBEM_FLAG_FORWARD_ONLY,
                                     nullptr, &enumerator);
    SysFreeString(language);
    SysFreeString(query);
    if (FAILED(hr) || !enumerator) {
        enumerator = nullptr;
        return false;
    }
    // The pause comes before the first Next. GetGroupItemInfo passes 10 ms and GetSingleItemInfo
    // passes 0.
    if (pauseMs) Sleep(pauseMs);
    ULONG returned = 0;
    // WBEM_INFINITE waits as long as needed. Only the first instance is fetched; a query with no
    // instances returns 0 objects and gives false.
    hr = enumerator->Next(WBEM_INFINITE, 1, &currentObject, &returned);
    if (FAILED(hr) || returned == 0) {
        currentObject = nullptr;
        return false;
    }
    return true;
}

int CWMIInfo::GetSingleItemInfo(const CString& className, const CString& propertyName, CString& value) {
    value.Empty();
    int read = 0;
    if (QueryFirst(className, 0)) {
        VARIANT item;
        VariantInit(&item);
        // read becomes 1 whenever Get succeeds, even if the property holds a type VariantToString
        // does not handle. The value is then empty.
        if (SUCCEEDED(currentObject->Get(propertyName.GetString(), 0, &item, nullptr, nullptr))) {
            VariantToString(&item, value);
            read = 1;
        }
        VariantClear(&item);
    }
    // Runs on every path, so each call reads only the first instance and leaves no open enumerator
    // behind.
    ReleaseQuery();
    return read;
}

int CWMIInfo::GetGroupItemInfo(const CString& className, const CString* propertyNames, int count,
                               CString& text) {
    text.Empty();
    int read = 0;
    if (QueryFirst(className, 10)) {
        for (int i = 0; propertyNames && i < count; ++i) {
            VARIANT item;
            VariantInit(&item);
            if (SUCCEEDED(currentObject->Get(propertyNames[i].GetString(), 0, &item, nullptr, nullptr))) {
                CString one;
                VariantToString(&item, one);
                // Each property that was read adds its text and a tab. A property that fails is
                // skipped without a placeholder. Example: properties A and B with B failing gives
                // "a\t\r\n", not "a\t\t\r\n".
                text += one + L"\t";
                read = 1;
            }
            VariantClear(&item);
        }
        // The row ends with CRLF whenever an instance was found, even if no property was read and
        // the result is 0.
        text += L"\r\n";
    }
    ReleaseQuery();
    return read;
}

// The text is cleared first, so any type without a case below yields an empty string.
void CWMIInfo::VariantToString(const tagVARIANT* value, CString& text) const {
    text.Empty();
    if (!value) return;
    switch (value->vt) {
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            // All four integer types are printed from lVal as signed decimal.
            text.Format(L"%d", value->lVal);
            break;
        case VT_UI1:
            text.Format(L"%d", static_cast<int>(value->bVal));
            break;
        case VT_BOOL:
            text = value->boolVal ? L"\u662f" : L"\u5426";
            break;
        case VT_BSTR:
            if (value->bstrVal)
                text = CString(value->bstrVal, static_cast<int>(SysStringLen(value->bstrVal)));
            break;
        // Only the element at the lower bound is taken. SafeArrayGetElement hands back a copy of
        // the BSTR, which is freed here. An array with upper below lower is empty and gives an
        // empty string.
        case VT_ARRAY | VT_BSTR: {
            SAFEARRAY* array = value->parray;
            LONG lower = 0, upper = -1;
            if (!array || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
                FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper < lower)
                break;
            BSTR first = nullptr;
            if (SUCCEEDED(SafeArrayGetElement(array, &lower, &first)) && first) {
                text = CString(first, static_cast<int>(SysStringLen(first)));
                SysFreeString(first);
            }
            break;
        }
        case VT_ARRAY | VT_I4: {
            // The bytes of the array's data, indexed by the array's bounds as byte positions.
            SAFEARRAY* array = value->parray;
            LONG lower = 0, upper = -1;
            if (!array || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
                FAILED(SafeArrayGetUBound(array, 1, &upper)))
                break;
            const BYTE* data = nullptr;
            if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(const_cast<BYTE**>(&data)))))
                break;
            // Never past the array's own bytes, whatever its bounds say.
            const LONG available = static_cast<LONG>((upper - lower + 1) * sizeof(LONG));
            for (LONG i = lower; i <= upper && i <= 519 && i - lower < available; ++i) {
                if (i < 0) continue;
                text.AppendFormat(L"%02X", static_cast<unsigned>(data[i]));
            }
            // Paired with the SafeArrayAccessData above, and reached on every path after that call
            // succeeds.
            SafeArrayUnaccessData(array);
            break;
        }
        default:
            break;
    }
}

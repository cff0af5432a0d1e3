// CWMIInfo through utilvex.dll, checked against the system's own WMI command-line tool.
#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

#include "sysinfo_test_support.h"
#include "utilvex/wmi_info.h"

namespace {

std::wstring Text(const CString& text) {
    return text.GetString();
}

TEST(Wmi, BiosSerialNumberAsTheSystemToolReportsIt) {
    std::vector<std::wstring> expected = WmicValues(L"bios get SerialNumber");
    ASSERT_EQ(expected.size(), 1u);
    CWMIInfo wmi;
    // serial starts as "old", so the test shows that the call replaces the text rather than
    // appending to it.
    CString serial = L"old";
    // 1 means the property was read.
    ASSERT_EQ(wmi.GetSingleItemInfo(L"Win32_BIOS", L"SerialNumber", serial), 1);
    EXPECT_EQ(Text(serial), expected[0]);
}

TEST(Wmi, ValuesOfEachKindAsText) {
    CWMIInfo wmi;
    CString value;
    // A number (uint32).
    std::vector<std::wstring> processors = WmicValues(L"computersystem get NumberOfLogicalProcessors");
    ASSERT_EQ(processors.size(), 1u);
    // A uint32 comes back as decimal text, the same text WMIC prints.
    ASSERT_EQ(wmi.GetSingleItemInfo(L"Win32_ComputerSystem", L"NumberOfLogicalProcessors", value), 1);
    EXPECT_EQ(Text(value), processors[0]);
    // A boolean: "是" / "否".
    std::vector<std::wstring> enabled = WmicValues(L"nicconfig get IPEnabled");
    ASSERT_FALSE(enabled.empty());
    // Only WMIC's first row is compared, so the value read must be that of the first adapter
    // instance.
    ASSERT_EQ(wmi.GetSingleItemInfo(L"Win32_NetworkAdapterConfiguration", L"IPEnabled", value), 1);
    // The tool prints a true value as "TRUE" (Windows) or "-1" (Wine).
    const bool on = enabled[0] == L"TRUE" || enabled[0] == L"-1";
    EXPECT_EQ(Text(value), on ? L"\u662f" : L"\u5426");
    // A text.
    std::vector<std::wstring> ids = WmicValues(L"nicconfig get SettingID");
    ASSERT_FALSE(ids.empty());
    ASSERT_EQ(wmi.GetSingleItemInfo(L"Win32_NetworkAdapterConfiguration", L"SettingID", value), 1);
    // A string property comes back unchanged, compared with WMIC's first row.
    EXPECT_EQ(Text(value), ids[0]);
}

TEST(Wmi, MissingPropertyAndMissingClass) {
    CWMIInfo wmi;
    CString value = L"old";
    // A missing property and a missing class each answer 0 and clear the text that held "old".
    EXPECT_EQ(wmi.GetSingleItemInfo(L"Win32_BIOS", L"NoSuchProperty", value), 0);
    EXPECT_TRUE(value.IsEmpty());
    value = L"old";
    EXPECT_EQ(wmi.GetSingleItemInfo(L"Win32_NoSuchClass", L"SerialNumber", value), 0);
    EXPECT_TRUE(value.IsEmpty());
    // The connection still answers afterwards.
    EXPECT_EQ(wmi.GetSingleItemInfo(L"Win32_BIOS", L"SerialNumber", value), 1);
}

TEST(Wmi, GroupSkipsAMissingMiddleProperty) {
    std::vector<std::wstring> serial = WmicValues(L"bios get SerialNumber");
    std::vector<std::wstring> maker = WmicValues(L"bios get Manufacturer");
    ASSERT_EQ(serial.size(), 1u);
    ASSERT_EQ(maker.size(), 1u);
    CWMIInfo wmi;
    const CString names[] = {L"SerialNumber", L"NoSuchProperty", L"Manufacturer"};
    CString text = L"old";
    // Each readable value is followed by a tab, an unreadable property is skipped without leaving
    // an empty field, and the row ends with \r\n, giving serial TAB maker TAB CR LF.
    ASSERT_EQ(wmi.GetGroupItemInfo(L"Win32_BIOS", names, 3, text), 1);
    EXPECT_EQ(Text(text), serial[0] + L"\t" + maker[0] + L"\t\r\n");

    const CString none[] = {L"NoSuchProperty"};
    // With no readable property the answer is 0 and the text is just the row end \r\n. An unknown
    // class answers 0 and leaves the text empty.
    EXPECT_EQ(wmi.GetGroupItemInfo(L"Win32_BIOS", none, 1, text), 0);
    EXPECT_EQ(Text(text), L"\r\n");
    EXPECT_EQ(wmi.GetGroupItemInfo(L"Win32_NoSuchClass", names, 3, text), 0);
    EXPECT_EQ(Text(text), L"");
}

TEST(Wmi, NamesAreNamesNotQueryText) {
    CWMIInfo wmi;
    CString value;
    const wchar_t* classes[] = {
        L"Win32_BIOS WHERE SerialNumber<>''",
        L"Win32_BIOS'",
        L"Win32_BIOS\"",
        L"Win32_BIOS;SELECT * FROM Win32_Process",
        L"Win32_Process WHERE Name='x' OR 1=1",
        L"",
    };
    // Each class name carrying a quote, a WHERE clause, a second statement, or nothing at all must
    // answer 0 with empty text. The same holds for property names with extra query words or a
    // quote.
    for (const wchar_t* name : classes) {
        EXPECT_EQ(wmi.GetSingleItemInfo(name, L"SerialNumber", value), 0)
            << testing::PrintToString(std::wstring(name));
        EXPECT_TRUE(value.IsEmpty());
    }
    EXPECT_EQ(wmi.GetSingleItemInfo(L"Win32_BIOS", L"SerialNumber FROM Win32_BIOS", value), 0);
    EXPECT_EQ(wmi.GetSingleItemInfo(L"Win32_BIOS", L"Serial'Number", value), 0);
}

TEST(Wmi, ThreadAlreadyInSingleThreadedComKeepsItsMode) {
    HRESULT before = E_FAIL, after = E_FAIL;
    int read = 0;
    CString serial;
    std::thread thread([&] {
        // The thread enters a single-threaded apartment before the object exists. Creating and
        // destroying CWMIInfo inside the block must leave that state as it was.
        before = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            CWMIInfo wmi;
            read = wmi.GetSingleItemInfo(L"Win32_BIOS", L"SerialNumber", serial);
        }
        // Still single-threaded and still initialised once: a second initialisation in that mode
        // answers S_FALSE (a thread the object had uninitialised would answer S_OK).
        after = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // A successful second initialisation is balanced by its own CoUninitialize.
        if (SUCCEEDED(after)) CoUninitialize();
        // Balances the thread's first CoInitializeEx.
        CoUninitialize();
    });
    thread.join();
    EXPECT_EQ(before, S_OK);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(after, S_FALSE);
}

}  // namespace

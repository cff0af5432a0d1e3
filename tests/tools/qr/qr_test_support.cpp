/*
 * Locates the test pictures and their expected texts through the QR_PICTURES_DIR environment
 * variable, builds paths in the working folder, reads and writes whole files as raw bytes, and
 * makes a visible top-level window to own the file dialog. PicturePath and ExpectedText both go
 * through PictureFolder, so each call reads the variable again. The owner window's class is
 * registered on the first construction and reused afterwards.
 */
#include "qr_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

std::string PictureFolder() {
    char value[MAX_PATH * 2] = {};
    const DWORD n = GetEnvironmentVariableA("QR_PICTURES_DIR", value, sizeof(value));
    EXPECT_TRUE(n > 0 && n < sizeof(value)) << "QR_PICTURES_DIR is not set (ctest sets it)";
    // When the value fills or overflows the buffer (n at or above its size), the folder is left
    // empty rather than cut short.
    std::string folder(value, n < sizeof(value) ? n : 0);
    if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;  // the Linux root in Wine
    for (char& c : folder)
        if (c == '/') c = '\\';
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string PicturePath(const std::string& file) {
    return PictureFolder() + file;
}

std::string ExpectedText(const std::string& name) {
    const std::string path = PicturePath(name + ".txt");
    std::string text = ReadFileBytes(path);
    EXPECT_FALSE(text.empty()) << "no text file " << path;
    return text;
}

std::string ScratchPath(const std::string& name) {
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, dir);
    std::string path = dir;
    if (path.empty() || path.back() != '\\') path += '\\';
    return path + name;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty string, which ExpectedText reports as a test
    // failure.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only if both the open and the write succeeded.
    return static_cast<bool>(out);
}

namespace {
const char kOwnerClass[] = "QrTestOwner";

ATOM RegisterOwnerClass() {
    // The static initialiser runs once per process, so every later OwnerWindow reuses the class.
    // DefWindowProcA gives the window no behaviour of its own.
    static ATOM atom = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kOwnerClass;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        return RegisterClassA(&wc);
    }();
    return atom;
}
}  // namespace

OwnerWindow::OwnerWindow() {
    RegisterOwnerClass();
    hwnd_ = CreateWindowA(kOwnerClass, "QR owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300,
                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(hwnd_, nullptr);
}

OwnerWindow::~OwnerWindow() {
    Destroy();
}

void OwnerWindow::Destroy() {
    // The IsWindow check lets Destroy run before the destructor, or after the window is already
    // gone, without a second DestroyWindow.
    if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

// Pictures and scratch files of the QR tests. Texts and paths are ANSI (code page 936 in the test
// bed); the pictures are made at build time by make_pictures.sh into QR_PICTURES_DIR.
#pragma once

#include <windows.h>

#include <string>

// QR_PICTURES_DIR as a Windows path with a trailing backslash ("Z:" before a Linux path).
std::string PictureFolder();
// PictureFolder() + file.
std::string PicturePath(const std::string& file);
// The exact bytes the code of picture `name` holds (name.txt beside the pictures).
std::string ExpectedText(const std::string& name);

// The test's working folder (a scratch folder of its own) + name.
std::string ScratchPath(const std::string& name);
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// A plain top-level window on the calling thread, standing in for the screen window as the
// owner of the dialog. Destroyed with the object unless already gone.
class OwnerWindow {
public:
    OwnerWindow();
    ~OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    void Destroy();

private:
    HWND hwnd_ = nullptr;
};

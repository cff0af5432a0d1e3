// How the script dialogs let the user choose a file: the system's open-file dialog titled
// "选择文件" (existing files and paths only), or a replacement that tests install.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// (owner, filter pairs as for ChooseFiles of tools/qr_scan.h) -> full paths; empty when cancelled.
using FileChooser = std::function<std::vector<std::string>(HWND owner, const char* filter)>;

// The first chosen file, or "" when the choice was cancelled or `owner` went meanwhile. An empty
// `chooser` opens the system's dialog.
std::string ChooseOneFile(const FileChooser& chooser, HWND owner, const char* filter);

// Filters of the dialogs: packages and QR pictures.
constexpr char kPackageFileFilter[] = "(*.kzsp)\0*.kzsp\0";
constexpr char kPictureFileFilter[] = "(*.png *.bmp)\0*.png;*.bmp\0";

// The process-wide skin: layout files and images, read by name from the zip archive embedded as
// a program resource (type "ZIPRES", id 136) and, for names not in it, from a folder on disk.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

constexpr int kSkinResourceId = 136;
constexpr const char* kSkinResourceType = "ZIPRES";

// Loads the skin archive from the module's resource (nullptr: the program). False, and logged,
// when the resource is missing or damaged; windows then build only what the folder provides.
bool LoadSkinResource(HMODULE module = nullptr, int id = kSkinResourceId);
// Loads the skin archive from bytes in memory or from a zip file (tests, tools).
bool LoadSkinArchive(const void* data, size_t size);
bool LoadSkinArchiveFile(const std::string& path);
// Forgets the archive.
void UnloadSkin();

// A folder (with or without trailing backslash) searched for names the archive lacks; empty: none.
void SetSkinFolder(const std::string& folder);

// Reads a skin file by relative name. Absolute paths ("C:\...", "\\server\...") and names not
// in the archive or the folder are read as plain files. False when found nowhere.
bool ReadSkinFile(const std::string& name, std::string* content);

// Sets up GDI+ and the common controls once per process; call before the first window.
// Returns false when GDI+ cannot start. Shutdown releases GDI+ (after the last window).
bool Startup();
void Shutdown();

}  // namespace ui

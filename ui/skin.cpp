/*
 * Skin files are read from a zip archive held in process-wide state, then from an optional skin
 * folder, then from the plain path; ReadSkinFile tries them in that order, and absolute paths skip
 * the first two. Loading or unloading a skin clears the image cache, so images cached from the
 * previous skin are dropped. Startup and Shutdown are counted, so common controls and GDI+ are set
 * up on the first call and GDI+ is shut down on the last. One mutex guards the shared state.
 */
#include "ui/skin.h"

#include <windows.h>
#include <commctrl.h>
#include "ui/gdiplus_include.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "ui/archive.h"
#include "ui/image_cache.h"
#include "ui/log.h"

namespace ui {
namespace {

struct SkinState {
    std::mutex lock;
    std::shared_ptr<const CZipArchive> archive;  // replaced whole, so readers keep a consistent copy
    std::string folder;
    ULONG_PTR gdiplusToken = 0;
    int startups = 0;
};

SkinState& State() {
    static SkinState state;
    return state;
}

bool IsAbsolutePath(const std::string& path) {
    // A drive path such as "C:..." needs more than two characters; a UNC path starts with two
    // backslashes. Anything else counts as relative to the skin.
    return (path.size() > 2 && path[1] == ':') || (path.size() > 1 && path[0] == '\\' && path[1] == '\\');
}

bool ReadPlainFile(const std::string& path, std::string* content) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content) *content = std::move(bytes);
    return true;
}

void SetArchive(std::shared_ptr<const CZipArchive> archive) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().archive = std::move(archive);
}

}  // namespace

bool LoadSkinArchive(const void* data, size_t size) {
    // The new archive replaces the old one even when opening fails, and the returned value reports
    // whether it opened.
    auto archive = std::make_shared<CZipArchive>();
    bool ok = archive->OpenMemory(data, size);
    SetArchive(archive);
    ClearImageCache();
    return ok;
}

bool LoadSkinArchiveFile(const std::string& path) {
    auto archive = std::make_shared<CZipArchive>();
    bool ok = archive->OpenFile(path);
    SetArchive(archive);
    ClearImageCache();
    return ok;
}

bool LoadSkinResource(HMODULE module, int id) {
    if (!module) module = GetModuleHandleA(nullptr);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), kSkinResourceType);
    HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) {
        Log("ui: skin resource %s %d is missing", kSkinResourceType, id);
        // A missing resource also drops any previously loaded archive.
        SetArchive(nullptr);
        return false;
    }
    return LoadSkinArchive(data, SizeofResource(module, info));
}

void UnloadSkin() {
    SetArchive(nullptr);
    ClearImageCache();
}

void SetSkinFolder(const std::string& folder) {
    std::string value = folder;
    // A trailing separator is added so that folder + name joins into a path.
    if (!value.empty() && value.back() != '\\' && value.back() != '/') value += '\\';
    std::lock_guard<std::mutex> guard(State().lock);
    State().folder = value;
}

bool ReadSkinFile(const std::string& name, std::string* content) {
    if (name.empty()) return false;
    if (IsAbsolutePath(name)) return ReadPlainFile(name, content);
    std::shared_ptr<const CZipArchive> archive;
    std::string folder;
    {
        // Copies are taken under the lock and the archive is read outside it. The shared pointer
        // keeps this archive alive even if another thread replaces it meanwhile.
        std::lock_guard<std::mutex> guard(State().lock);
        archive = State().archive;
        folder = State().folder;
    }
    if (archive && archive->Read(name, content)) return true;
    if (!folder.empty() && ReadPlainFile(folder + name, content)) return true;
    return ReadPlainFile(name, content);
}

bool Startup() {
    std::lock_guard<std::mutex> guard(State().lock);
    // Only the first call initialises; later calls only count.
    if (State().startups++ > 0) return true;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&State().gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
        Log("ui: GDI+ does not start");
        // On failure the count goes back to zero, so a later Startup tries again.
        State().startups = 0;
        return false;
    }
    return true;
}

void Shutdown() {
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // Calls without a matching Startup are ignored, and only the last Shutdown releases the
        // image cache and GDI+.
        if (State().startups == 0 || --State().startups > 0) return;
    }
    ClearImageCache();
    Gdiplus::GdiplusShutdown(State().gdiplusToken);
    State().gdiplusToken = 0;
}

}  // namespace ui

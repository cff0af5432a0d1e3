/*
 * Keeps the screen window's shared values behind one mutex. Each setter writes its fields under
 * the lock, and Get returns a whole copy taken under the lock, so a reader never sees launch
 * values half written by SetLaunchValues.
 */
#include "tools/shell_context.h"

ShellContextValues CShellContext::Get() const {
    std::lock_guard<std::mutex> hold(lock_);
    // The copy is made while the lock is held; the caller then works on its own copy after the
    // lock is released.
    return values_;
}

void CShellContext::SetWindowState(bool screenWindowExists, bool videoControlExists) {
    std::lock_guard<std::mutex> hold(lock_);
    values_.screenWindowExists = screenWindowExists;
    values_.videoControlExists = videoControlExists;
}

void CShellContext::SetLaunchValues(int nOrderID, const std::string& szDeviceSigner,
                                    const std::string& PostFolderName, const std::string& szUCID) {
    std::lock_guard<std::mutex> hold(lock_);
    values_.nOrderID = nOrderID;
    values_.szDeviceSigner = szDeviceSigner;
    values_.PostFolderName = PostFolderName;
    values_.szUCID = szUCID;
}

void CShellContext::SetConsoleWindow(HWND console) {
    std::lock_guard<std::mutex> hold(lock_);
    values_.consoleWindow = console;
}

void CShellContext::SetControllerWindow(HWND controller) {
    std::lock_guard<std::mutex> hold(lock_);
    values_.controllerWindow = controller;
}

HWND CShellContext::ConsoleWindow() const {
    std::lock_guard<std::mutex> hold(lock_);
    return values_.consoleWindow;
}

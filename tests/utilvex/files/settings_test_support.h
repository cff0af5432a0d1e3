// Helpers of the settings tests: file bytes and scratch paths.
#pragma once

#include <string>

std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// A fresh path (not yet existing) in the test's scratch folder.
std::wstring ScratchPath(const std::wstring& name);
std::wstring TestExeDirectory();

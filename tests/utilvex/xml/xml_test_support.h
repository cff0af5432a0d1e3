// Helpers of the XML tests: file bytes, scratch paths, fixtures and a structural dump.
#pragma once

#include <string>

#include "utilvex/markup.h"

std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// A fresh path in the test's scratch folder.
std::wstring ScratchPath(const std::wstring& name);
// Path of a fixture file in the source tree (TEST_SOURCE_DIR).
std::wstring FixturePath(const std::wstring& name);
// UTF-8 bytes of wide text and back.
std::string Utf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& bytes);
// The attributes of the main position in order, as "name=value," each (values as GetAttrib gives
// them).
std::wstring AttribText(CMarkup& xml);
// The element tree reachable by navigation, as "name[attr=value,...](data){children}": equal
// dumps mean equal structure, names, attributes and leaf data.
std::wstring DumpTree(CMarkup& xml);

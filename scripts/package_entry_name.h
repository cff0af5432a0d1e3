// How zip entry names become file names and back: the encoding of a name (UTF-8 under flag
// bit 11, the ANSI code page otherwise) and the checks that keep a name inside its folder.
// Shared by the reading and the writing side of scripts/package_archive.
#pragma once

#include <string>

namespace package_archive {

// The general-purpose flag bit that marks an entry's name (and comment) as UTF-8.
constexpr unsigned long kUtf8NameFlag = 1u << 11;

// The name of an entry from its raw bytes and its general-purpose flags.
std::wstring DecodeEntryName(const std::string& raw, unsigned long flags);

// The raw bytes to store for `name` ("\" becomes "/"), and the flag bits they need: plain ASCII as
// it is (no flag), anything else in UTF-8 with kUtf8NameFlag.
std::string EncodeEntryName(const std::wstring& name, unsigned long* flags);

// True when the name ends with a separator: a folder entry.
bool IsFolderName(const std::wstring& name);

}  // namespace package_archive

// Creating a folder together with its missing parents, and removing one with all it holds.
#pragma once

#include <string>

// Creates `path` (ANSI) and every missing parent folder. False for a path of 3 characters or
// less (a drive root or nothing); true when the path already is a folder or could be made.
bool MakeFolderTree(const std::string& path);

// Deletes the folder `path` (ANSI) with everything inside it. Links inside (junctions, symbolic
// links) are removed themselves, never followed. Files marked read-only are deleted all the same.
// True when nothing is left at `path` (also when there was nothing).
bool RemoveFolderTree(const std::string& path);

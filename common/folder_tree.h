// Creating a folder together with its missing parents.
#pragma once

#include <string>

// Creates `path` (ANSI) and every missing parent folder. False for a path of 3 characters or
// less (a drive root or nothing); true when the path already is a folder or could be made.
bool MakeFolderTree(const std::string& path);

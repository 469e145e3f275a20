#pragma once

#include <string>

// The folder in the program folder into which an install writes every file whole before it
// moves any into its place: only root may enter it, it lies on the prefix's file system (a
// rename moves a file from it), and the record names it through the program folder, which
// the uninstaller removes whole. The staging may hold nothing of that name.
namespace PrivateFolder {

constexpr const char* Name = ".installing";

// Whether a path below the prefix is the private folder of the program folder or lies in it.
bool Holds(const std::string& programFolder, const std::string& path);

} // namespace PrivateFolder

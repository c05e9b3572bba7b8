#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tapestra {

// One name in a folder: a regular file (symbolic links followed) or a folder of its own (not
// a link to one: following those could walk in circles).
struct FolderEntry {
  std::string name;  // UTF-8, without the folder
  bool folder = false;
};

// The files and subfolders of a folder, in no particular order; other kinds of entries
// (sockets, pipes, devices, links to folders, broken links) are left out. False when the folder
// cannot be read at all; entries that vanish while being listed are simply missing.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);

// True when path names a folder that exists (symbolic links followed).
bool IsFolder(const std::string& path);

// The size of a regular file (symbolic links followed); -1 when there is none.
std::int64_t FileSizeOf(const std::string& path);

}  // namespace tapestra

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tapestra {

// The bytes of a regular file (or its first `limit` bytes), read in one go for the decoders.
struct FileBytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;        // bytes held
  std::uint64_t fileSize = 0;  // bytes in the file
  bool complete() const { return size == fileSize; }
};

// False when the path is missing, unreadable or not a regular file (a FIFO or device would
// block or never end). The buffer is not zero-filled; a file that shrinks while being read
// gives the bytes that were there.
bool ReadFileBytes(const std::string& fileName, std::uint64_t limit, FileBytes& out);

// The bytes of a regular file of at most limit bytes; a missing file is empty. readable is
// false when something is there but was not read — unreadable, larger than limit, or not a
// regular file (a FIFO would block, /dev/zero never end) — so that a rewrite does not replace
// what it never saw.
std::string ReadWholeFile(const std::string& path, std::uint64_t limit, bool& readable);

// Replaces the file's content in one step: written to a temporary file beside it, flushed to
// the disk, then renamed over it, so a crash leaves either the old or the new content. A
// symbolic link is written through and the file keeps its permissions. False with a reason in
// *error (when given) on failure; the old file is then untouched, unless the system lost it
// while replacing it (Windows): the new content is then kept as KeptReplacementName(path), and
// *error names it.
bool ReplaceFileContent(const std::string& path, const std::string& content, std::string* error);

// A new file written under a temporary name beside path and put in its place by commit(), for
// content written piece by piece (a composed wallpaper). Until then readers of path see the old
// file; an object destroyed without commit() leaves no trace. The new file gets the usual
// permissions of a user's file, not the old file's.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False when the temporary file could not be made; writes then fail too.
  bool ok() const;
  bool write(const void* data, std::size_t size);
  // Closes the file (flushed to the disk first when durable) and renames it over path.
  bool commit(bool durable);

 private:
  struct Handle;
  std::string path_;
  std::string temp_;
  std::unique_ptr<Handle> handle_;
};

// Removes the temporary files ReplaceFileContent leaves beside path when the program is
// killed while writing (path + "." + six letters or digits). Only regular files go.
void RemoveStaleReplacements(const std::string& path);

// Writes a new file with this content only when no file of that name is there; an existing
// file, even one made at the same moment by someone else, is never replaced. Where the file
// system has hard links the content appears complete or not at all. False with a reason in
// *error (when given) when nothing was written, including when a file was already there.
bool CreateFileIfMissing(const std::string& path, const std::string& content, std::string* error);

// The most pixels a file of fileBytes bytes can plausibly describe in any format we read; a
// header claiming more is damaged, and believing it would allocate up to gigabytes for a
// picture of a few hundred bytes. Deflate expands at most about 1032:1, so a 1-bit PNG holds at
// most some 8 300 pixels per byte; GIF's LZW about 2 700; JPEG a few hundred. Up to 16
// megapixels always pass.
inline std::uint64_t MaxPlausiblePixels(std::uint64_t fileBytes) {
  constexpr std::uint64_t kAlwaysPlausible = std::uint64_t{1} << 24;
  constexpr std::uint64_t kMaxPixelsPerByte = 16384;
  return fileBytes > (std::uint64_t{1} << 40)
             ? UINT64_MAX
             : std::max(kAlwaysPlausible, fileBytes * kMaxPixelsPerByte);
}

inline bool PlausiblePixelCount(std::int64_t width, std::int64_t height, std::uint64_t fileBytes) {
  return static_cast<std::uint64_t>(width * height) <= MaxPlausiblePixels(fileBytes);
}

}  // namespace tapestra

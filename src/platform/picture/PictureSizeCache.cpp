#include "platform/picture/PictureSizeCache.h"

#include <system_error>

#include "platform/picture/PictureDecoder.h"
#include "platform/system/Utf8Path.h"

namespace tapestra {

bool PictureSizeCache::Read(const std::string& fileName, int& width, int& height) {
  std::error_code error;
  const std::filesystem::path path = Utf8Path(fileName);
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error) return false;
  const auto bytes = std::filesystem::file_size(path, error);
  if (error) return false;
  // A file rewritten within the clock's resolution mostly changes its length too.
  auto it = entries_.find(fileName);
  if (it == entries_.end() || it->second.modified != modified || it->second.bytes != bytes) {
    Entry fresh{modified, bytes, false, 0, 0};
    fresh.known = ReadPictureSize(fileName, fresh.width, fresh.height);
    it = entries_.insert_or_assign(fileName, fresh).first;
  }
  const Entry& entry = it->second;
  width = entry.width;
  height = entry.height;
  return entry.known;
}

}  // namespace tapestra

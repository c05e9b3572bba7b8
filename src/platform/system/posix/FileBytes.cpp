#include "platform/system/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace tapestra {

namespace fs = std::filesystem;

bool ReadFileBytes(const std::string& fileName, std::uint64_t limit, FileBytes& out) {
  out = FileBytes{};
  // O_NONBLOCK keeps open() from waiting on a FIFO; regular files ignore it.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0;
  if (ok) {
    out.fileSize = static_cast<std::uint64_t>(st.st_size);
    const auto want = static_cast<std::size_t>(std::min(out.fileSize, limit));
    out.data.reset(new (std::nothrow) std::uint8_t[want == 0 ? 1 : want]);
    ok = out.data != nullptr;
    while (ok && out.size < want) {
      const ssize_t n = ::read(fd, out.data.get() + out.size, want - out.size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      out.size += static_cast<std::size_t>(n);
    }
    if (out.size < want) out.fileSize = out.size;  // shrank under us
  }
  ::close(fd);
  if (!ok) out = FileBytes{};
  return ok;
}

namespace {

bool WriteAll(int fd, const char* p, std::size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const std::string& data) {
  return WriteAll(fd, data.data(), data.size());
}

// What went wrong in words a user acts on (the disk is full, the place is read-only), then
// the system's own reason.
std::string WriteFailure(const char* what, int err) {
  std::string why;
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      why = "ディスクがいっぱいです。";
      break;
    case EACCES:
    case EPERM:
      why = "書き込みが許可されていません。";
      break;
    case EROFS:
      why = "読み取り専用の場所です。";
      break;
    default:
      break;
  }
  return std::string(what) + ": " + why + "(" + std::strerror(err) + ")";
}

}  // namespace

std::string ReadWholeFile(const std::string& path, std::uint64_t limit, bool& readable) {
  readable = true;
  if (path.empty()) return {};
  FileBytes file;
  if (!ReadFileBytes(path, limit, file)) {
    std::error_code ec;
    // Only a missing file (a dangling link included: saving creates its target) is empty.
    readable = !std::filesystem::exists(path, ec) && !ec;
    return {};
  }
  if (!file.complete()) {
    readable = false;
    return {};
  }
  return std::string(reinterpret_cast<const char*>(file.data.get()), file.size);
}

namespace {

// A rename is on the disk only once its folder is: after a crash the old name, or none, could
// come back otherwise. Nothing to report when it fails: the file itself is written.
void SyncFolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool ReplaceFileContent(const std::string& path, const std::string& content, std::string* error) {
  // A configuration kept as a symbolic link (a dotfiles folder) is written where the link
  // points, so the rename does not put a plain file in the link's place; and the file keeps
  // the permissions its owner gave it.
  std::string target = path;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved.string();
  }
  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  std::string templ = target + ".XXXXXX";
  const int fd = ::mkstemp(templ.data());
  auto fail = [&](const char* what) {
    if (error != nullptr) *error = WriteFailure(what, errno);
    return false;
  };

  if (fd < 0) return fail("一時ファイルを作れません");
  ::fchmod(fd, mode);
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(templ.c_str());
    errno = savedErrno;
    return fail("書き込めません");
  }
  if (::rename(templ.c_str(), target.c_str()) != 0) {
    const int renameErrno = errno;
    ::unlink(templ.c_str());
    errno = renameErrno;
    return fail("ファイルを置き換えられません");
  }
  SyncFolderOf(target);
  return true;
}

struct FileReplacement::Handle {
  int fd = -1;
};

FileReplacement::FileReplacement(const std::string& path)
    : path_(path), temp_(path + ".XXXXXX"), handle_(std::make_unique<Handle>()) {
  handle_->fd = ::mkstemp(temp_.data());
  if (handle_->fd >= 0) ::fchmod(handle_->fd, 0644);
}

FileReplacement::~FileReplacement() {
  if (handle_->fd >= 0) {
    ::close(handle_->fd);
    ::unlink(temp_.c_str());
  }
}

bool FileReplacement::ok() const {
  return handle_->fd >= 0;
}

bool FileReplacement::write(const void* data, std::size_t size) {
  return ok() && WriteAll(handle_->fd, static_cast<const char*>(data), size);
}

bool FileReplacement::commit(bool durable) {
  if (!ok()) return false;
  const bool flushed = !durable || ::fsync(handle_->fd) == 0;
  const bool closed = ::close(handle_->fd) == 0;
  handle_->fd = -1;
  if (flushed && closed && ::rename(temp_.c_str(), path_.c_str()) == 0) {
    if (durable) SyncFolderOf(path_);
    return true;
  }
  ::unlink(temp_.c_str());
  return false;
}

bool CreateFileIfMissing(const std::string& path, const std::string& content, std::string* error) {
  auto fail = [&](const char* what, int err) {
    if (error != nullptr) *error = WriteFailure(what, err);
    return false;
  };
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0)
    return fail("既にあるファイルは置き換えません", EEXIST);
  std::string templ = path + ".XXXXXX";
  const int fd = ::mkstemp(templ.data());
  if (fd < 0) return fail("一時ファイルを作れません", errno);
  ::fchmod(fd, 0644);
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(templ.c_str());
    return fail("書き込めません", writeErrno);
  }
  // link() fails when the name is taken, where rename() would replace what is there.
  const bool linked = ::link(templ.c_str(), path.c_str()) == 0;
  const int linkErrno = errno;
  if (linked || linkErrno == EEXIST) {
    ::unlink(templ.c_str());
    if (linked) SyncFolderOf(path);
    return linked || fail("既にあるファイルは置き換えません", EEXIST);
  }
  // A file system without hard links: create the name exclusively and write it there.
  ::unlink(templ.c_str());
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) return fail("ファイルを作れません", errno);
  const bool ok = WriteAll(out, content) && ::fsync(out) == 0;
  const int outErrno = errno;
  ::close(out);
  if (!ok) {
    ::unlink(path.c_str());
    return fail("書き込めません", outErrno);
  }
  return true;
}

}  // namespace tapestra

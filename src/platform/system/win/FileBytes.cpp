// Whole-file reads and atomic replacement with the Windows file API, names in UTF-16.
#include "platform/system/FileBytes.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/system/PlaceTemporary.h"
#include "platform/system/Utf8Path.h"
#include "platform/system/win/WideText.h"

namespace tapestra {

namespace fs = std::filesystem;

namespace {

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~FileHandle() { close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h) {
    close();
    h_ = h;
  }
  bool close() {
    const bool ok = !valid() || CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

// Others may read, write or rename the file meanwhile, as on POSIX.
HANDLE OpenForReading(const std::string& path) {
  return CreateFileW(Widen(path).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE h, const char* p, std::size_t left) {
  while (left > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

// A name beside path that nobody uses yet: path + "." + six letters or digits, the same shape
// as the POSIX temporary names, so RemoveStaleReplacements finds both.
std::string TemporaryName(const std::string& path, std::uint64_t salt) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = path + ".";
  for (int i = 0; i < 6; ++i) {
    name += kLetters[salt % 62];
    salt /= 62;
  }
  return name;
}

// Creates a new temporary file beside path; INVALID_HANDLE_VALUE when none could be made.
HANDLE CreateTemporary(const std::string& path, std::string& temp) {
  static std::atomic<std::uint64_t> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    const std::uint64_t salt = static_cast<std::uint64_t>(ticks.QuadPart) * 2654435761u +
                               GetCurrentProcessId() * 40503u + counter++;
    temp = TemporaryName(path, salt);
    const HANDLE h = CreateFileW(Widen(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
  }
  return INVALID_HANDLE_VALUE;
}

std::string WriteFailure(const char* what, DWORD err) {
  std::string why;
  switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      why = "ディスクがいっぱいです。";
      break;
    case ERROR_ACCESS_DENIED:
      why = "書き込みが許可されていません。";
      break;
    case ERROR_WRITE_PROTECT:
      why = "読み取り専用の場所です。";
      break;
    default:
      break;
  }
  return std::string(what) + ": " + why + "(Windows error " + std::to_string(err) + ")";
}

// Puts temp in path's place. ReplaceFileW keeps the old file's attributes and security; a
// path with nothing there yet takes a plain rename. *error (when given) says why it failed.
bool PutInPlace(const std::string& temp, const std::string& path, std::string* error) {
  const std::wstring from = Widen(temp), to = Widen(path);
  DWORD failure = ERROR_SUCCESS;
  const auto noted = [&failure](bool ok) {
    if (!ok) failure = GetLastError();
    return ok;
  };
  PlaceSteps steps;
  steps.targetExists = [&] { return GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES; };
  steps.replace = [&] {
    return noted(ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                              nullptr, nullptr) != 0);
  };
  steps.rename = [&] {
    return noted(MoveFileExW(from.c_str(), to.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0);
  };
  steps.removeTemporary = [&] { DeleteFileW(from.c_str()); };
  steps.keepTemporary = [&] {
    const std::string kept = KeptReplacementName(path);
    return MoveFileExW(from.c_str(), Widen(kept).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
               ? kept
               : temp;
  };
  const PlaceResult result = PlaceTemporary(steps);
  if (result.placed) return true;
  if (error != nullptr) {
    *error = WriteFailure("ファイルを置き換えられません", failure);
    if (!result.keptAs.empty()) {
      *error += "。元のファイルがなくなったため、新しい内容を " + result.keptAs + " に残しました";
    }
  }
  return false;
}

// Writes content into a new temporary beside path (its name in temp) and flushes it. On failure
// the temporary is gone and *error says why.
bool WriteTemporary(const std::string& path, const std::string& content, std::string& temp,
                    std::string* error) {
  FileHandle file(CreateTemporary(path, temp));
  if (!file.valid()) {
    if (error != nullptr) *error = WriteFailure("一時ファイルを作れません", GetLastError());
    return false;
  }
  const bool written =
      WriteAll(file.get(), content.data(), content.size()) && FlushFileBuffers(file.get()) != 0;
  const DWORD writeError = GetLastError();
  file.close();
  if (written) return true;
  DeleteFileW(Widen(temp).c_str());
  if (error != nullptr) *error = WriteFailure("書き込めません", writeError);
  return false;
}

}  // namespace

bool ReadFileBytes(const std::string& fileName, std::uint64_t limit, FileBytes& out) {
  out = FileBytes{};
  FileHandle file(OpenForReading(fileName));
  // Folders do not open without backup semantics; pipes and devices are not disk files.
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return false;
  out.fileSize = static_cast<std::uint64_t>(size.QuadPart);
  const auto want = static_cast<std::size_t>(std::min(out.fileSize, limit));
  out.data.reset(new (std::nothrow) std::uint8_t[want == 0 ? 1 : want]);
  if (!out.data) {
    out = FileBytes{};
    return false;
  }
  while (out.size < want) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(want - out.size, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(file.get(), out.data.get() + out.size, chunk, &n, nullptr)) {
      out = FileBytes{};
      return false;
    }
    if (n == 0) break;
    out.size += n;
  }
  if (out.size < want) out.fileSize = out.size;  // shrank under us
  return true;
}

std::string ReadWholeFile(const std::string& path, std::uint64_t limit, bool& readable) {
  readable = true;
  if (path.empty()) return {};
  FileBytes file;
  if (!ReadFileBytes(path, limit, file)) {
    // Only a missing file is empty.
    const DWORD err = GetLastError();
    readable = GetFileAttributesW(Widen(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
               (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND);
    return {};
  }
  if (!file.complete()) {
    readable = false;
    return {};
  }
  return std::string(reinterpret_cast<const char*>(file.data.get()), file.size);
}

bool ReplaceFileContent(const std::string& path, const std::string& content, std::string* error) {
  std::string temp;
  if (!WriteTemporary(path, content, temp, error)) return false;
  return PutInPlace(temp, path, error);
}

struct FileReplacement::Handle {
  FileHandle file;
};

FileReplacement::FileReplacement(const std::string& path)
    : path_(path), handle_(std::make_unique<Handle>()) {
  handle_->file.reset(CreateTemporary(path, temp_));
}

FileReplacement::~FileReplacement() {
  if (handle_->file.valid()) {
    handle_->file.close();
    DeleteFileW(Widen(temp_).c_str());
  }
}

bool FileReplacement::ok() const {
  return handle_->file.valid();
}

bool FileReplacement::write(const void* data, std::size_t size) {
  return ok() && WriteAll(handle_->file.get(), static_cast<const char*>(data), size);
}

bool FileReplacement::commit(bool durable) {
  if (!ok()) return false;
  const bool flushed = !durable || FlushFileBuffers(handle_->file.get()) != 0;
  const bool closed = handle_->file.close();
  if (flushed && closed) return PutInPlace(temp_, path_, nullptr);
  DeleteFileW(Widen(temp_).c_str());
  return false;
}

bool CreateFileIfMissing(const std::string& path, const std::string& content, std::string* error) {
  auto fail = [&](const char* what, DWORD err) {
    if (error != nullptr) *error = WriteFailure(what, err);
    return false;
  };
  std::string temp;
  if (!WriteTemporary(path, content, temp, error)) return false;
  // Without MOVEFILE_REPLACE_EXISTING the rename fails when the name is taken.
  if (!MoveFileExW(Widen(temp).c_str(), Widen(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD err = GetLastError();
    DeleteFileW(Widen(temp).c_str());
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) {
      return fail("既にあるファイルは置き換えません", err);
    }
    return fail("ファイルを作れません", err);
  }
  return true;
}

}  // namespace tapestra

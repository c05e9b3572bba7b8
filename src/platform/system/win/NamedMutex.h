#pragma once

#include <string>

namespace tapestra {

// One process per user session: a named mutex in the session's namespace, held for the life
// of the object (the system releases it when the process ends, however it ends).
class NamedMutex {
 public:
  explicit NamedMutex(const std::string& name);
  ~NamedMutex();
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

  // True when this process now holds the name; false when another process made it first.
  bool acquire();

 private:
  std::string name_;
  void* handle_ = nullptr;
};

}  // namespace tapestra

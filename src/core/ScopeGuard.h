#pragma once

#include <utility>

namespace tapestra {

// Runs a function when the scope ends, however it ends: the restore that must follow a
// temporary change (a suspended preview, a hidden list) also when the work in between throws.
//
//   ShowPic = false;
//   const ScopeGuard restore([this] { ShowPic = true; });
//   work();  // may throw
template <class F>
class ScopeGuard {
 public:
  explicit ScopeGuard(F restore) : restore_(std::move(restore)) {}
  ~ScopeGuard() { restore_(); }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

 private:
  F restore_;
};

}  // namespace tapestra

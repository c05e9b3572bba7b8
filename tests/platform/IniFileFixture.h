#pragma once
// The INI tests' fixture: a tapestra.ini in a temporary folder of its own.

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace tapestra {

class IniFileTest : public ::testing::Test {
 protected:
  void write(const std::string& text) { test::WriteFile(path_, text); }
  std::string read() const { return test::ReadFile(path_); }

  test::TempDir dir_;
  std::string path_ = dir_.file("tapestra.ini");
};

}  // namespace tapestra

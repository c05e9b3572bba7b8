// The INI writer where POSIX files behave their own way: permissions, root, symbolic links,
// FIFOs and devices, mkstemp's leftovers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/IniFileFixture.h"
#include "platform/system/FileBytes.h"
#include "platform/system/IniFile.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

TEST_F(IniFileTest, AFailedSaveLeavesTheOldFileIntact) {
  write("[Main]\nCurrentPictureNo=1\n");
  IniFile ini(path_);
  ini.replaceSection("Main", {{"CurrentPictureNo", "2"}});
  if (::geteuid() == 0) {
    // Root ignores permissions: make the target a directory's entry we cannot rename over.
    fs::remove(path_);
    fs::create_directory(path_);
    fs::create_directory(fs::path(path_) / "keep");
    std::string error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(fs::path(path_) / "keep"));
  } else {
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read(), "[Main]\nCurrentPictureNo=1\n");
  }
  // No temporary file is left behind.
  fs::permissions(dir_.path(), fs::perms::owner_all);
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename(), "tapestra.ini");
  }
}

// A file that is there but was not read reads as empty, and is not replaced by a save that
// would lose the sections it never saw: one larger than any configuration, a FIFO, and (not as
// root, who reads every file) one without read permission.
TEST_F(IniFileTest, AFileThatCannotBeReadIsNotReplaced) {
  const std::string text = "[Main]\nCurrentPictureNo=1\n[Calendar]\nLeft=10\n";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::function<void()> check;
  };
  const std::uintmax_t overLimit = (std::uintmax_t{16} << 20) + 1;
  const std::vector<Case> cases = {
      {"over the size limit",
       [&] {
         write(text);
         fs::resize_file(path_, overLimit);
       },
       [&] {
         EXPECT_EQ(fs::file_size(path_), overLimit);
         EXPECT_EQ(read().substr(0, text.size()), text);
       }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0); },
       [&] { EXPECT_TRUE(fs::is_fifo(path_)); }},
      {"not readable",
       [&] {
         write(text);
         fs::permissions(path_, fs::perms::owner_write);
       },
       [&] {
         fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
         EXPECT_EQ(read(), text);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "not readable" && ::geteuid() == 0) continue;
    fs::remove(path_);
    c.make();
    IniFile ini(path_);
    EXPECT_EQ(ini.readInteger("Calendar", "Left", -1), -1);  // reads as empty, as before
    ini.replaceSection("Main", {{"CurrentPictureNo", "2"}});
    std::string error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.empty());
    c.check();
  }
}

TEST_F(IniFileTest, SavingKeepsTheFilesPermissionsAndItsSymbolicLink) {
  const std::string real = dir_.file("dotfiles.ini");
  test::WriteFile(real, "[Main]\nCurrentPictureNo=1\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(real, path_);
  IniFile ini(path_);
  EXPECT_EQ(ini.readInteger("Main", "CurrentPictureNo", -1), 1);
  ini.replaceSection("Main", {{"CurrentPictureNo", "2"}});
  ASSERT_TRUE(ini.save());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(test::ReadFile(real), "[Main]\nCurrentPictureNo=2\n");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  IniFile plain(real);  // the same without a link
  plain.replaceSection("Main", {{"CurrentPictureNo", "3"}});
  ASSERT_TRUE(plain.save());
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// What is no configuration is neither waited for, nor read whole, nor replaced: a FIFO would
// block the start for good, /dev/zero would grow the program without end.
TEST_F(IniFileTest, WhatIsNoConfigurationIsNotReadAndNotReplaced) {
  const std::string big(17 << 20, 'x');
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
      {"folder", [](const std::string& p) { fs::create_directory(p); }},
      {"17 MiB", [&](const std::string& p) { test::WriteFile(p, "[Main]\nX=1\n" + big); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(std::string("odd-") + std::to_string(&c - cases) + ".ini");
    c.make(path);
    const auto type = fs::symlink_status(path).type();
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("Main", "X", -1), -1);
    ini.replaceSection("Main", {{"X", "2"}});
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(fs::symlink_status(path).type(), type);
  }
}

TEST_F(IniFileTest, LeftoversOfAKilledSaveAreRemovedAndNothingElse) {
  for (const char* name : {"tapestra.ini.a1B2c3", "tapestra.ini.ZZZZZZ", "tapestra.ini.bak",
                           "tapestra.ini.1234567", "other.ini.abcdef", "tapestra.ini"}) {
    test::WriteFile(dir_.file(name), "x");
  }
  fs::create_directory(dir_.file("tapestra.ini.dir123"));
  RemoveStaleReplacements(path_);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_.path())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"other.ini.abcdef", "tapestra.ini", "tapestra.ini.1234567",
                                      "tapestra.ini.bak", "tapestra.ini.dir123"}));
}

}  // namespace
}  // namespace tapestra

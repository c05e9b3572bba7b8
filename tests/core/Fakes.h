/*
 * Test doubles for the program's platform interfaces, each keeping its state in public fields that
 * a test sets or inspects. They are a settable clock, a random source that plays back a script,
 * message and wallpaper sinks that record every call, and a picture library built from named
 * groups. At builds a TDateTime from calendar parts for the clock and for dated settings.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/AppCore.h"
#include "platform/system/Clock.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Random.h"

namespace tapestra::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(TDateTime start = 0) : now_(start) {}
  TDateTime now() const override { return now_; }
  void set(TDateTime t) { now_ = t; }
  // Takes fractional seconds, so a test can step by 0.5.
  void advanceSeconds(double s) { now_ = IncSecond(now_, s); }

 private:
  TDateTime now_;
};

// Plays back the given draws (modulo n), then repeats the last one.
class ScriptedRandom final : public Random {
 public:
  explicit ScriptedRandom(std::vector<int> draws = {0}) : draws_(std::move(draws)) {}
  // Only counts the calls; the script does not depend on seeding.
  void seedFromClock() override { ++seeds; }
  int below(int n) override {
    // With draws {5, 2} and n = 3, the calls give 2, then 2 on every later call: first 5 % 3, then
    // 2 % 3 repeated.
    const int value = draws_[next_ < draws_.size() ? next_++ : draws_.size() - 1];
    return value % n;
  }
  int seeds = 0;

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
};

class RecordingMessageBox final : public MessageBox {
 public:
  void error(const std::string& text) override { errors.push_back(text); }
  void warning(const std::string& text) override { warnings.push_back(text); }
  void information(const std::string& text) override { informations.push_back(text); }
  std::vector<std::string> errors, warnings, informations;
};

class RecordingChanger final : public WallpaperChanger {
 public:
  ChangeResult ChangeWallpaper(const std::string& fileName) override {
    shown.push_back(fileName);
    // Every picture counts as changed, so callers never take their failure path.
    return ChangeResult::Changed;
  }
  bool ShowsPicturePerMonitor() override { return picturePerMonitor; }
  bool SetsLockScreen() override { return setsLockScreen; }
  MonitorCount Monitors() override { return monitors; }
  std::vector<std::string> shown;
  MonitorCount monitors;
  bool picturePerMonitor = true;
  bool setsLockScreen = true;
};

// A library of named groups; all groups are the groups' lists one after another, by name.
class GroupLibrary final : public PictureLibrary {
 public:
  GroupLibrary() = default;
  explicit GroupLibrary(std::map<std::string, std::vector<std::string>> named)
      : groups(std::move(named)) {}
  std::vector<std::string> RotationPaths(bool allCategories, const std::string& category) override {
    if (!allCategories) {
      const auto it = groups.find(category);
      // An unknown category gives an empty list rather than an error.
      return it == groups.end() ? std::vector<std::string>() : it->second;
    }
    std::vector<std::string> all;
    // The paths come in the map's sorted name order, so "day", "mine" and "night" are concatenated
    // in that order.
    for (const auto& [name, paths] : groups) all.insert(all.end(), paths.begin(), paths.end());
    return all;
  }
  std::map<std::string, std::vector<std::string>> groups;
};

inline TDateTime At(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
  // Seconds and milliseconds default to zero.
  return EncodeDateTime({y, mo, d, h, mi, s, ms});
}

}  // namespace tapestra::testing

// The Windows system layer on Windows paths with Japanese names: the data folder, atomic file
// replacement, whole-file reads and the named mutex; the power source and its broadcasts.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/system/ChildProcess.h"
#include "platform/system/DataFolder.h"
#include "platform/system/FileBytes.h"
#include "platform/system/IniFile.h"
#include "platform/system/Utf8Path.h"
#include "platform/system/win/ColorSchemeWindow.h"
#include "platform/system/win/NamedMutex.h"
#include "platform/system/win/PipeChannel.h"
#include "platform/system/win/PowerBroadcast.h"
#include "platform/system/win/SessionEndWindow.h"
#include "platform/system/win/WideText.h"
#include "support/TempDir.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own with a Japanese name, as UTF-8 the way the program keeps paths.
class JapanesePaths : public ::testing::Test {
 protected:
  std::string folder() const { return PathUtf8(temp_.path() / Utf8Path("壁紙 フォルダ")); }
  test::TempDir temp_;
};

TEST(WideText, RoundTripsJapaneseAndAstralCharacters) {
  const std::string text = "ZENTRO\\壁紙\\𠮷野家.ini";
  const std::wstring wide = Widen(text);
  EXPECT_EQ(wide, L"ZENTRO\\壁紙\\\U00020BB7野家.ini");
  EXPECT_EQ(Narrow(wide), text);
}

TEST(AppDataFolder, IsTheShellsRoamingFolderWithASeparator) {
  wchar_t expected[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", expected, MAX_PATH), 0u);
  const std::string appData = GetAppDataPath();
  EXPECT_EQ(appData, Narrow(expected) + "\\");
  EXPECT_EQ(DataFolderIn(appData), appData + "ZENTRO\\Tapestra\\");
}

TEST_F(JapanesePaths, DataFolderIsMadeWithItsParents) {
  const std::string data = DataFolderIn(folder());
  PrepareDataFolder(data);
  EXPECT_TRUE(fs::is_directory(Utf8Path(data)));
  EXPECT_TRUE(EnsureFolder(data));
  // The name reached the file system as UTF-16: the shell finds it by its wide name.
  EXPECT_NE(GetFileAttributesW(Widen(data).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(JapanesePaths, ConfigurationIsReplacedWholeAndReadBack) {
  PrepareDataFolder(folder());
  const std::string ini = PathUtf8(Utf8Path(folder()) / Utf8Path("設定.ini"));
  std::string error;
  ASSERT_TRUE(ReplaceFileContent(ini, "[Main]\r\nName=初め\r\n", &error)) << error;
  ASSERT_TRUE(ReplaceFileContent(ini, "[Main]\r\nName=二度目\r\n", &error)) << error;
  bool readable = false;
  EXPECT_EQ(ReadWholeFile(ini, 1 << 20, readable), "[Main]\r\nName=二度目\r\n");
  EXPECT_TRUE(readable);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(Utf8Path(folder()))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// The configuration as the program writes it: a section replaced, the file saved in one step
// under the data folder, read back by a fresh reader.
TEST_F(JapanesePaths, ConfigurationFileRoundTrips) {
  const std::string data = DataFolderIn(folder());
  PrepareDataFolder(data);
  IniFile ini(data + "Tapestra.ini");
  ini.replaceSection("Pictures", {{"0", "C:\\写真\\夕焼け.jpg"}, {"1", "D:\\海.bmp"}});
  std::string error;
  ASSERT_TRUE(ini.save(&error)) << error;
  const IniFile again(data + "Tapestra.ini");
  EXPECT_EQ(again.readString("pictures", "0", ""), "C:\\写真\\夕焼け.jpg");
  EXPECT_EQ(again.readString("Pictures", "1", ""), "D:\\海.bmp");
}

TEST_F(JapanesePaths, MissingFileIsEmptyAndReadable) {
  bool readable = false;
  EXPECT_EQ(ReadWholeFile(PathUtf8(Utf8Path(folder()) / Utf8Path("無い.ini")), 100, readable), "");
  EXPECT_TRUE(readable);
  FileBytes bytes;
  EXPECT_FALSE(ReadFileBytes(folder(), 100, bytes));  // not a file: the folder itself
}

TEST_F(JapanesePaths, ReplacementIsInvisibleUntilCommitted) {
  PrepareDataFolder(folder());
  const std::string bmp = PathUtf8(Utf8Path(folder()) / Utf8Path("_WallPaper.bmp"));
  ASSERT_TRUE(ReplaceFileContent(bmp, "old", nullptr));
  {
    FileReplacement abandoned(bmp);
    ASSERT_TRUE(abandoned.ok());
    EXPECT_TRUE(abandoned.write("new", 3));
  }
  bool readable = false;
  EXPECT_EQ(ReadWholeFile(bmp, 100, readable), "old");
  FileReplacement kept(bmp);
  ASSERT_TRUE(kept.write("new", 3));
  ASSERT_TRUE(kept.commit(true));
  EXPECT_EQ(ReadWholeFile(bmp, 100, readable), "new");
}

TEST_F(JapanesePaths, CreateFileIfMissingNeverReplaces) {
  PrepareDataFolder(folder());
  const std::string hands = PathUtf8(Utf8Path(folder()) / Utf8Path("Hands.dat"));
  std::string error;
  ASSERT_TRUE(CreateFileIfMissing(hands, "first", &error)) << error;
  EXPECT_FALSE(CreateFileIfMissing(hands, "second", &error));
  bool readable = false;
  EXPECT_EQ(ReadWholeFile(hands, 100, readable), "first");
}

TEST(NamedMutexTest, SecondHolderIsRefusedUntilTheFirstEnds) {
  const std::string name = "tapestra-test-" + std::to_string(GetCurrentProcessId());
  {
    NamedMutex first(name);
    ASSERT_TRUE(first.acquire());
    NamedMutex second(name);
    EXPECT_FALSE(second.acquire());
  }
  NamedMutex later(name);
  EXPECT_TRUE(later.acquire());
}

// mutex_probe.exe, built beside this program, started with the name; its exit status.
DWORD RunProbe(const std::string& name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring probe(self, length);
  probe = probe.substr(0, probe.find_last_of(L"\\/") + 1) + L"mutex_probe.exe";
  std::wstring command = L"\"" + probe + L"\" " + Widen(name);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(probe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 99;
  }
  WaitForSingleObject(process.hProcess, 30000);
  DWORD status = 98;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

// A second process ends at once while the first holds the name, and gets it once that is gone.
TEST(NamedMutexTest, SecondProcessEndsWhileTheFirstRuns) {
  const std::string name = "tapestra-probe-" + std::to_string(GetCurrentProcessId());
  {
    NamedMutex first(name);
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(RunProbe(name), 1u);
  }
  EXPECT_EQ(RunProbe(name), 0u);
}

// The session's end as Windows announces it, to the window found by its class as the installer
// finds it: the question saves and keeps running, a cancelled end changes nothing, the real end
// (or the installer's request) runs the exit once and before the message is answered.
TEST(SessionEndWindowTest, SavesAtTheQuestionAndEndsOnlyWhenTheSessionEnds) {
  int saves = 0, ends = 0, resumes = 0;
  SessionEndWindow session({[&] { ++saves; }, [&] { ++ends; }, [&] { ++resumes; }});
  const HWND found = FindWindowW(SessionEndWindow::kClassName, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, static_cast<HWND>(session.window()));

  EXPECT_EQ(SendMessageW(found, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  EXPECT_EQ(saves, 1);
  SendMessageW(found, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(resumes, 1);

  SendMessageW(found, WM_QUERYENDSESSION, 0, 0);
  SendMessageW(found, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(ends, 1);
  SendMessageW(found, WM_CLOSE, 0, 0);
  EXPECT_EQ(ends, 1);
}

TEST(SessionEndWindowTest, InstallerRequestEnds) {
  int ends = 0;
  SessionEndWindow session({{}, [&] { ++ends; }, {}});
  ASSERT_NE(session.window(), nullptr);
  SendMessageW(static_cast<HWND>(session.window()), WM_CLOSE, 0, 0);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(IsWindow(static_cast<HWND>(session.window())));
}

// The single-instance channel: each later start's line reaches the holder and the whole answer
// comes back, also one larger than the pipe's buffer. (That a second holder of the name is
// refused is the mutex's business; Wine does not refuse a second first instance of a pipe.)
TEST(PipeChannelTest, LinesGoInAndWholeAnswersComeBack) {
  const std::wstring name = PipeName("tapestra-pipe-" + std::to_string(GetCurrentProcessId()));
  PipeListener holder(name);
  ASSERT_TRUE(holder.open());

  const std::string big(200'000, 'x');
  for (const std::string line : {"next", "show C:\\%E5%A4%8F.png", "status json"}) {
    std::optional<std::string> answer;
    std::thread later([&] { answer = AskOverPipe(name, line + "\n", 5000, 10000); });
    const DWORD connected =
        WaitForSingleObject(static_cast<HANDLE>(holder.connectedEvent()), 10000);
    std::string heard;
    if (connected == WAIT_OBJECT_0) {
      holder.serve([&](const std::string& request) {
        heard = request;
        return "ok\n" + (request == "status json" ? big : request);
      });
    }
    later.join();
    ASSERT_EQ(connected, WAIT_OBJECT_0) << line;
    EXPECT_EQ(heard, line);
    ASSERT_TRUE(answer.has_value()) << line;
    EXPECT_EQ(*answer, "ok\n" + (line == "status json" ? big : line));
  }
}

TEST(PipeChannelTest, NoHolderGivesNoAnswer) {
  EXPECT_FALSE(AskOverPipe(PipeName("tapestra-nobody"), "next\n", 300, 1000).has_value());
}

// Started without a shell, its arguments each whole however they are spelt, its end seen.
TEST(StartProgramTest, ArgumentsArriveWholeAndTheEndIsSeen) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string probe = Narrow(self, length);
  probe = probe.substr(0, probe.find_last_of("\\/") + 1) + "mutex_probe.exe";
  struct Case {
    std::vector<std::string> args;
    RunningProgram::State end;
  };
  // The probe ends with 0 when it got one argument and holds that name, 2 for any other count.
  // (A mutex name takes no backslash; the rules for those are tested with the line itself.)
  const std::string odd = "a \"b\" c " + std::to_string(GetCurrentProcessId());
  const Case cases[] = {
      {{probe, odd}, RunningProgram::State::Succeeded},
      {{probe, "one", "two"}, RunningProgram::State::Failed},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::unique_ptr<RunningProgram> program = StartProgram(c.args, false, &why);
    ASSERT_NE(program, nullptr) << why;
    for (int i = 0; i < 300 && program->poll() == RunningProgram::State::Running; ++i) Sleep(100);
    EXPECT_EQ(program->poll(), c.end) << program->howItEnded();
  }
  std::string why;
  EXPECT_EQ(StartProgram({"no-such-program-here.exe"}, false, &why), nullptr);
  EXPECT_FALSE(why.empty());
}

// The state read at the start and again at each power broadcast, which reaches the source's
// window as any top-level window's (a message-only window would never hear it).
TEST(PowerSourceTest, ReadsTheStatusAgainAtEachPowerBroadcast) {
  BYTE status = 1;
  WindowsPowerSource power([&status] { return status; });
  EXPECT_FALSE(power.OnBattery());
  ASSERT_NE(power.window(), nullptr);
  struct Step {
    BYTE status;
    bool onBattery;
  };
  // Off the mains; back on; the system not knowing counts as the mains.
  for (const Step step : {Step{0, true}, Step{1, false}, Step{0, true}, Step{255, false}}) {
    status = step.status;
    EXPECT_NE(power.OnBattery(), step.onBattery) << "read before the broadcast";
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0));
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(power.OnBattery(), step.onBattery) << int{step.status};
  }
}

TEST(PowerSourceTest, TheSystemsAnswerIsOneOfItsKnownValues) {
  const BYTE status = WindowsPowerSource::SystemAcLineStatus();
  EXPECT_TRUE(status == 0 || status == 1 || status == 255) << int{status};
  EXPECT_NE(CreateSystemPowerSource(), nullptr);
}

// AppsUseLightTheme read at the start and again when a setting change names the colour set, as
// Windows broadcasts a switch of its mode; other setting changes leave it.
TEST(ColorSchemeTest, ReadsTheModeAgainWhenTheColourSetChanges) {
  std::optional<std::uint32_t> light = 1;
  WindowsColorScheme scheme([&light] { return light; });
  EXPECT_FALSE(scheme.Dark());
  ASSERT_NE(scheme.window(), nullptr);
  const auto settingChanged = [&](const wchar_t* area) {
    SendMessageW(scheme.window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area));
  };
  light = 0;
  settingChanged(L"Environment");
  settingChanged(nullptr);
  EXPECT_FALSE(scheme.Dark());
  settingChanged(L"ImmersiveColorSet");
  EXPECT_TRUE(scheme.Dark());
  // No value at all (an old Windows): light.
  light.reset();
  settingChanged(L"ImmersiveColorSet");
  EXPECT_FALSE(scheme.Dark());
  EXPECT_NE(CreateDesktopColorScheme(), nullptr);
}

}  // namespace
}  // namespace tapestra

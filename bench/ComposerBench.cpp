// The blurred-margin wallpaper change of a large photograph onto a 4K screen, whole (decode,
// compose, write _WallPaper.bmp) and in its parts.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "imaging/ChangePreparer.h"
#include "imaging/Composer.h"
#include "imaging/ComposerPipeline.h"
#include "platform/desktop/RecordingDesktop.h"
#include "platform/picture/PictureDecoder.h"

namespace tapestra {
namespace {

constexpr int kPictureWidth = 6000, kPictureHeight = 4000;
constexpr int kScreenWidth = 3840, kScreenHeight = 2160;

// Smooth gradients, grain and hard edges, so the JPEG costs what a photograph costs to decode.
Bitmap24 Photograph() {
  Bitmap24 bmp;
  bmp.resize(kPictureWidth, kPictureHeight);
  std::mt19937 rng(7);
  std::normal_distribution<double> grain(0, 6);
  for (int y = 0; y < bmp.height(); ++y) {
    std::uint8_t* p = bmp.row(y);
    for (int x = 0; x < bmp.width(); ++x, p += 3) {
      const double fx = static_cast<double>(x) / bmp.width(),
                   fy = static_cast<double>(y) / bmp.height();
      const bool disc = (x - 4300) * (x - 4300) + (y - 1200) * (y - 1200) < 700 * 700;
      const bool box = x > 700 && x < 1900 && y > 2500 && y < 3700;
      double b = 128 + 100 * std::sin(3 * fx + 2 * fy), g = 120 + 90 * std::cos(5 * fy - fx),
             r = 60 + 150 * fx * fy;
      if (disc) b = 190, g = 224, r = 232;
      if (box) b = 48, g = 40, r = 32;
      const double n = grain(rng);
      p[0] = static_cast<std::uint8_t>(std::clamp(b + n, 0.0, 255.0));
      p[1] = static_cast<std::uint8_t>(std::clamp(g + n, 0.0, 255.0));
      p[2] = static_cast<std::uint8_t>(std::clamp(r + n, 0.0, 255.0));
    }
  }
  return bmp;
}

// The test photograph as a quality-90, 4:2:0 JPEG in a temporary folder, made once.
const std::string& PhotographFile() {
  static const std::string path = [] {
    const std::string folder =
        (std::filesystem::temp_directory_path() / "tapestra-composer-bench").string();
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/photo-6000x4000.jpg";
    if (std::filesystem::exists(file)) return file;
    const Bitmap24 bmp = Photograph();
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, bmp.data(), bmp.width(), static_cast<int>(bmp.stride()), bmp.height(), TJPF_BGR,
                &jpeg, &size, TJSAMP_420, 90, 0);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg), static_cast<std::streamsize>(size));
    tjFree(jpeg);
    tjDestroy(tj);
    return file;
  }();
  return path;
}

// The blurred-margin style, bilinear, composed beside the photograph.
Settings Style6Settings(const std::string& photo) {
  Settings settings;
  settings.WallpaperStyleNo = WPS_StretchBlur;
  settings.WallPaperStyle = 0;
  settings.ResizeMode = TResizeMode::rmBilinear;
  settings.OriginalFile = std::filesystem::path(photo).parent_path().string() + "/_WallPaper.bmp";
  return settings;
}

void ChangeStyle6(benchmark::State& state, bool fast) {
  const std::string& photo = PhotographFile();
  Settings settings = Style6Settings(photo);
  RecordingDesktop desktop({kScreenWidth, kScreenHeight});
  WallpaperComposer composer(settings, desktop);
  composer.setFastPipeline(fast);
  for (auto _ : state) {
    if (!composer.ChangeWallpaper(photo)) state.SkipWithError("change failed");
    desktop.clearCalls();
  }
}

// The whole change as the tray program makes it: banded decoding and composition.
void BM_ChangeWallpaperStyle6(benchmark::State& state) {
  ChangeStyle6(state, true);
}
BENCHMARK(BM_ChangeWallpaperStyle6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same change decoded first and composed after, step by step.
void BM_ChangeWallpaperStyle6StepByStep(benchmark::State& state) {
  ChangeStyle6(state, false);
}
BENCHMARK(BM_ChangeWallpaperStyle6StepByStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two 4K monitors side by side, each its own picture: two compositions in one change.
void BM_ChangeWallpaperStyle6TwoMonitors(benchmark::State& state) {
  const std::string& photo = PhotographFile();
  Settings settings = Style6Settings(photo);
  RecordingDesktop desktop(std::vector<Monitor>{
      {"DP-1", {0, 0, kScreenWidth, kScreenHeight}, {kScreenWidth, kScreenHeight}, 1.0, true},
      {"DP-2",
       {kScreenWidth, 0, kScreenWidth, kScreenHeight},
       {kScreenWidth, kScreenHeight},
       1.0,
       false}});
  WallpaperComposer composer(settings, desktop);
  for (auto _ : state) {
    if (!composer.ChangeWallpapers({photo, photo})) state.SkipWithError("change failed");
    desktop.clearCalls();
  }
}
BENCHMARK(BM_ChangeWallpaperStyle6TwoMonitors)->Unit(benchmark::kMillisecond)->UseRealTime();

// The composition alone, from the picture in memory.
void BM_ComposeFromBitmap(benchmark::State& state) {
  Bitmap24 picture;
  LoadPicture(PhotographFile(), picture);
  Bitmap24 out;
  for (auto _ : state) {
    ComposeStretchBlurFromBitmap(picture, kScreenWidth, kScreenHeight, TResizeMode::rmBilinear,
                                 out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ComposeFromBitmap)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: decoding the JPEG and writing a 3840 × 2160 BMP.
void BM_DecodeAndSave(benchmark::State& state) {
  const std::string& photo = PhotographFile();
  const std::string out = std::filesystem::path(photo).parent_path().string() + "/floor.bmp";
  Bitmap24 screen;
  screen.resize(kScreenWidth, kScreenHeight);
  screen.fill(1, 2, 3);
  for (auto _ : state) {
    Bitmap24 picture;
    LoadPicture(photo, picture);
    SaveBmp24(screen, out);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_DecodeAndSave)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory figures of this process in MB (0 where /proc does not tell them).
double StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1) / 1024;
  }
  return 0;
}
// Starts the peak (VmHWM) over from what is resident now, freed memory given back first so
// that work reusing it is counted; Linux only.
void ResetPeakMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The photograph as the next change on a 1280 × 800 screen in style 6.
struct NextPhotograph {
  std::string photo = PhotographFile();
  std::string folder = std::filesystem::path(photo).parent_path().string();
  Settings settings = Style6Settings(photo);
  RecordingDesktop desktop{ScreenSize{1280, 800}};
  WallpaperComposer composer{settings, desktop};
  ChangeKey key = composer.KeyFor({photo}, false);
};

// The next change made ready as the tray program makes it after a change: the photograph's
// blurred-margin wallpaper for a 1280 × 800 screen on the preparing thread at the lowest
// priority. `prepared_peak_MB` is what the preparation adds to the process at its peak.
void BM_PrepareNextChange(benchmark::State& state) {
  NextPhotograph next;
  double added = 0;
  for (auto _ : state) {
    ChangePreparer preparer(next.folder + "/_Prepared");
    ResetPeakMemory();
    const double before = StatusMb("VmRSS:");
    preparer.Prepare(next.key, next.settings);
    preparer.WaitUntilIdle();
    added = std::max(added, StatusMb("VmHWM:") - before);
    if (!preparer.Take(next.key)) state.SkipWithError("nothing prepared");
  }
  state.counters["prepared_peak_MB"] = added;
}
BENCHMARK(BM_PrepareNextChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// What is left of a change once it is prepared: the composition renamed into place and the
// desktop's calls.
void BM_ShowPreparedChange(benchmark::State& state) {
  NextPhotograph next;
  for (auto _ : state) {
    state.PauseTiming();
    const auto prepared = PrepareChange(next.key, next.settings, next.folder + "/_Prepared/1");
    state.ResumeTiming();
    if (!prepared || next.composer.ShowPrepared(*prepared) != std::optional<bool>(true)) {
      state.SkipWithError("not shown");
    }
    DiscardPrepared(*prepared);
    next.desktop.clearCalls();
  }
}
BENCHMARK(BM_ShowPreparedChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tapestra

BENCHMARK_MAIN();

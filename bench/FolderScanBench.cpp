// Adding a folder: 20 000 pictures in 200 subfolders found by their content, in name order, and
// put into a group of a library file, as フォルダを追加 does (cold start: every file is read);
// and a kept folder's look when nothing changed (every file known, none read).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/FolderScan.h"
#include "library/PictureDatabase.h"
#include "support/PictureFixtures.h"

namespace tapestra {
namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 200;
constexpr int kPerFolder = 100;

// Removes the tree when the program ends.
struct Tree {
  fs::path root;
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Made once: small real JPEGs (a few hundred bytes each), and a text file per folder.
const fs::path& PictureTree() {
  static const Tree tree{[] {
    const fs::path d = fs::temp_directory_path() / ("folder-bench-" + std::to_string(::getpid()));
    fs::remove_all(d);
    const test::Bytes jpeg = test::CompressJpeg(test::Pattern(16, 12));
    for (int f = 0; f < kFolders; ++f) {
      const fs::path folder = d / ("2024-" + std::to_string(f));
      fs::create_directories(folder);
      std::ofstream(folder / "notes.txt") << "not a picture";
      for (int i = 0; i < kPerFolder; ++i) {
        std::ofstream out(folder / ("IMG_" + std::to_string(i) + ".jpg"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.data()),
                  static_cast<std::streamsize>(jpeg.size()));
      }
    }
    return d;
  }()};
  return tree.root;
}

void BM_AddFolderOf20000(benchmark::State& state) {
  ScanOptions options;
  options.root = PictureTree().string();
  const fs::path db =
      PictureTree().parent_path() / ("folder-bench-" + std::to_string(::getpid()) + ".sdb");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(db);
    PictureDatabase library;
    library.Open(db.string());
    library.AddCategory("Photos");
    state.ResumeTiming();
    FolderScan scan(options);
    std::size_t added = 0;
    for (bool last = false; !last;) {
      last = scan.done();
      added += static_cast<std::size_t>(
          library.AppendPicturesTo(library.Category_id(), scan.takeFound()));
    }
    if (added != kFolders * kPerFolder) state.SkipWithError("not every picture was added");
  }
  fs::remove(db);
}
BENCHMARK(BM_AddFolderOf20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_KeptFolderUnchanged(benchmark::State& state) {
  ScanOptions options;
  options.root = PictureTree().string();
  const std::vector<std::string> all = ScanFolder(options).pictures;
  options.known.insert(all.begin(), all.end());
  for (auto _ : state) {
    const ScanResult result = ScanFolder(options);
    const FolderChanges changes = CompareWithGroup(result, result.pictures, all, options);
    if (!changes.added.empty() || !changes.removed.empty()) state.SkipWithError("changes seen");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_KeptFolderUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tapestra

BENCHMARK_MAIN();

// The Exif analysis of a camera JPEG held in memory: a 4000 × 3000 picture with a 160 × 120
// thumbnail, a 4 KiB maker note, GPS and Interoperability IFDs, in either byte order. With data
// behind the end-of-image marker (as some phones append) the search for the marker scans the
// whole picture.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "exif/ExifData.h"
#include "support/ExifFixtures.h"
#include "support/PictureFixtures.h"

namespace {

using namespace tapestra;

const test::Bytes& Picture() {
  static const test::Bytes jpeg = test::CompressJpeg(test::Pattern(4000, 3000), 90);
  return jpeg;
}

void BM_AnalyzeExif(benchmark::State& state) {
  const bool bigEndian = state.range(0) != 0;
  const bool trailer = state.range(1) != 0;
  const test::CameraExif camera(bigEndian, test::CompressJpeg(test::Pattern(160, 120), 90));
  test::Bytes file = test::InsertAfterSoi(Picture(), test::ExifSegment(camera.tiff()));
  if (trailer) file.insert(file.end(), {0, 0, 0, 0});
  const ExifSettings settings;
  std::size_t items = 0;
  for (auto _ : state) {
    std::vector<std::string> ExifStrings;
    AnalyzeExif(file.data(), file.size(), settings, ExifStrings);
    items = ExifStrings.size();
    benchmark::DoNotOptimize(ExifStrings.data());
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_AnalyzeExif)
    ->ArgNames({"MM", "trailer"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The Exif analysis of a camera JPEG held in memory: a 4000 × 3000 picture with a 160 × 120
// thumbnail, a 4 KiB maker note, GPS and Interoperability IFDs, in either byte order. With data
// behind the end-of-image marker (as some phones append) the search for the marker scans the
// whole picture.
//
// The information dialog of a 6000 × 4000 (24 MP) camera JPEG on the offscreen platform, from
// the double click's filling to the first painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "exif/ExifData.h"
#include "exif/UnitInfo.h"
#include "platform/system/MessageBox.h"
#include "support/ExifFixtures.h"
#include "support/OffscreenApp.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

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

class SilentBox final : public MessageBox {
 public:
  void error(const std::string&) override {}
  void warning(const std::string&) override {}
  void information(const std::string&) override {}
};

void BM_InfoDialog24MP(benchmark::State& state) {
  test::OffscreenApp("exif_bench");
  // The offscreen platform's complaint about raising windows, once per showing.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  const test::TempDir dir;
  const test::CameraExif camera(false, test::CompressJpeg(test::Pattern(160, 120), 90), 6);
  const test::Bytes file = test::InsertAfterSoi(test::CompressJpeg(test::Pattern(6000, 4000), 90),
                                                test::ExifSegment(camera.tiff()));
  const std::string path = dir.write("photo.jpg", std::string(file.begin(), file.end())).string();
  SilentBox box;
  TFormInfo dialog(box,
                   PictureFacts{[](const std::string&) { return std::string("Holiday"); },
                                [](const std::string&) { return std::string("4000 x 6000 pix"); }});
  for (auto _ : state) {
    if (!dialog.Fill(path)) state.SkipWithError("not filled");
    dialog.show();
    QApplication::processEvents();
    dialog.hide();
  }
  state.counters["MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_InfoDialog24MP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

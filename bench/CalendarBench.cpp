// One calendar redraw (model rebuilt, fonts fitted, every cell measured and drawn) into the
// widget's picture, at the default size on a 1920 x 1080 screen and on a 3840 x 2160
// one. Targets: below 5 ms and 10 ms.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "calendar/CalendarDrawing.h"
#include "platform/canvas/QImageCanvas.h"

namespace tapestra {
namespace {

// May 2021: six rows, three holidays with names, neighbouring days in the first and last row.
const TDateTime kToday = EncodeDate(2021, 5, 10);

CalendarOptions Options(bool japanese) {
  CalendarOptions options;
  options.SpecialDays = {"12/24,Eve", "2021/5/20,Deadline", "1/1"};
  if (japanese) {
    options.CalendarFontName = options.CalendarHolidayFontName = "Noto Sans CJK JP";
    options.CalendarMonthStyleIndex = 3;
    options.CalendarDayStyleIndex = 1;
    options.CalendarGengo = true;
  }
  return options;
}

// Arguments: width, height, Japanese names and font (0 or 1).
void BM_SetCalendar(benchmark::State& state) {
  QImageCanvas canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const CalendarLook look;
  const CalendarOptions options = Options(state.range(2) != 0);
  for (auto _ : state) {
    const CalendarDrawing drawing = SetCalendar(canvas, kToday, look, options);
    benchmark::DoNotOptimize(drawing.Weeks);
    benchmark::DoNotOptimize(canvas.Image().constBits());
  }
}
BENCHMARK(BM_SetCalendar)
    ->ArgNames({"w", "h", "ja"})
    ->Args({384, 216, 0})
    ->Args({768, 432, 0})
    ->Args({384, 216, 1})
    ->Args({768, 432, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tapestra

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

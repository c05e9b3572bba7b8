// The desktop clock's work once a second: the second-hand layer cleared and redrawn (polygon
// and cap) at the largest size, and the layers laid together again for the see-through
// window; and, once a minute, the hour and minute layers.

#include <benchmark/benchmark.h>

#include "clock/ClockPictures.h"
#include "clock/HandsData.h"
#include "platform/system/IniFile.h"
#include "support/OffscreenApp.h"

namespace tapestra {
namespace {

struct Clock {
  Clock(int handType, bool showDigit) {
    test::OffscreenApp("clock_bench");
    look.ClockSize = 160;
    look.HandType = handType;
    look.ShowDigit = showDigit;
    layers = std::make_unique<ClockLayers>(
        ReadHandsData(IniFile::FromContent({}, ShippedHandsData().toStdString())), look);
    layers->DrawAll(10, 8, 0);
    layers->Composed();
  }
  ClockLook look;
  std::unique_ptr<ClockLayers> layers;
};

// Hand type 0 has a cap, 3 none.
void BM_SecondHandUpdate(benchmark::State& state) {
  Clock clock(static_cast<int>(state.range(0)), false);
  int second = 0;
  for (auto _ : state) {
    second = (second + 1) % 60;
    clock.layers->DrawSecond(second);
    benchmark::DoNotOptimize(clock.layers->Composed().constBits());
  }
}
BENCHMARK(BM_SecondHandUpdate)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// The same with the read-out redrawn too, as the window does when it is shown.
void BM_SecondWithReadOut(benchmark::State& state) {
  Clock clock(0, true);
  int second = 0;
  for (auto _ : state) {
    second = (second + 1) % 60;
    clock.layers->DrawDigit(10, 8, second);
    clock.layers->DrawSecond(second);
    benchmark::DoNotOptimize(clock.layers->Composed().constBits());
  }
}
BENCHMARK(BM_SecondWithReadOut)->Unit(benchmark::kMicrosecond);

void BM_MinuteUpdate(benchmark::State& state) {
  Clock clock(0, false);
  int minute = 0;
  for (auto _ : state) {
    minute = (minute + 1) % 60;
    clock.layers->DrawHourAndMinute(10, minute);
    benchmark::DoNotOptimize(clock.layers->Composed().constBits());
  }
}
BENCHMARK(BM_MinuteUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tapestra

BENCHMARK_MAIN();

// Any bytes as a hand-shape file: reading never fails, the four tables stay the same length,
// no more hand types load than there are sections, and every loaded type gives positions a
// canvas can take, whatever numbers the file holds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "clock/ClockDrawing.h"
#include "clock/HandsData.h"
#include "platform/system/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const IniFile file = IniFile::FromContent("/nonexistent/Hands.dat", text);
  const HandTables t = ReadHandsData(file);
  const auto n = static_cast<std::size_t>(t.Count());
  if (t.ARHandH.size() != n || t.ARHandM.size() != n || t.ARHandS.size() != n) std::abort();
  if (t.Count() > CountHands(file)) std::abort();

  ClockFace face(t);
  face.SetClientSize(160, 160);
  ClockLook look;
  for (look.HandType = -1; look.HandType <= t.Count(); ++look.HandType) {
    for (const std::int32_t length : {75, 2147483647}) {
      look.HandLength = length;
      for (const auto& p : face.SecondPositions(7, look)) {
        if (std::abs(p.x) > (1 << 21) || std::abs(p.y) > (1 << 21)) std::abort();
      }
      (void)face.HourPositions(3.5, look);
      (void)face.MinutePositions(59, look);
      (void)face.Cap(look);
    }
  }
  return 0;
}

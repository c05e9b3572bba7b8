// A build without Qt draws nothing: render is a malformed command there.
#include <iostream>

#include "tapestra-calendar/Render.h"

namespace tapestra {

int Render(int, char**, TDateTime, int, int, const std::string&, const std::string&) {
  std::cerr << "tapestra-calendar: render needs the Qt build\n";
  return 2;
}

}  // namespace tapestra

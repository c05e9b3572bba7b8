#include "platform/desktop/WarnOnce.h"

#include <iostream>

namespace tapestra {

void WarnOnce(bool& said, const std::string& message) {
  if (said) return;
  said = true;
  std::cerr << "tapestra: " << message << std::endl;
}

}  // namespace tapestra

#pragma once

#include <string>

namespace tapestra {

// Says the message on stderr the first time it is given for this flag.
void WarnOnce(bool& said, const std::string& message);

}  // namespace tapestra

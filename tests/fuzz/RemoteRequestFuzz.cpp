// Any bytes as the request line a later start sends, and as the answer it reads: no crash,
// and a line that reads as a request is exactly the line that request is written as, so two
// spellings can never mean one thing (or one spelling two).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/system/RemoteMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapestra;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto request = ParseRequestLine(bytes)) {
    const std::string line = FormatRequestLine(*request);
    if (line != bytes + "\n") std::abort();
    if (ParseRequestLine(bytes) != request) std::abort();
  }
  if (const auto answer = ParseAnswer(bytes)) {
    if (FormatAnswer(*answer) != bytes) std::abort();
  }
  return 0;
}

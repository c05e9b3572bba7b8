#pragma once

// What a later start of the program says to the running one over its socket, as one line:
// "show-commands", then optionally a space and the launcher's activation token, then a line
// feed. Tokens are short printable words; anything else on the socket is no request.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tapestra {

// A line longer than this is no request of ours.
constexpr std::size_t kMaxInstanceRequest = 512;

// The request line; a token that is not a short printable word is left out.
std::string InstanceRequestLine(std::string_view token);
// The activation token of a request line, empty when it carries none; nothing when the line
// is no request.
std::optional<std::string> InstanceRequestToken(std::string_view line);

}  // namespace tapestra

// The line a later start sends the running copy: what counts as a request, and what a token is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/system/InstanceRequest.h"

namespace tapestra {
namespace {

TEST(InstanceRequest, OnlyTheOneLineWithAShortPrintableTokenIsARequest) {
  struct Case {
    std::string line;
    std::optional<std::string> token;
  };
  const std::string longToken(kMaxInstanceRequest / 2, 'x');
  const Case cases[] = {
      {"show-commands\n", ""},
      {"show-commands gnome-shell/Tapestra/1234-5-host_TIME99\n",
       "gnome-shell/Tapestra/1234-5-host_TIME99"},
      {"show-commands", std::nullopt},  // no line feed: not whole
      {"show-commands \n", std::nullopt},
      {"show-commands  x\n", std::nullopt},
      {"show-commands x y\n", std::nullopt},
      {"show-commands\tx\n", std::nullopt},
      {"show-commandsx\n", std::nullopt},
      {"show-commands x\r\n", std::nullopt},
      {std::string("show-commands x\0\n", 17), std::nullopt},
      {"show-commands \xe3\x81\x82\n", std::nullopt},
      {"show-commands " + longToken + "\n", std::nullopt},
      {"hide\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(InstanceRequestToken(c.line), c.token) << c.line;
  // What a later start sends reads back; a token that could not is left out.
  for (const std::string token : {"", "abc-1", "two words", "\xe3\x81\x82", longToken.c_str()}) {
    const std::optional<std::string> read = InstanceRequestToken(InstanceRequestLine(token));
    ASSERT_TRUE(read.has_value()) << token;
    EXPECT_EQ(*read, token == std::string("abc-1") ? token : "") << token;
  }
}

}  // namespace
}  // namespace tapestra

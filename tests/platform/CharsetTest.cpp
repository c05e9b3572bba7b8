// The Japanese code sets through the system's converter (iconv on Linux, the code pages on
// Windows): one table of bytes, the same answers on both systems.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/Charset.h"

namespace tapestra {
namespace {

using namespace std::string_literals;

struct CharsetCase {
  const char* name;
  Charset charset;
  std::string bytes;
  std::string utf8;
};

class JapaneseCodeSets : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(JapaneseCodeSets, DecodeToUtf8) {
  const CharsetCase& c = GetParam();
  std::string out = "<";
  ASSERT_TRUE(DecodeText(c.charset, reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                         c.bytes.size(), out));
  EXPECT_EQ(out, "<" + c.utf8);  // appended, never replacing
}

INSTANTIATE_TEST_SUITE_P(
    Table, JapaneseCodeSets,
    ::testing::Values(CharsetCase{"ShiftJisKanji", Charset::ShiftJis, "\x93\xfa\x96\x7b", "日本"},
                      CharsetCase{"ShiftJisHalfWidthKana", Charset::ShiftJis, "\xb1\xbb", "ｱｻ"},
                      // Code page 932's NEC row 13 (circled digits), missing from plain Shift_JIS.
                      CharsetCase{"ShiftJisNecExtension", Charset::ShiftJis, "\x87\x40", "①"},
                      CharsetCase{"ShiftJisMixedAscii", Charset::ShiftJis,
                                  "A\x89\xc4"
                                  "B",
                                  "A夏B"},
                      CharsetCase{"ShiftJisBrokenPair", Charset::ShiftJis, "\x93", "\xEF\xBF\xBD"},
                      CharsetCase{"ShiftJisBadByteThenText", Charset::ShiftJis, "\xa0\x93\xfa",
                                  "\xEF\xBF\xBD日"},
                      CharsetCase{"EucKanji", Charset::EucJp, "\xc6\xfc\xcb\xdc", "日本"},
                      CharsetCase{"EucHalfWidthKana", Charset::EucJp, "\x8e\xb1", "ｱ"},
                      CharsetCase{"EucBrokenPair", Charset::EucJp, "A\xc6", "A\xEF\xBF\xBD"},
                      CharsetCase{"JisKanji", Charset::Iso2022Jp, "\x1b$BF|K\\\x1b(B", "日本"},
                      CharsetCase{"JisOldKanjiEscape", Charset::Iso2022Jp, "\x1b$@0!\x1b(B", "亜"},
                      CharsetCase{"JisHalfWidthKana", Charset::Iso2022Jp, "\x1b(I1\x1b(B", "ｱ"},
                      CharsetCase{"JisAsciiAround", Charset::Iso2022Jp, "a\x1b$B0!\x1b(Bz", "a亜z"},
                      CharsetCase{"JisEmpty", Charset::Iso2022Jp, "", ""}),
    [](const ::testing::TestParamInfo<CharsetCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tapestra

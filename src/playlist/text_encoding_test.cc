/*
 * Checks the encoders against bytes written out by hand, then feeds their output, with a mark put
 * in front, to decodePlaylistText and expects the original line back. The simulated platform
 * supplies the code page, which the expected values take to be 1252. Further cases cover the
 * limits between UTF-8 lengths, long lines and characters that the code page lacks.
 */
#include "playlist/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform-sim.h"

namespace {

struct EncodingCase {
  std::string line;  // code page 1252
  std::string utf8;
  std::string utf16;
};

TEST(TextEncodingTest, EncodesLinesOfCodePage1252) {
  SimPlatform sim;
  // Strings holding zero bytes are given with their length, since a plain literal would end at the
  // first zero. The "3" is written \x33 because \0 followed by 3 would be read as one octal
  // escape.
  const EncodingCase cases[] = {
      {"", "", ""},
      {"\r\n", "\r\n", std::string("\r\0\n\0", 4)},
      {"\xE9\r\n", "\xC3\xA9\r\n", std::string("\xE9\0\r\0\n\0", 6)},           // é
      {"\x80", "\xE2\x82\xAC", std::string("\xAC\x20", 2)},                      // euro sign
      {"C:\\a.mp3", "C:\\a.mp3", std::string("C\0:\0\\\0a\0.\0m\0p\0\x33\0", 16)},
      {"\xFF", "\xC3\xBF", std::string("\xFF\0", 2)},                            // ÿ
      {"\x81", "\xC2\x81", std::string("\x81\0", 2)},  // unassigned byte: U+0081
      {std::string("a\0b", 3), "ab", std::string("a\0\0\0b\0", 6)},            // code unit 0
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(encodeLineUtf8(sim, c.line), c.utf8) << c.line;
    EXPECT_EQ(encodeLineUtf16(sim, c.line), c.utf16) << c.line;
  }
}

TEST(TextEncodingTest, EachCodeUnitIsEncodedByItself) {
  // The last and first values around each change of length: 7F and 80, 7FF and 800.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"\u007F", "\x7F"},
      {u"\u0080", "\xC2\x80"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},  // lone surrogates, 3 bytes each
      {std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\xED\xA0\xBD\xED\xB8\x80"},
      {std::u16string(3, char16_t(0)), ""},
  };
  for (const auto& [units, bytes] : cases) EXPECT_EQ(utf8FromCodeUnits(units), bytes);
}

TEST(TextEncodingTest, LongLinesAreEncodedWhole) {
  SimPlatform sim;
  std::string line(2000, '\x80');  // 6000 bytes in UTF-8
  line += "\r\n";
  std::string utf8 = encodeLineUtf8(sim, line);
  ASSERT_EQ(utf8.size(), 6002u);
  // The last euro sign starts at byte 3 * 1999 = 5997, so this shows the end of the line arriving
  // uncut.
  EXPECT_EQ(utf8.substr(5997), "\xE2\x82\xAC\r\n");
}

}  // namespace

TEST(TextEncodingTest, DecodesOldPlaylistsByTheirByteOrderMark) {
  SimPlatform sim;
  // Bytes 80 and 81 tell a real conversion from a plain widening: the first becomes U+20AC, the
  // second stays U+0081.
  const std::string line = "C:\\J\xF3ga \x80 \x81.mp3\r\nnext";  // o-acute, euro, unassigned 81
  const std::string utf8 = std::string(kUtf8ByteOrderMark) + encodeLineUtf8(sim, line);
  const std::string utf16 = std::string(kUtf16ByteOrderMark) + encodeLineUtf16(sim, line);
  EXPECT_EQ(decodePlaylistText(sim, utf8), line);
  EXPECT_EQ(decodePlaylistText(sim, utf16), line);
  // Text without a mark is single-byte text already, whatever it holds.
  EXPECT_EQ(decodePlaylistText(sim, "\xC3\xB3\xFF\xFE"), "\xC3\xB3\xFF\xFE");
  // Characters outside the code page, a four-byte sequence and a stray byte.
  EXPECT_EQ(decodePlaylistText(sim, "\xEF\xBB\xBF" "a\xE4\xB8\x80" "b\xF0\x9F\x8E\xB5" "c\xFF"),
            "a?b??c?");
  // The literal is split after \xFE because the "A" would otherwise be taken as another hex digit.
  // The second code unit, 0x043A, is Cyrillic and not in 1252.
  EXPECT_EQ(decodePlaylistText(sim, std::string("\xFF\xFE" "A\0\x3A\x04", 6)), "A?");
}

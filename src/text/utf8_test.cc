#include "text/utf8.h"

#include <gtest/gtest.h>

#include "text/text_file.h"

TEST(Utf8Test, IllFormedBytesBecomeOneReplacementCharacterEach) {
  struct Case {
    std::string bytes;
    std::string sanitized;
  };
  const Case cases[] = {
      {"a\xD0\x96z", "a\xD0\x96z"},                          // well-formed stays
      {"\xFF", "\xEF\xBF\xBD"},                              // stray byte
      {"\xC3", "\xEF\xBF\xBD"},                              // cut sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},              // emoji
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizedUtf8(c.bytes), c.sanitized);
    EXPECT_EQ(isValidUtf8(c.bytes), c.bytes == c.sanitized);
  }
}

TEST(Utf8Test, Utf16RoundTripsAndMendsWhatItCannotPair) {
  const std::string text = "C:\\\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xE6\x9D\xB1 \xF0\x9F\x8E\xB5";
  EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(text)), text);
  EXPECT_EQ(utf16FromUtf8("\xF0\x9F\x8E\xB5"), (std::u16string{0xD83C, 0xDFB5}));
  EXPECT_EQ(utf8FromUtf16(std::u16string{u'a', 0xD800, u'b', 0xDC00}), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_EQ(utf8FromUtf16leBytes(std::string("a\0b", 3)), "a\xEF\xBF\xBD");  // odd last byte
  EXPECT_EQ(utf16leBytesFromUtf8("\xE2\x82\xAC"), "\xAC\x20");
}

TEST(TextFileTest, DetectsTheEncodingByMarkThenByBytes) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
  };
  const Case cases[] = {
      {"\xFF\xFE" "a\0", TextEncoding::Utf16},
      {"\xFE\xFF" "\0a", TextEncoding::Utf16Big},
      {"\xEF\xBB\xBF" "a", TextEncoding::Utf8Mark},
      {"C:\\Caf\xC3\xA9", TextEncoding::Utf8},
      {"C:\\Caf\xE9", TextEncoding::CodePage},          // é in 1252 is no UTF-8
      {"plain ASCII", TextEncoding::CodePage},          // no multi-byte sequence
      {"ok \xC3\xA9 then \xE9", TextEncoding::CodePage},  // one bad byte: not UTF-8
      {"", TextEncoding::CodePage},
  };
  for (const Case& c : cases) EXPECT_EQ(detectTextEncoding(c.bytes), c.encoding) << c.bytes;

  auto latin1 = [](std::string_view bytes) {
    std::string out;
    for (char b : bytes) out += "<" + std::to_string(static_cast<unsigned char>(b)) + ">";
    return out;
  };
  EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF[A]\r\n", latin1), "[A]\r\n");  // the mark is no text
  EXPECT_EQ(decodeTextFile(std::string("\xFF\xFE[\0", 4), latin1), "[");
  EXPECT_EQ(decodeTextFile("\xE9", latin1), "<233>");
}

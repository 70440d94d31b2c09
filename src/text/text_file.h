// The encodings in which the program's input files come, and their decoding
// into the program's UTF-8.
#ifndef VANTOREL_TEXT_TEXT_FILE_H_
#define VANTOREL_TEXT_TEXT_FILE_H_

#include <functional>
#include <string>
#include <string_view>

constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianByteOrderMark = "\xFE\xFF";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

enum class TextEncoding {
  Utf16,     // starts with the UTF-16 little-endian byte-order mark
  Utf16Big,  // starts with the UTF-16 big-endian byte-order mark
  Utf8Mark,  // starts with the UTF-8 byte-order mark
  Utf8,      // well-formed UTF-8 with at least one multi-byte sequence
  CodePage,  // anything else: the active ANSI code page
};

// Tells the encoding of a file from its bytes, in the order above.
TextEncoding detectTextEncoding(std::string_view bytes);

// A file's bytes as UTF-8 text, without its byte-order mark. Ill-formed
// parts of a UTF-16 or UTF-8 file become U+FFFD; code-page bytes are handed
// to decodeCodePage.
std::string decodeTextFile(std::string_view bytes,
                           const std::function<std::string(std::string_view)>& decodeCodePage);

#endif  // VANTOREL_TEXT_TEXT_FILE_H_

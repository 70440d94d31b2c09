#include "text/text_file.h"

#include <utility>

#include "text/utf8.h"

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

TextEncoding detectTextEncoding(std::string_view bytes) {
  if (startsWith(bytes, kUtf16ByteOrderMark)) return TextEncoding::Utf16;
  if (startsWith(bytes, kUtf16BigEndianByteOrderMark)) return TextEncoding::Utf16Big;
  if (startsWith(bytes, kUtf8ByteOrderMark)) return TextEncoding::Utf8Mark;
  bool multiByte = false;
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = sequenceLength(bytes, i);
    if (length == 0) return TextEncoding::CodePage;
    multiByte = true;
    i += length;
  }
  return multiByte ? TextEncoding::Utf8 : TextEncoding::CodePage;
}

std::string decodeTextFile(std::string_view bytes,
                           const std::function<std::string(std::string_view)>& decodeCodePage) {
  switch (detectTextEncoding(bytes)) {
    case TextEncoding::Utf16:
      return utf8FromUtf16leBytes(bytes.substr(kUtf16ByteOrderMark.size()));
    case TextEncoding::Utf16Big: {
      // The same units with their bytes the other way round; an odd last
      // byte stays last, as a cut unit.
      std::string swapped(bytes.substr(kUtf16BigEndianByteOrderMark.size()));
      for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
      return utf8FromUtf16leBytes(swapped);
    }
    case TextEncoding::Utf8Mark:
      return sanitizedUtf8(bytes.substr(kUtf8ByteOrderMark.size()));
    case TextEncoding::Utf8:
      return std::string(bytes);
    case TextEncoding::CodePage:
      break;
  }
  return decodeCodePage(bytes);
}

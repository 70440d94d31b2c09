#include "playlist/text_encoding.h"

#include "platform/platform.h"

std::string utf8FromCodeUnits(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size());
  for (char16_t unit : units) {
    unsigned c = unit;
    if (c == 0) continue;
    if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return bytes;
}

std::string encodeLineUtf8(Platform& platform, std::string_view line) {
  if (line.empty()) return std::string();
  return utf8FromCodeUnits(platform.toUtf16(std::string(line)));
}

std::string encodeLineUtf16(Platform& platform, std::string_view line) {
  if (line.empty()) return std::string();
  std::u16string units = platform.toUtf16(std::string(line));
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

/*
 * Converts playlist lines from the active code page to UTF-8 or UTF-16 bytes, and the bytes of an
 * old playlist back to code page text. Both ways pass through UTF-16 code units, with the
 * platform's toUtf16 as the only source of what a code page byte means. The encoders add no
 * byte-order mark, whereas decodePlaylistText picks its path by that mark alone.
 */
#include "playlist/text_encoding.h"

#include <unordered_map>

#include "platform/platform.h"

namespace {

// Code units of a UTF-8 text, the inverse of utf8FromCodeUnits: sequences of
// up to three bytes give one code unit each; four-byte sequences give a
// surrogate pair; a byte that starts no valid sequence gives U+FFFD.
std::u16string codeUnitsFromUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  size_t i = 0;
  auto continuation = [&](size_t k) {
    // The bounds test comes first, so a sequence cut off by the end of the text is refused without
    // reading past it; cont below has no such test and may only follow a successful
    // continuation(k).
    return i + k < bytes.size() && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
  };
  while (i < bytes.size()) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    auto cont = [&](size_t k) { return static_cast<unsigned char>(bytes[i + k]) & 0x3Fu; };
    if (lead < 0x80) {
      units.push_back(lead);
      i += 1;
    } else if (lead >= 0xC2 && lead < 0xE0 && continuation(1)) {
      // Leads C0 and C1 are kept out because they could only spell ASCII in two bytes. C3 A9 gives
      // (3 << 6) | 0x29 = 0xE9.
      units.push_back(static_cast<char16_t>(((lead & 0x1Fu) << 6) | cont(1)));
      i += 2;
    } else if (lead >= 0xE0 && lead < 0xF0 && continuation(1) && continuation(2)) {
      // Surrogates are let through here: ED A0 80 gives back the D800 that utf8FromCodeUnits wrote
      // as those three bytes.
      units.push_back(static_cast<char16_t>(((lead & 0x0Fu) << 12) | (cont(1) << 6) | cont(2)));
      i += 3;
    } else if (lead >= 0xF0 && lead < 0xF5 && continuation(1) && continuation(2) &&
               continuation(3)) {
      char32_t c = ((lead & 0x07u) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
      // F0 9F 8E B5 is 0x1F3B5; less 0x10000 it is 0xF3B5, whose upper bits give D83C and lower
      // ten bits DFB5.
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      i += 4;
    } else {
      units.push_back(0xFFFD);
      // Moves one byte only, so that a valid character right after a broken lead is still read.
      i += 1;
    }
  }
  return units;
}

std::u16string codeUnitsFromUtf16(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // An odd byte at the end is dropped. The casts to unsigned char keep bytes from 0x80 up from
  // being sign-extended into the other half.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return units;
}

// Back from code units to the single-byte code page, with the code page's own
// table: each byte's code unit as the system converts it.
std::string codePageFromCodeUnits(Platform& platform, std::u16string_view units) {
  std::unordered_map<char16_t, char> bytes;
  // Counts down so that the lowest byte wins where several convert to the same code unit.
  for (int b = 255; b >= 1; --b) {
    std::u16string unit = platform.toUtf16(std::string(1, static_cast<char>(b)));
    // A byte that does not convert to exactly one code unit by itself gets no entry.
    if (unit.size() == 1) bytes[unit[0]] = static_cast<char>(b);
  }
  std::string text;
  text.reserve(units.size());
  for (char16_t unit : units) {
    if (unit == 0) continue;
    auto it = bytes.find(unit);
    // Looked up per code unit, so a surrogate pair becomes two question marks.
    text.push_back(it != bytes.end() ? it->second : '?');
  }
  return text;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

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
      // Three bytes are enough for whatever a single code unit holds: 0x20AC becomes E2 82 AC.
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
    // Code unit 0 is kept here as two zero bytes, unlike in UTF-8.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::string decodePlaylistText(Platform& platform, std::string_view fileBytes) {
  // The mark is cut off before decoding, or it would be decoded as a character of the first line.
  if (startsWith(fileBytes, kUtf8ByteOrderMark))
    return codePageFromCodeUnits(
        platform, codeUnitsFromUtf8(fileBytes.substr(kUtf8ByteOrderMark.size())));
  if (startsWith(fileBytes, kUtf16ByteOrderMark))
    return codePageFromCodeUnits(
        platform, codeUnitsFromUtf16(fileBytes.substr(kUtf16ByteOrderMark.size())));
  return std::string(fileBytes);
}

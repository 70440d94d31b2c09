// The encodings of a playlist file: single-byte text as it is, UTF-16
// little-endian or UTF-8, each with its byte-order mark.
#ifndef VANTOREL_PLAYLIST_TEXT_ENCODING_H_
#define VANTOREL_PLAYLIST_TEXT_ENCODING_H_

#include <string>
#include <string_view>

struct Platform;

constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// UTF-8 bytes of UTF-16 code units, one code unit at a time: code unit 0 is
// dropped, and a surrogate is not paired but encoded by itself in 3 bytes.
std::string utf8FromCodeUnits(std::u16string_view units);

// A line of single-byte text in the active code page (its CR LF included) as
// UTF-8. The line is encoded whole, however long.
std::string encodeLineUtf8(Platform& platform, std::string_view line);

// The same line as UTF-16 little-endian bytes, low byte first.
std::string encodeLineUtf16(Platform& platform, std::string_view line);

// The text of an old playlist file as single-byte text of the active code
// page, so that its entries can be read back: a file that starts with the
// UTF-16 or UTF-8 byte-order mark is decoded (the mark dropped; a character
// the code page cannot hold becomes "?"); any other file is taken as it is.
std::string decodePlaylistText(Platform& platform, std::string_view fileBytes);

#endif  // VANTOREL_PLAYLIST_TEXT_ENCODING_H_

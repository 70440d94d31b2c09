/*
 * Turns playlist text held as UTF-8 into the bytes of the file, either whole or as a mark followed
 * by pieces. A caller that works in pieces has to write the mark itself, once and before the first
 * piece, since the piece functions never add it.
 */
#include "playlist/playlist_encoding.h"

#include <algorithm>

#include "platform/platform.h"
#include "text/text_file.h"
#include "text/utf8.h"

namespace {

// In UTF-8 a zero byte is always a NUL of its own, so dropping it splits no character: "a\0b"
// becomes "ab".
std::string withoutNul(std::string_view text) {
  std::string out(text);
  if (text.find('\0') != std::string_view::npos)
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  return out;
}

}  // namespace

std::string encodePlaylist(Platform& platform, PlaylistEncoding encoding,
                           std::string_view content) {
  return std::string(playlistByteOrderMark(encoding)) +
         encodePlaylistText(platform, encoding, content);
}

std::string_view playlistByteOrderMark(PlaylistEncoding encoding) {
  switch (encoding) {
    case PlaylistEncoding::Utf16:
      return kUtf16ByteOrderMark;
    case PlaylistEncoding::Utf8Mark:
      return kUtf8ByteOrderMark;
    case PlaylistEncoding::Ansi:
    case PlaylistEncoding::Utf8:
      break;
  }
  return {};
}

// The result points into text or into scratch, so it holds only until either changes; the next
// call may overwrite scratch.
std::string_view encodedPlaylistText(Platform& platform, PlaylistEncoding encoding,
                                     std::string_view text, std::string& scratch) {
  const bool utf8 = encoding == PlaylistEncoding::Utf8 || encoding == PlaylistEncoding::Utf8Mark;
  if (utf8 && text.find('\0') == std::string_view::npos) return text;
  scratch = encodePlaylistText(platform, encoding, text);
  return scratch;
}

std::string encodePlaylistText(Platform& platform, PlaylistEncoding encoding,
                               std::string_view text) {
  switch (encoding) {
    case PlaylistEncoding::Utf16:
      return utf16leBytesFromUtf8(text);
    case PlaylistEncoding::Utf8Mark:
    case PlaylistEncoding::Utf8:
      return withoutNul(text);
    case PlaylistEncoding::Ansi:
      break;
  }
  return platform.ansiFromUtf8(text, nullptr);
}

// The encodings of a playlist file. The playlist is built as UTF-8 text and
// turned into bytes, piece by piece, as the player section's UNICODE key asks.
#ifndef VANTOREL_PLAYLIST_PLAYLIST_ENCODING_H_
#define VANTOREL_PLAYLIST_PLAYLIST_ENCODING_H_

#include <string>
#include <string_view>

struct Platform;

// Numbered as the UNICODE key writes them.
enum class PlaylistEncoding : int {
  Ansi = 0,      // the active ANSI code page, no mark
  Utf16 = 1,     // UTF-16 little-endian with its byte-order mark
  Utf8Mark = 2,  // UTF-8 with its byte-order mark
  Utf8 = 3,      // UTF-8 without a mark
};

// The bytes of the whole content in the given encoding, byte-order mark
// included. A character the code page cannot hold becomes "?" in the ANSI
// encoding; the UTF-8 encodings leave NUL characters out, as they always did.
std::string encodePlaylist(Platform& platform, PlaylistEncoding encoding,
                           std::string_view content);

// The same in two parts, for content encoded piece by piece: the byte-order
// mark of the encoding (empty for none), and the bytes of a piece of the
// content without it. Pieces cut after a line's CR LF give together the
// bytes of the whole.
std::string_view playlistByteOrderMark(PlaylistEncoding encoding);
std::string encodePlaylistText(Platform& platform, PlaylistEncoding encoding,
                               std::string_view text);
// The same bytes without a copy where the text is its own encoding (UTF-8
// without NULs): the result is then text itself, else it is made in scratch.
std::string_view encodedPlaylistText(Platform& platform, PlaylistEncoding encoding,
                                     std::string_view text, std::string& scratch);

#endif  // VANTOREL_PLAYLIST_PLAYLIST_ENCODING_H_

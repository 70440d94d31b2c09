// The forms in which a playlist line can carry an entry besides its path: a
// file URI, and text escaped for XML. Reading a playlist back undoes both.
#ifndef VANTOREL_PLAYLIST_ENTRY_FORMS_H_
#define VANTOREL_PLAYLIST_ENTRY_FORMS_H_

#include <optional>
#include <string>
#include <string_view>

// The entry as a "file:" URI. On Windows (separator "\") "C:\Music\a b.mp3"
// gives "file:///C:/Music/a%20b.mp3" and "\\server\share\x.mp3" gives
// "file://server/share/x.mp3"; backslashes become "/". Where the separator is
// "/", "/music/a b.mp3" gives "file:///music/a%20b.mp3". Every byte of the
// UTF-8 text but the unreserved characters, "/" and a drive letter's ":" is
// percent-encoded with upper-case digits.
std::string fileUri(std::string_view entry, char separator = '\\');
// The same appended to uri.
void appendFileUri(std::string& uri, std::string_view entry, char separator = '\\');

// The path a "file:" URI names (the scheme in any case), the inverse of
// fileUri. Every form of a local or network file that RFC 8089 allows is
// read: "file:///C:/a", "file:/C:/a", "file:C:/a", "file://localhost/C:/a",
// and for a share "file://server/share/a" or "file:////server/share/a"
// (where the separator is "/", only the local forms: "file:///music/a").
// Nothing when the text is no file URI or names no path of this machine:
// escapes that do not decode to UTF-8, an encoded NUL or separator (no name
// holds one), a server where the system has no shares, or no drive or share
// on Windows.
std::optional<std::string> pathFromFileUri(std::string_view text, char separator = '\\');

// Whether text is a full path of this machine: on Windows (separator "\")
// a drive letter, a colon and a separator ("C:\a", "C:/a"), or a share
// ("\\server\share"); where the separator is "/", a path from the root.
bool isFullPath(std::string_view text, char separator = '\\');

// "&", "<", ">", double and single quote as XML entities, and back (the
// five named entities and decimal and hexadecimal character references;
// anything else stays as it is).
std::string xmlEscaped(std::string_view text);
std::string xmlUnescaped(std::string_view text);

#endif  // VANTOREL_PLAYLIST_ENTRY_FORMS_H_

// The lines of a playlist, filled from the player section's line templates:
// the first and last lines once, the code line once per entry.
#ifndef VANTOREL_PLAYLIST_LINE_TEMPLATES_H_
#define VANTOREL_PLAYLIST_LINE_TEMPLATES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What ends every line of a playlist, and what "$CRLF_" writes.
constexpr std::string_view kLineBreak = "\r\n";

// The text after the last separator ("\" on Windows) of an entry; the whole
// entry when it has none, empty when it ends with one.
std::string_view fileNamePart(std::string_view entry, char separator = '\\');

// The first or last line template with "$NUMBEROFFILES_", "$TAB_" and
// "$CRLF_" replaced, in this order.
std::string outerLineText(std::string_view lineTemplate, size_t total);

// The code line for the entry at position `counter` (1 to total), with
// "$FULLFILENAME_", "$FILENAME_", "$FILEURI_", "$COUNTER_", "$NUMBEROFFILES_",
// "$CRLF_" and "$TAB_" replaced, in this order. The names that the first two
// write hold no line break: each is written as "?".
struct CodeLineStyle {
  bool xmlEscape = false;  // the values of the file-name variables escaped for XML
  char separator = '\\';  // between the names of a path
  // The entry is the text of an old entry that names no file of this
  // machine: $FULLFILENAME_ and $FILEURI_ give it as it stands, $FILENAME_
  // its part after the last "/" or separator, neither escaped nor made a URI.
  bool verbatim = false;
};
std::string codeLineText(std::string_view lineTemplate, std::string_view entry, size_t counter,
                         size_t total, const CodeLineStyle& style = {});

// A code line template taken apart once into its literal text and its
// variables, for filling it for entry after entry. Filling in the parts
// gives the text of codeLineText's replacements one after the other, as long
// as nothing that they put in holds a "$" (which could begin a name that a
// later replacement finds): so exact is false for a template with a "$" that
// begins none of the variables, and a line whose entry holds a "$" goes
// through codeLineText.
struct CodeLineParts {
  enum class Kind { Text, FullFileName, FileName, FileUri, Counter, NumberOfFiles, CrLf, Tab };
  struct Part {
    Kind kind;
    std::string_view text;  // Text
  };
  std::vector<Part> parts;
  bool exact = true;
};
CodeLineParts codeLineParts(std::string_view lineTemplate);

// Appends the code line of an entry without "$" from the template's parts
// (exact ones); `total` is the number of entries as a decimal.
void appendCodeLine(std::string& out, const CodeLineParts& parts, std::string_view entry,
                    size_t counter, std::string_view total, const CodeLineStyle& style);

#endif  // VANTOREL_PLAYLIST_LINE_TEMPLATES_H_

// The patterns the program itself searches with: the command line's
// shapes, the rule statements and the players' retrieval expressions.
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/testing/regex_cases.h"

namespace {

using namespace regex_testing;

TEST(RegexProgramPatterns, CommandLineShapes) {
  // The first class takes no ":", so the ":" that matches is the first one in the text; [^/]+
  // takes later ones, as in the "C:" of a path. A text with a "/" behind that ":" fails here
  // because "$" is not reached.
  const std::string shortForm = "^[^:]+:[^/]+$";
  // Exactly one "/" may follow the first ":", with at least one character on each side of it, so
  // no text matches both expressions.
  const std::string longForm = "^[^:]+:[^/]+/[^/]+$";
  struct Shape {
    std::string text;
    bool isShort;
    bool isLong;
  };
  const std::vector<Shape> shapes = {
      {"[AUTO]:C:\\Lists\\sel.lst", true, false},
      {"[auto]:list", true, false},
      {"[CHOOSE]:C:\\My Files\\list.txt", true, false},
      {"[CHOOSE]:C:\\a b\\c.txt/other.ini", false, true},
      {"\"[CHOOSE]:C:\\l.txt\"", true, false},
      {"x/y:z", true, false},            // a "/" before the first ":" belongs to the mode
      {"a:b/c/d", false, false},         // two "/" after it
      {"no colon here", false, false},
      {"Player:C:\\x.lst/sub\\VNTRL.INI", false, true},
      {":x", false, false},              // nothing before the ":"
      {"a:", false, false},
      {"a:/b", false, false},            // nothing between ":" and "/"
  };
  for (const Shape& shape : shapes) {
    int whole = static_cast<int>(shape.text.size());
    RegexMatch s = regexSearch(shortForm, shape.text, 1, codePageOf(1252));
    RegexMatch l = regexSearch(longForm, shape.text, 1, codePageOf(1252));
    // A miss is the default RegexMatch, 0 and 0; a hit has to start at byte 1 and span the whole
    // text.
    EXPECT_EQ(s.position, shape.isShort ? 1 : 0) << shape.text;
    EXPECT_EQ(s.length, shape.isShort ? whole : 0) << shape.text;
    EXPECT_EQ(l.position, shape.isLong ? 1 : 0) << shape.text;
    EXPECT_EQ(l.length, shape.isLong ? whole : 0) << shape.text;
  }
}

TEST(RegexProgramPatterns, RuleStatementShapes) {
  const std::string collection = "^[A-Z0-9]+ *= *[A-Z0-9;]+$";
  // At least three characters must follow "=": the first, one or more for the middle, and the
  // last. For "X=ABC" the middle takes "BC" and gives "C" back to the last class; "X=AB" has
  // nothing to give back. Only the middle takes "+", so a "+" at either end fails.
  const std::string mergeInto = "^[A-Z0-9]+=[A-Z0-9][A-Z0-9+]+[A-Z0-9]$";
  const std::string basicFilter = "^TO +[A-Z0-9]+$";
  // The space before THEN is optional: on "AUDIOTHEN" the first class takes all nine letters, then
  // gives four back to the literal. The quotes need at least one character between them, and two
  // spaces are enough.
  const std::string ifOnly = "^[A-Z0-9]+ *THEN *\"[^\"]+\"$";
  // Unlike the expression above, this one demands a space between THEN and the quote.
  const std::string ifMixed = "^THEN +\"[^\"]+\"$";
  struct Statement {
    std::string pattern;
    std::string remainder;
    bool passes;
  };
  const std::vector<Statement> statements = {
      {collection, "AUDIO = MP3;WAV;", true},
      {collection, "AUDIO=MP3", true},
      {collection, "AU DIO = MP3", false},
      {collection, "AUDIO = MP3 WAV", false},
      {collection, "AUDIO MP3", false},
      {mergeInto, "ALL=AUDIO+VIDEO", true},
      {mergeInto, "ALL=AUDIO++VIDEO", true},   // "++" is refused by a later check
      {mergeInto, "ALL=+AUDIO", false},
      {mergeInto, "X=AB", false},
      {mergeInto, "X=ABC", true},
      {mergeInto, "ALL=AUDIO+", false},
      {basicFilter, "TO AUDIO", true},
      {basicFilter, "TO   AUDIO", true},
      {basicFilter, "TOAUDIO", false},
      {basicFilter, "TO AUDIO VIDEO", false},
      {ifOnly, "AUDIO THEN \"PLAYER A\"", true},
      {ifOnly, "AUDIO THEN\"PLAYER A\"", true},
      {ifOnly, "AUDIOTHEN \"PLAYER A\"", true},
      {ifOnly, "AUDIO THEN PLAYER A", false},
      {ifOnly, "AUDIO THEN \"  \"", true},
      {ifOnly, "AUDIO THEN \"\"", false},
      {ifOnly, "AUDIO THEN \"A\" \"B\"", false},
      {ifMixed, "THEN \"PLAYER B\"", true},
      {ifMixed, "THEN\"PLAYER B\"", false},
  };
  for (const Statement& statement : statements) {
    RegexMatch match = regexSearch(statement.pattern, statement.remainder, 1, codePageOf(1252));
    EXPECT_EQ(match.position, statement.passes ? 1 : 0) << statement.pattern << " / " << statement.remainder;
    EXPECT_EQ(match.length, statement.passes ? static_cast<int>(statement.remainder.size()) : 0)
        << statement.pattern << " / " << statement.remainder;
  }
}

// Cuts an entry out of a playlist line the way the read-back does: the entry
// expression from 1, the left one from its position, the right one from
// behind the left match.
struct Cut {
  // Stays true when the left or right expression finds nothing; the text then holds a marker in
  // angle brackets.
  bool entry = false;
  std::string text;
};

Cut cutLine(const std::string& line, const std::string& entryExpr, const std::string& leftExpr,
            const std::string& rightExpr) {
  RegexMatch entry = regexSearch(entryExpr, line, 1, codePageOf(1252));
  if (entry.position == 0) return {};
  int s = entry.position;
  if (!leftExpr.empty()) {
    // The search runs on the whole line, so the left match may also lie behind the end of the
    // entry.
    RegexMatch left = regexSearch(leftExpr, line, entry.position, codePageOf(1252));
    if (left.position == 0) return {true, "<no left>"};
    s = left.position + left.length;
  }
  // Both ends are 1-based and inclusive: an entry at 1 of length 20 ends at byte 20.
  int e = entry.position + entry.length - 1;
  if (!rightExpr.empty()) {
    RegexMatch right = regexSearch(rightExpr, line, s, codePageOf(1252));
    if (right.position == 0) return {true, "<no right>"};
    e = right.position - 1;
  }
  // For "File1=" the left match ends at 6, so s is 7 and e is 6. Without this return, an e further
  // below s would make the count negative, which substr reads as a huge one.
  if (e < s) return {true, "<empty>"};
  return {true, line.substr(s - 1, e - s + 1)};
}

TEST(RegexProgramPatterns, RetrievalExpressions) {
  struct Line {
    std::string entryExpr, leftExpr, rightExpr, line;
    bool entry;
    std::string cut;
  };
  // ".+" wants a character behind "=", so a bare "File1=" is no entry. The left expression stops
  // at the first "=", which keeps the one in "C:\x=y.mp3".
  const std::string pls = "^File[0-9]+=.+";
  const std::string m3u = "^[^#].*";
  // Without "^" the entry may start inside the line: behind "<track>" it is found at 8.
  const std::string xml = "<location>.*</location>";
  const std::vector<Line> lines = {
      {pls, "=", "", "[playlist]", false, ""},
      {pls, "=", "", "NumberOfEntries=1", false, ""},
      {pls, "=", "", "Title1=Some Title", false, ""},
      {pls, "=", "", "File1=C:\\Music\\a.mp3", true, "C:\\Music\\a.mp3"},
      {pls, "=", "", "file12=C:\\x=y.mp3", true, "C:\\x=y.mp3"},
      {pls, "=", "", "File1=", false, ""},
      {"^File[0-9]+=", "=", "", "File1=C:\\a.mp3", true, "<empty>"},
      {m3u, "", "", "#EXTM3U", false, ""},
      {m3u, "", "", "#EXTINF:123,Artist 17 - Some Title", false, ""},
      {m3u, "", "", "C:\\Music\\Artist 17\\a.mp3", true, "C:\\Music\\Artist 17\\a.mp3"},
      {xml, "<location>", "</location>", "<location>file:///C:/Music/a.mp3</location>", true,
       "file:///C:/Music/a.mp3"},
      {xml, "<location>", "</location>", "<LOCATION>file:///C:/b.mp3</Location>", true,
       "file:///C:/b.mp3"},
      {xml, "<location>", "</location>", "<title>Some Title</title>", false, ""},
      {xml, "<location>", "</location>", "<track><location>x.mp3</location></track>", true, "x.mp3"},
  };
  for (const Line& l : lines) {
    Cut cut = cutLine(l.line, l.entryExpr, l.leftExpr, l.rightExpr);
    EXPECT_EQ(cut.entry, l.entry) << l.entryExpr << " / " << l.line;
    EXPECT_EQ(cut.text, l.cut) << l.entryExpr << " / " << l.line;
  }
  // The single searches behind two of the cuts. The right tag, searched from 11, is found at 33,
  // which leaves bytes 11 to 32 as the cut.
  expectAll({
      {pls, "File1=C:\\Music\\a.mp3", 1, 1, 20},
      {"=", "File1=C:\\Music\\a.mp3", 1, 6, 1},
      {xml, "<location>file:///C:/Music/a.mp3</location>", 1, 1, 43},
      {"<location>", "<location>file:///C:/Music/a.mp3</location>", 1, 1, 10},
      {"</location>", "<location>file:///C:/Music/a.mp3</location>", 11, 33, 11},
  });
}

}  // namespace

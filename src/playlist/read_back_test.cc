/*
 * Checks how entries are cut out of an old playlist's text, at two levels. A table of cases calls
 * cutRetainedEntries directly and compares the entries, the message number and the line at which
 * reading stopped. The other tests call readBackPlaylist on a simulated run, where a problem must
 * become a filled-in message box followed by the start of an editor, and success must leave no
 * event at all.
 */
#include "playlist/read_back.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "run/run_state.h"
#include "text/test_code_page.h"

namespace {

using Entries = std::vector<std::string>;

// One old text with its three expressions and what must come of it; problemLine is compared only
// where problem is not 0.
struct CutCase {
  std::string name;
  std::string text;
  std::string regexp, left, right;
  Entries entries;
  int problem;  // 0: none
  std::string problemLine;
};

TEST(ReadBackTest, CutsEntriesOutOfOldPlaylistLines) {
  // The second entry line is indented, in lower case and has spaces after the equals sign. It is
  // still found because the line is trimmed before the search, the search ignores case, and the
  // cut is trimmed again.
  const std::string pls =
      "[playlist]\r\nNumberOfEntries=3\r\nFile1=C:\\Music\\a.mp3\r\n"
      "  file2=  C:\\My Music\\b.mp3  \r\nFile3=C:\\c.mp3\r\nVersion=2";
  std::string heavyLines;
  for (int k = 0; k < 20; ++k) heavyLines += std::string(300, 'a') + "xb\r\n";
  // Positions count from 1. In "x a=C:\q.mp3;" the match is only character 1, but the left cut
  // ends at 4 and the right one is found at 13, so the entry is characters 5 to 12. In "a=   ;"
  // characters 3 to 5 are cut, a length of 3, so trimming gives an empty entry and not message 9.
  // An invalid expression finds nothing: as the entry expression it skips the line, as the left
  // one it reports 7.
  const CutCase cases[] = {
      {"every line without an expression",
       "  #EXTM3U \r\n\r\nC:\\a.mp3\r\n  C:\\b c.mp3  ", "", "", "",
       {"#EXTM3U", "", "C:\\a.mp3", "C:\\b c.mp3"}, 0, ""},
      {"numbered lines with a left cut", pls, "^File[0-9]+=.+", "=", "",
       {"C:\\Music\\a.mp3", "C:\\My Music\\b.mp3", "C:\\c.mp3"}, 0, ""},
      {"both cuts", "<trackList>\r\n  <track><location>C:\\a.mp3</location></track>\r\n",
       "<location>.+</location>", "<location>", "</location>", {"C:\\a.mp3"}, 0, ""},
      {"entry ends where the first match ends", "C:\\a.mp3|3:20\r\nC:\\b.mp3|1:00", "^[^|]+", "",
       "", {"C:\\a.mp3", "C:\\b.mp3"}, 0, ""},
      {"cuts are searched beyond the first match", "x a=C:\\q.mp3;\r\n", "x", "=", ";",
       {"C:\\q.mp3"}, 0, ""},
      {"the left cut is searched from the first match on, not from the line start",
       "a=b x=C:\\y.mp3", "x=.+", "=", "", {"C:\\y.mp3"}, 0, ""},
      {"a cut of spaces gives an empty entry", "a=   ;", "a", "=", ";", {""}, 0, ""},
      {"first match stops where the entry begins", pls, "^File[0-9]+=", "=", "", {}, 9,
       "File1=C:\\Music\\a.mp3"},
      {"left expression finds nothing", "#EXTM3U\r\nC:\\a.mp3", "mp3", "@", "", {}, 7, "C:\\a.mp3"},
      {"right expression finds nothing after the start", "x;C:\\a.mp3\r\nC:\\b.mp3;", "^.+",
       "\\\\", ";", {}, 8, "x;C:\\a.mp3"},
      {"entries before the bad line are kept", "C:\\a.mp3=\r\nC:\\b.mp3\r\n", "^.+", "", "=",
       {"C:\\a.mp3"}, 8, "C:\\b.mp3"},
      {"an invalid entry expression retains nothing", "C:\\a.mp3", "(mp3)+", "", "", {}, 0, ""},
      {"an invalid left expression reports 7", "C:\\a.mp3", "mp3", "(", "", {}, 7, "C:\\a.mp3"},
      {"one back-reference stays exact on a long line", std::string(2996, 'a') + "xaab\r\n",
       "(a*)a*\\01b", "", "", {"aab"}, 0, ""},
      // The budget of the whole text runs out on the second line: no line is
      // taken for one without an entry, and the playlist stays as it was.
      {"searches that run out of work report 62", "aaaaaab\r\n" + heavyLines, "(a*)(a*)(a*)\\01\\02\\03b",
       "", "", {"aaaaaab"}, 62, std::string(300, 'a') + "xb"},
  };
  for (const CutCase& c : cases) {
    RetainedEntries result = cutRetainedEntries(c.text, c.regexp, c.left, c.right, kCp1252);
    // Compared for problem cases too, since entries cut before the bad line stay in the result.
    EXPECT_EQ(result.entries, c.entries) << c.name;
    // Must stop the test on a mismatch, because the lines below read the problem.
    ASSERT_EQ(result.problem.has_value(), c.problem != 0) << c.name;
    if (!result.problem) continue;
    EXPECT_EQ(result.problem->message, c.problem) << c.name;
    EXPECT_EQ(result.problem->line, c.problemLine) << c.name;
  }
}

// A run with just what the error report needs. The simulator is declared before the run because
// members are built in that order and the run is built from it.
struct ReadBackRun {
  SimPlatform sim;
  RunState run{sim};
  const std::string path = "C:\\Vantorel\\VNTRLlaylist.pls";
  ReadBackRun() {
    run.folders.program = "C:\\Vantorel\\";
    run.runMode = "PLS PLAYER";
    // Message n is stored at index n - 1. Each text has all five placeholders, so a value put in
    // the wrong place shows up.
    for (int n : {7, 8, 9})
      run.messages.texts[n - 1] =
          "M" + std::to_string(n) +
          " [^CHOSENPLAYER^]|[^READER^]|[^RETRIEVEREGEXP^]|[^RETRIEVEREGEXLEFT^]|"
          "[^RETRIEVEREGEXRIGHT^]";
  }
};

// In the first file line the equals sign is character 6 and the match ends at 14, so characters 7
// to 14 are the entry. The header does not match and is skipped.
TEST(ReadBackTest, ReadsTheOldFile) {
  ReadBackRun t;
  std::optional<Entries> entries = readBackPlaylist(
      t.run, "[playlist]\r\nFile1=C:\\a.mp3\r\nFile2=C:\\b.mp3\r\n", "^File[0-9]+=.+", "=", "");
  ASSERT_TRUE(entries);
  EXPECT_EQ(*entries, (Entries{"C:\\a.mp3", "C:\\b.mp3"}));
  EXPECT_TRUE(t.sim.events.empty());
}

TEST(ReadBackTest, ReportsTheLineAndTheExpressionsInOrder) {
  ReadBackRun t;
  const std::string old = "[playlist]\r\n a[^RETRIEVEREGEXLEFT^]=b \r\n";
  t.sim.addFile(t.path, old);
  // The line has an equals sign but no "#", so the left cut fails and the right expression is
  // never searched for; it only appears in the message.
  EXPECT_FALSE(readBackPlaylist(t.run, old, "=", "#", "x"));
  ASSERT_EQ(t.sim.events.size(), 2u);
  const SimEvent& box = t.sim.events[0];
  EXPECT_EQ(box.kind, SimEvent::Kind::MessageBox);
  // The line's own placeholder word is replaced too: its pair comes later.
  EXPECT_EQ(box.text, "M7 PLS PLAYER|a#=b|=|#|x");
  EXPECT_EQ(box.title, "Vantorel v1.53");
  EXPECT_EQ(box.style, 64);
  EXPECT_EQ(t.sim.events[1].kind, SimEvent::Kind::Start);
  EXPECT_EQ(t.sim.events[1].commandLine, "Notepad.exe \"C:\\Vantorel\\VNTRL.INI\"");
  // The reading works on the text it is given, so the file must still hold the same bytes after
  // the report.
  EXPECT_EQ(t.sim.fileContent(t.path), old);
}

}  // namespace

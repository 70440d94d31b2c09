/*
 * Checks the order of merged entries, the shuffle, the fairness of its draws and what becomes of
 * old entries when adding. Some tests write a whole playlist through WriterRun and compare the
 * text, with line patterns chosen so that position and form of each entry can be read from it.
 * Others call the shuffle, the draw or retainedEntry directly, where counts or single flags say
 * more than a file.
 */
#include "playlist/playlist_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "playlist/test_writer_run.h"

namespace {

using Files = std::vector<std::string>;

struct MergeCase {
  std::string name;
  AppendPosition appendPosition;
  // The first case leaves out the last CR LF and the second has it: the last old entry must be
  // read either way.
  std::string oldFile;
  std::string content;
};

// The counter and the number of files cover old and new entries together: 2 retained and 3 new
// give 5 in the first line, in each entry and in the end line.
TEST(PlaylistEntriesTest, AddsTheNewFilesBeforeOrAfterTheRetainedEntries) {
  const MergeCase cases[] = {
      {"after", AppendPosition::AfterOld, "C:\\old1.mp3\r\nC:\\old2.mp3",
       "N=5\r\n1/5 C:\\old1.mp3\r\n2/5 C:\\old2.mp3\r\n3/5 C:\\a.mp3\r\n4/5 C:\\b.mp3\r\n"
       "5/5 C:\\c.mp3\r\nend 5\r\n"},
      {"before", AppendPosition::BeforeOld, "C:\\old1.mp3\r\nC:\\old2.mp3\r\n",
       "N=5\r\n1/5 C:\\a.mp3\r\n2/5 C:\\b.mp3\r\n3/5 C:\\c.mp3\r\n4/5 C:\\old1.mp3\r\n"
       "5/5 C:\\old2.mp3\r\nend 5\r\n"},
      {"nothing retained", AppendPosition::AfterOld, "N=9\r\nend 9\r\n",
       "N=3\r\n1/3 C:\\a.mp3\r\n2/3 C:\\b.mp3\r\n3/3 C:\\c.mp3\r\nend 3\r\n"},
  };
  for (const MergeCase& c : cases) {
    WriterRun t;
    t.addTo(c.oldFile);
    t.run.profile.appendPosition = c.appendPosition;
    t.run.profile.firstLine = "N=$NUMBEROFFILES_";
    t.run.profile.codeLine = "$COUNTER_/$NUMBEROFFILES_ $FULLFILENAME_";
    t.run.profile.endLine = "end $NUMBEROFFILES_";
    // Matches a drive path and, as "C:" shows, ignores case. The old first and end lines do not
    // match, so they are dropped and written anew with the new count: "N=9" becomes "N=3".
    t.run.profile.retrieveRegexp = "^[a-z]:.+";
    t.run.fileSet = {"C:\\a.mp3", "C:\\b.mp3", "C:\\c.mp3"};
    EXPECT_EQ(t.write(), c.content) << c.name;
  }
}

TEST(PlaylistEntriesTest, ShuffleKeepsEveryEntryAndFollowsTheClock) {
  Files files;
  for (int i = 1; i <= 40; ++i) files.push_back("C:\\" + std::to_string(i) + ".mp3");
  auto shuffled = [&](uint32_t clock, OrderChoice shuffle, const Files& fileSet) {
    WriterRun t;
    // The clock is the only thing that differs between two shuffled runs of the same files, so a
    // different order must come from it.
    t.sim.clock = clock;
    t.run.options.shuffle = shuffle;
    t.run.fileSet = fileSet;
    return t.write();
  };
  std::string ordered;
  for (const std::string& f : files) ordered += f + "\r\n";

  const OrderChoice kShuffled = OrderChoice::Shuffled;
  EXPECT_EQ(shuffled(7, OrderChoice::AsSelected, files), ordered);
  EXPECT_EQ(shuffled(7, kShuffled, {"C:\\only.mp3"}), "C:\\only.mp3\r\n");
  std::string first = shuffled(7, kShuffled, files);
  EXPECT_NE(first, ordered);
  EXPECT_EQ(shuffled(7, kShuffled, files), first);  // the same clock, the same order
  EXPECT_NE(shuffled(8, kShuffled, files), first);
  std::vector<std::string> lines;
  // Each line has to end in CR LF, the last one too, so that pos lands on the size of the text and
  // ends the loop.
  for (size_t pos = 0; pos < first.size();) {
    size_t end = first.find("\r\n", pos);
    lines.push_back(first.substr(pos, end - pos));
    pos = end + 2;
  }
  // With both lists sorted, equality means that no entry was lost, doubled or changed, whatever
  // the order.
  std::sort(lines.begin(), lines.end());
  Files sorted = files;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(lines, sorted);
}

TEST(PlaylistEntriesTest, ShuffleExchangesEveryPositionWithOneOfTheWholeList) {
  // Exchanging position i with a position drawn from all T (not only the
  // ones not yet visited) makes some orders likelier than others: of the 27
  // equally likely draws for three entries, 5 give each of the orders 132,
  // 213 and 231 and 4 give each of the others.
  std::map<std::string, int> counts;
  // 10000 runs for each of the 27 draws, so an order is expected about 50000 or 40000 times. The
  // tolerance of 0.1 below allows 1000 runs either way, far less than the gap between 5 and 4.
  const int kRuns = 270000;
  const std::string a = "1", b = "2", c = "3";
  for (int seed = 0; seed < kRuns; ++seed) {
    std::vector<const std::string*> entries{&a, &b, &c};
    // The seeds are fixed, so the counts are the same on every execution and the test cannot fail
    // by chance.
    ShuffleRandom random = seedShuffle(static_cast<uint32_t>(seed));
    shuffleEntries(entries, random);
    ++counts[*entries[0] + *entries[1] + *entries[2]];
  }
  // All six orders must occur; their shares add up to 3 * 5 + 3 * 4 = 27.
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    double expected = (order == "132" || order == "213" || order == "231") ? 5.0 : 4.0;
    EXPECT_NEAR(count / (kRuns / 27.0), expected, 0.1) << order;
  }
}

TEST(PlaylistEntriesTest, DrawsAreUniform) {
  ShuffleRandom random = seedShuffle(12345);
  std::vector<int> counts(7, 0);
  const int kDraws = 70000;
  // at() throws for a position of 7 or more, so the range is checked along with the spread of
  // about 10000 draws each.
  for (int i = 0; i < kDraws; ++i) ++counts.at(drawPosition(random, 7));
  for (int count : counts) EXPECT_NEAR(count, kDraws / 7, 400);
  EXPECT_EQ(drawPosition(random, 1), 0u);
}

// The expression takes the line up to the bar and the right part cuts the bar off, which leaves
// the URI. It is read as a path with a plain "&" and a blank, and both forms are written from that
// path. The old line comes out unchanged, so nothing was escaped twice, as "&amp;amp;" would be.
TEST(PlaylistEntriesTest, AddingUndoesTheEscapesAndTheUris) {
  WriterRun t;
  t.run.profile.encoding = PlaylistEncoding::Utf8;
  t.run.profile.escapeMode = EscapeMode::Xml;
  t.run.profile.codeLine = "$FILEURI_|$FULLFILENAME_";
  t.run.profile.retrieveRegexp = "^file:.*\\|";
  t.run.profile.retrieveRegexRight = "\\|";
  t.run.fileSet = {"C:\\new.mp3"};
  t.addTo("file:///C:/a%20%26%20b/%D0%96.mp3|C:\\a &amp; b\\\xD0\x96.mp3\r\n");
  EXPECT_EQ(t.write(),
            "file:///C:/a%20%26%20b/%D0%96.mp3|C:\\a &amp; b\\\xD0\x96.mp3\r\n"
            "file:///C:/new.mp3|C:\\new.mp3\r\n");
}

TEST(PlaylistEntriesTest, AnOldEntryThatNamesNoFileHereKeepsItsTextByteForByte) {
  // Each old entry with what adding writes for it: file URIs in every form
  // become the path again (and its URI is written anew); anything that
  // reads as no path of this machine comes out as it stood.
  struct Case {
    std::string old;
    std::string written;
  };
  // "file:/C:/a%20b.mp3" is read as "C:\a b.mp3" and written with three slashes. In "caf%E9" the
  // byte E9 before a dot is not valid UTF-8, so that URI stays as it stood, as does one without a
  // drive.
  const Case cases[] = {
      {"file:///C:/a%20b.mp3", "file:///C:/a%20b.mp3"},
      {"file:/C:/a%20b.mp3", "file:///C:/a%20b.mp3"},
      {"file://localhost/C:/a.mp3", "file:///C:/a.mp3"},
      {"file://server/share/a.mp3", "file://server/share/a.mp3"},
      {"file:////server/share/a.mp3", "file://server/share/a.mp3"},
      {"C:\\Music\\x y.mp3", "file:///C:/Music/x%20y.mp3"},
      {"http://radio.example/live%20stream.mp3", "http://radio.example/live%20stream.mp3"},
      {"https://radio.example/a.mp3?x=1&amp;y=%2F", "https://radio.example/a.mp3?x=1&amp;y=%2F"},
      {"rtsp://cam.example:554/live", "rtsp://cam.example:554/live"},
      {"mms://media.example/stream", "mms://media.example/stream"},
      {"file:///C:/caf%E9.mp3", "file:///C:/caf%E9.mp3"},
      {"file:///home/a.mp3", "file:///home/a.mp3"},
      {"Music\\relative.mp3", "Music\\relative.mp3"},
  };
  for (const Case& c : cases) {
    // M3U that writes file URIs.
    WriterRun m3u;
    m3u.run.profile.encoding = PlaylistEncoding::Utf8;
    m3u.run.profile.codeLine = "$FILEURI_";
    m3u.run.profile.retrieveRegexp = "^[^#].*";
    m3u.run.fileSet = {"C:\\new.mp3"};
    // The header does not match the expression and no first line is set, so it is missing from the
    // result.
    m3u.addTo("#EXTM3U\r\n" + c.old + "\r\n");
    EXPECT_EQ(m3u.write(), c.written + "\r\nfile:///C:/new.mp3\r\n") << c.old;

    // XSPF: the location escaped for XML, a title from the entry's name.
    WriterRun xspf;
    xspf.run.profile.encoding = PlaylistEncoding::Utf8;
    xspf.run.profile.escapeMode = EscapeMode::Xml;
    xspf.run.profile.codeLine = "<location>$FILEURI_</location><title>$FILENAME_</title>";
    xspf.run.profile.retrieveRegexp = "<location>.*</location>";
    xspf.run.profile.retrieveRegexLeft = "<location>";
    xspf.run.profile.retrieveRegexRight = "</location>";
    // Without new files the old entry is the only one written.
    xspf.run.fileSet = {};
    xspf.addTo("<location>" + c.old + "</location><title>x</title>\r\n");
    const std::string location = xspf.write();
    // 10 is the length of "<location>". Only the start is compared, since the title that follows
    // depends on the entry's name.
    EXPECT_EQ(location.substr(0, 10 + c.written.size()), "<location>" + c.written) << c.old;
  }
}

TEST(PlaylistEntriesTest, RetainedEntriesArePathsOrTheirOwnText) {
  EXPECT_EQ(retainedEntry("C:\\a &amp; b.mp3", true, false, '\\').text, "C:\\a & b.mp3");
  EXPECT_FALSE(retainedEntry("C:\\a &amp; b.mp3", true, false, '\\').verbatim);
  const RetainedEntry web = retainedEntry("http://x/?a=1&amp;b=2", true, true, '\\');
  EXPECT_EQ(web.text, "http://x/?a=1&amp;b=2");  // as cut, escapes and all
  EXPECT_TRUE(web.verbatim);
  EXPECT_FALSE(retainedEntry("file:///C:/a.mp3", false, true, '\\').verbatim);
  // Without $FILEURI_ a file URI is no path the lines take: kept as it is.
  EXPECT_TRUE(retainedEntry("file:///C:/a.mp3", false, false, '\\').verbatim);
  EXPECT_EQ(retainedEntry("/music/a.mp3", false, false, '/').text, "/music/a.mp3");
  EXPECT_FALSE(retainedEntry("/music/a.mp3", false, false, '/').verbatim);
  // The separator decides what a full path is: this text is a path where it is a backslash and
  // verbatim text where it is a slash.
  EXPECT_TRUE(retainedEntry("C:\\a.mp3", false, false, '/').verbatim);
}

}  // namespace

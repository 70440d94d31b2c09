/*
 * Runs the playlist writer against a simulated platform and compares the exact bytes that come
 * out. Most tests set up a WriterRun, change its profile, host or file set and then write, so data
 * passes from the read-back through merging and fitting to the encoded file. One test goes higher,
 * through runVantorel, and one goes lower, straight to writePlaylistContent with a sink of its
 * own. The failure tests also look at the simulator's events and at what is left of the old file.
 */
#include "playlist/playlist_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "playlist/line_templates.h"
#include "playlist/player_profile.h"
#include "playlist/playlist_encoding.h"
#include "playlist/test_writer_run.h"
#include "run/run.h"
#include "text/test_code_page.h"

namespace {

// One name with two characters beyond ASCII goes through three encodings: the code page spells
// each in one byte, UTF-16 in two, UTF-8 in two and three.
TEST(PlaylistWriterTest, WritesTheEncodingsWithTheirByteOrderMarks) {
  struct Case {
    PlaylistEncoding encoding;
    std::string content;
  };
  // The UTF-16 text contains zero bytes, so its length has to be given: 2 bytes of mark and 10
  // code units of 2 bytes make 22.
  const Case cases[] = {
      {PlaylistEncoding::Ansi, "#\r\nC:\\\xE9\x80\r\n"},
      {PlaylistEncoding::Utf16, std::string("\xFF\xFE#\0\r\0\n\0C\0:\0\\\0\xE9\0\xAC\x20\r\0\n\0", 22)},
      {PlaylistEncoding::Utf8Mark, "\xEF\xBB\xBF#\r\nC:\\\xC3\xA9\xE2\x82\xAC\r\n"},
  };
  for (const Case& c : cases) {
    WriterRun t;
    t.run.profile.encoding = c.encoding;
    t.run.profile.firstLine = "#";
    t.run.fileSet = {cp1252("C:\\\xE9\x80")};
    EXPECT_EQ(t.write(), c.content) << static_cast<int>(c.encoding);
  }
}

// The blank line of the old text counts as an entry and stays ahead of the new file: 2 bytes of
// mark, 4 for the bare line break and 6 for the new line make 12.
TEST(PlaylistWriterTest, AnEmptyRetainedEntryIsAnEmptyLineInEveryEncoding) {
  WriterRun t;
  t.addTo("\r\n");
  t.run.profile.encoding = PlaylistEncoding::Utf16;
  t.run.fileSet = {"a"};
  EXPECT_EQ(t.write(), std::string("\xFF\xFE\r\0\n\0a\0\r\0\n\0", 12));
}

// The old file is there so that its entry would show up in the result if this mode read it back.
TEST(PlaylistWriterTest, ANewPlaylistIgnoresTheOldOne) {
  WriterRun t;
  t.sim.addFile(kPlaylistPath, "C:\\old.mp3\r\n");
  t.run.profile.writingMode = WritingMode::New;
  EXPECT_EQ(t.write(), "C:\\a.mp3\r\nC:\\b.mp3\r\n");
}

// The match covers characters 1 to 6, up to the equals sign, while the left cut makes the entry
// start at 7. That leaves a length of 0, hence message 9, and writePlaylist returns false before
// it reaches the write.
TEST(PlaylistWriterTest, AFailedReadBackWritesNothing) {
  WriterRun t;
  t.addTo("File1=C:\\old.mp3\r\n");
  t.run.profile.retrieveRegexp = "^File[0-9]+=";
  t.run.profile.retrieveRegexLeft = "=";
  EXPECT_FALSE(writePlaylist(t.run));
  for (const SimEvent& e : t.sim.events) EXPECT_NE(e.kind, SimEvent::Kind::Write);
  ASSERT_FALSE(t.sim.events.empty());
  EXPECT_EQ(t.sim.events[0].text, "M9 File1=C:\\old.mp3");
  EXPECT_EQ(t.sim.fileContent(kPlaylistPath), "File1=C:\\old.mp3\r\n");
}

// The refused write does not end the run: it is recorded as a shortfall, told in a message box,
// and the player is started after that.
TEST(PlaylistWriterTest, AWholeRunTellsAFailedWriteThenStartsThePlayer) {
  SimPlatform sim;
  sim.processCommandLine = "\"C:\\Vantorel\\Vantorel.exe\" Tune:C:\\Temp\\sel.txt";
  sim.addFile("C:\\Vantorel\\Default.LNG", "63=Not written: [^PLAYLIST^] [^CHOSENPLAYER^]\r\n");
  sim.addFile("C:\\Vantorel\\VNTRL_Look.INI", "");
  sim.addFile("C:\\Vantorel\\VNTRL.INI",
              "[Tune]\r\nPLAYER=C:\\W\\w.exe\r\nEXTENSION=m3u\r\nCODELINE=$FULLFILENAME_\r\n");
  sim.addFile("C:\\W\\w.exe");
  sim.addFile("C:\\Temp\\sel.txt", "C:\\a.mp3\r\n");
  sim.addFile(kPlaylistPath, "C:\\old.mp3\r\n");
  sim.setDenyWrite("C:\\Vantorel");
  EXPECT_EQ(runVantorel(sim), 0);
  ASSERT_EQ(sim.events.size(), 4u);
  EXPECT_EQ(sim.events[0].kind, SimEvent::Kind::ClearAttributes);
  EXPECT_EQ(sim.events[1].kind, SimEvent::Kind::Write);
  EXPECT_FALSE(sim.events[1].ok);
  EXPECT_EQ(sim.events[2].kind, SimEvent::Kind::MessageBox);
  EXPECT_EQ(sim.events[2].text, "Not written: C:\\Vantorel\\VNTRLlaylist.m3u TUNE");
  EXPECT_EQ(sim.events[2].style, kStyleExclamation);
  EXPECT_EQ(sim.events[3].kind, SimEvent::Kind::Start);
  // The player still gets the playlist's path, where it finds the old entries.
  EXPECT_EQ(sim.events[3].commandLine, "\"C:\\W\\w.exe\" \"C:\\Vantorel\\VNTRLlaylist.m3u\"");
  EXPECT_TRUE(sim.events[3].ok);
  EXPECT_EQ(sim.fileContent(kPlaylistPath), "C:\\old.mp3\r\n");
}

// The read fails although the file exists, so writePlaylist returns early but with true: false
// would mean that the run has ended.
TEST(PlaylistWriterTest, AnOldPlaylistThatCannotBeReadIsLeftAsItIs) {
  WriterRun t;
  t.addTo("C:\\old.mp3\r\n");
  t.sim.setUnreadable(kPlaylistPath);
  EXPECT_TRUE(writePlaylist(t.run));
  EXPECT_TRUE(t.sim.events.empty());  // nothing written over it
  EXPECT_EQ(t.sim.fileContent(kPlaylistPath), "C:\\old.mp3\r\n");
  // A playlist that does not exist yet is simply written.
  WriterRun fresh;
  // Neither the read nor the existence check finds a file here, so the old text counts as empty
  // and gives no entries.
  fresh.run.profile.writingMode = WritingMode::Add;
  EXPECT_EQ(fresh.write(), "C:\\a.mp3\r\nC:\\b.mp3\r\n");
}

TEST(PlaylistWriterTest, ThePiecesMakeTheBytesOfTheWholeText) {
  // Enough entries for several pieces, with characters of one to four bytes.
  std::vector<std::string> files;
  for (int i = 0; i < 4000; ++i)
    files.push_back("C:\\Music\\Caf\xC3\xA9 " + std::to_string(i) +
                    " \xE2\x82\xAC\xF0\x9F\x8E\xB5.mp3");
  // These point into files, which must be complete by now: a later push_back could move the
  // strings.
  std::vector<const std::string*> entries;
  for (const std::string& file : files) entries.push_back(&file);
  PlayerProfile profile;
  profile.firstLine = "#EXTM3U";
  profile.codeLine = "#EXTINF:-1,$FILENAME_$CRLF_$FULLFILENAME_";
  profile.endLine = "#END $NUMBEROFFILES_";
  std::string text = "#EXTM3U\r\n";
  for (size_t i = 0; i < files.size(); ++i)
    text += codeLineText(profile.codeLine, files[i], i + 1, files.size()) + "\r\n";
  text += "#END 4000\r\n";
  // An entry makes at most 68 bytes, about 270,000 in all, and a piece is handed on once it
  // reaches 65,536. A much shorter text would leave the joins between pieces untested.
  ASSERT_GT(text.size(), 3u << 16);
  for (PlaylistEncoding encoding : {PlaylistEncoding::Ansi, PlaylistEncoding::Utf16,
                                    PlaylistEncoding::Utf8Mark, PlaylistEncoding::Utf8}) {
    SimPlatform sim;
    profile.encoding = encoding;
    const int mode = static_cast<int>(encoding);
    std::vector<std::string> pieces;
    writePlaylistContent(
        sim, profile, entries.size(),
        [&](size_t i, std::string&) { return EntryText{*entries[i]}; }, '\\',
        [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string whole;
    for (const std::string& piece : pieces) whole += piece;
    // Encoding piece by piece equals encoding in one go only while no piece ends inside a
    // character.
    EXPECT_EQ(whole, encodePlaylist(sim, encoding, text)) << mode;
    EXPECT_EQ(playlistContent(sim, profile, entries), whole) << mode;
    // The mark by itself, then pieces of whole lines.
    const std::string_view mark = playlistByteOrderMark(encoding);
    ASSERT_GE(pieces.size(), 4u) << mode;
    if (!mark.empty()) {
      EXPECT_EQ(pieces.front(), mark) << mode;
    }
    const std::string lineEnd =
        encoding == PlaylistEncoding::Utf16 ? std::string("\r\0\n\0", 4) : "\r\n";
    // The mark, where there is one, is piece 0 and has no line end, so the check starts behind it.
    for (size_t i = mark.empty() ? 0 : 1; i < pieces.size(); ++i)
      EXPECT_EQ(pieces[i].substr(pieces[i].size() - lineEnd.size()), lineEnd) << mode << " " << i;
  }
}

TEST(PlaylistWriterTest, NamesNoLineCanHoldAreMendedAndCounted) {
  // Linux names: one with a line break, one whose bytes are no UTF-8.
  const std::string broken = "/m/a\nb.mp3";
  const std::string latin1 = "/m/caf\xE9.mp3";
  struct Case {
    PlaylistEncoding encoding;
    std::string codeLine;
    std::string content;  // as the platform gets it, before any encoding
    size_t unwritable;
  };
  // The second code line has no $FULLFILENAME_, so writesPaths is false and fitEntry leaves the
  // broken name uncounted. In UTF-8 only the line break matters, which gives 1; in UTF-16 the lone
  // byte E9 rules out the second name as well, which gives 2.
  const Case cases[] = {
      // UTF-8 holds any bytes; the line break would split the line.
      {PlaylistEncoding::Utf8, "$FULLFILENAME_", "/m/a?b.mp3\r\n/m/caf\xE9.mp3\r\n", 1},
      // File URIs hold both; a title is mended without telling, since the
      // player gets the file by its URI.
      {PlaylistEncoding::Utf8, "#$FILENAME_$CRLF_$FILEURI_",
       "#a?b.mp3\r\nfile:///m/a%0Ab.mp3\r\n#caf\xE9.mp3\r\nfile:///m/caf%E9.mp3\r\n", 0},
      // UTF-16 has no characters for the bytes.
      {PlaylistEncoding::Utf16, "$FULLFILENAME_", "", 2},
  };
  for (const Case& c : cases) {
    WriterRun t;
    t.run.host.separator = '/';
    t.run.profile.encoding = c.encoding;
    t.run.profile.codeLine = c.codeLine;
    t.run.fileSet = {broken, latin1};
    const std::string written = t.write();
    // An empty content means that the case checks the counts alone.
    if (!c.content.empty()) {
      EXPECT_EQ(written, c.content) << c.codeLine;
    }
    EXPECT_EQ(t.run.shortfalls.unwritableEntries, c.unwritable) << c.codeLine;
    if (c.unwritable > 0) {
      EXPECT_EQ(t.run.shortfalls.firstUnwritableEntry, broken) << c.codeLine;
    }
    // Only the ANSI branch of fitEntry counts untrue entries, and no case here is ANSI.
    EXPECT_EQ(t.run.shortfalls.untrueEntries, 0u) << c.codeLine;
  }
}

}  // namespace

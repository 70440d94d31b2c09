#include "playlist/playlist_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "playlist/player_profile.h"
#include "playlist/playlist_encoding.h"
#include "run/run.h"
#include "run/run_state.h"
#include "text/test_code_page.h"

namespace {

using Files = std::vector<std::string>;

const char* kPath = "C:\\Vantorel\\VNTRLlaylist.m3u";

struct WriterRun {
  SimPlatform sim;
  RunState run{sim};

  WriterRun() {
    run.folders.program = "C:\\Vantorel\\";
    run.runMode = "PLAYER";
    run.profile.playlistExtension = "m3u";
    run.profile.codeLine = "$FULLFILENAME_";
    run.fileSet = {"C:\\a.mp3", "C:\\b.mp3"};
    run.messages.texts[8] = "M9 [^READER^]";
  }

  // Writes the playlist and returns what was written in the one write.
  std::string write() {
    EXPECT_TRUE(writePlaylist(run));
    std::vector<const SimEvent*> writes;
    for (const SimEvent& e : sim.events)
      if (e.kind == SimEvent::Kind::Write) writes.push_back(&e);
    EXPECT_EQ(writes.size(), 1u);
    if (writes.empty()) return "<nothing written>";
    EXPECT_EQ(writes[0]->path, kPath);
    return writes[0]->bytes;
  }
};

struct TemplateCase {
  std::string name;
  std::string firstLine, codeLine, endLine;
  Files fileSet;
  std::string content;
};

TEST(PlaylistWriterTest, FillsTheLineTemplates) {
  const TemplateCase cases[] = {
      {"plain list", "#EXTM3U", "$FULLFILENAME_", "", {"C:\\a.mp3", "C:\\b.mp3"},
       "#EXTM3U\r\nC:\\a.mp3\r\nC:\\b.mp3\r\n"},
      {"numbered", "[playlist]$CRLF_NumberOfEntries=$NUMBEROFFILES_", "File$COUNTER_=$FULLFILENAME_",
       "Version=2", {"C:\\a.mp3", "C:\\b.mp3"},
       "[playlist]\r\nNumberOfEntries=2\r\nFile1=C:\\a.mp3\r\nFile2=C:\\b.mp3\r\nVersion=2\r\n"},
      {"code line variables stay literal in the outer lines",
       "$COUNTER_ $FULLFILENAME_ $FILENAME_ $PLAYLIST_ %WINDOWS%$TAB_$NUMBEROFFILES_", "x", "$COUNTER_",
       {"C:\\a.mp3"}, "$COUNTER_ $FULLFILENAME_ $FILENAME_ $PLAYLIST_ %WINDOWS%\t1\r\nx\r\n$COUNTER_\r\n"},
      {"file name part", "", "$FILENAME_|$FULLFILENAME_|$PLAYLIST_",
       "", {"C:\\dir\\a.mp3", "b.mp3", "C:\\dir\\", "C:/x/c.mp3"},
       "a.mp3|C:\\dir\\a.mp3|$PLAYLIST_\r\nb.mp3|b.mp3|$PLAYLIST_\r\n|C:\\dir\\|$PLAYLIST_\r\n"
       "C:/x/c.mp3|C:/x/c.mp3|$PLAYLIST_\r\n"},
      {"variables inside an entry are replaced too", "", "$FILENAME_ $FULLFILENAME_", "",
       {"C:\\x$TAB_y$COUNTER_.mp3"}, "x\ty1.mp3 C:\\x\ty1.mp3\r\n"},
      {"an inserted value is not searched again for its own variable", "", "$FULLFILENAME_", "",
       {"C:\\$FULLFILENAME_.mp3"}, "C:\\$FULLFILENAME_.mp3\r\n"},
      {"variables that the full path brings in are replaced by the later ones", "",
       "$FULLFILENAME_", "", {"C:\\d\\$FILENAME_$NUMBEROFFILES_"},
       "C:\\d\\$FILENAME_11\r\n"},
      {"CRLF splits a code line", "", "#EXTINF:$COUNTER_,$FILENAME_$CRLF_$FULLFILENAME_", "",
       {"C:\\a.mp3"}, "#EXTINF:1,a.mp3\r\nC:\\a.mp3\r\n"},
      {"a first line of CRLF alone writes two empty lines", "$CRLF_", "$FULLFILENAME_", "",
       {"C:\\a.mp3"}, "\r\n\r\nC:\\a.mp3\r\n"},
      {"variables are case-sensitive", "$numberoffiles_", "$fullfilename_ $COUNTER", "",
       {"C:\\a.mp3"}, "$numberoffiles_\r\n$fullfilename_ $COUNTER\r\n"},
  };
  for (const TemplateCase& c : cases) {
    WriterRun t;
    t.run.profile.firstLine = c.firstLine;
    t.run.profile.codeLine = c.codeLine;
    t.run.profile.endLine = c.endLine;
    t.run.fileSet = c.fileSet;
    EXPECT_EQ(t.write(), c.content) << c.name;
  }
}

TEST(PlaylistWriterTest, WritesTheEncodingsWithTheirByteOrderMarks) {
  struct Case {
    int unicodeMode;
    std::string content;
  };
  const Case cases[] = {
      {0, "#\r\nC:\\\xE9\x80\r\n"},
      {1, std::string("\xFF\xFE#\0\r\0\n\0C\0:\0\\\0\xE9\0\xAC\x20\r\0\n\0", 22)},
      {2, "\xEF\xBB\xBF#\r\nC:\\\xC3\xA9\xE2\x82\xAC\r\n"},
  };
  for (const Case& c : cases) {
    WriterRun t;
    t.run.profile.unicodeMode = c.unicodeMode;
    t.run.profile.firstLine = "#";
    t.run.fileSet = {cp1252("C:\\\xE9\x80")};
    EXPECT_EQ(t.write(), c.content) << c.unicodeMode;
  }
}

TEST(PlaylistWriterTest, AnEmptyRetainedEntryIsAnEmptyLineInEveryEncoding) {
  WriterRun t;
  t.sim.addFile(kPath, "\r\n");
  t.run.profile.writingMode = 1;
  t.run.profile.unicodeMode = 1;
  t.run.fileSet = {"a"};
  EXPECT_EQ(t.write(), std::string("\xFF\xFE\r\0\n\0a\0\r\0\n\0", 12));
}

struct MergeCase {
  std::string name;
  int appendPosition;
  std::string oldFile;
  std::string content;
};

TEST(PlaylistWriterTest, AddsTheNewFilesBeforeOrAfterTheRetainedEntries) {
  const MergeCase cases[] = {
      {"after", 0, "C:\\old1.mp3\r\nC:\\old2.mp3",
       "N=5\r\n1/5 C:\\old1.mp3\r\n2/5 C:\\old2.mp3\r\n3/5 C:\\a.mp3\r\n4/5 C:\\b.mp3\r\n"
       "5/5 C:\\c.mp3\r\nend 5\r\n"},
      {"before", 1, "C:\\old1.mp3\r\nC:\\old2.mp3\r\n",
       "N=5\r\n1/5 C:\\a.mp3\r\n2/5 C:\\b.mp3\r\n3/5 C:\\c.mp3\r\n4/5 C:\\old1.mp3\r\n"
       "5/5 C:\\old2.mp3\r\nend 5\r\n"},
      {"nothing retained", 0, "N=9\r\nend 9\r\n",
       "N=3\r\n1/3 C:\\a.mp3\r\n2/3 C:\\b.mp3\r\n3/3 C:\\c.mp3\r\nend 3\r\n"},
  };
  for (const MergeCase& c : cases) {
    WriterRun t;
    t.sim.addFile(kPath, c.oldFile);
    t.run.profile.writingMode = 1;
    t.run.profile.appendPosition = c.appendPosition;
    t.run.profile.firstLine = "N=$NUMBEROFFILES_";
    t.run.profile.codeLine = "$COUNTER_/$NUMBEROFFILES_ $FULLFILENAME_";
    t.run.profile.endLine = "end $NUMBEROFFILES_";
    t.run.profile.retrieveRegexp = "^[a-z]:.+";
    t.run.fileSet = {"C:\\a.mp3", "C:\\b.mp3", "C:\\c.mp3"};
    EXPECT_EQ(t.write(), c.content) << c.name;
  }
}

TEST(PlaylistWriterTest, ANewPlaylistIgnoresTheOldOne) {
  WriterRun t;
  t.sim.addFile(kPath, "C:\\old.mp3\r\n");
  t.run.profile.writingMode = 0;
  EXPECT_EQ(t.write(), "C:\\a.mp3\r\nC:\\b.mp3\r\n");
}

TEST(PlaylistWriterTest, AFailedReadBackWritesNothing) {
  WriterRun t;
  t.sim.addFile(kPath, "File1=C:\\old.mp3\r\n");
  t.run.profile.writingMode = 1;
  t.run.profile.retrieveRegexp = "^File[0-9]+=";
  t.run.profile.retrieveRegexLeft = "=";
  EXPECT_FALSE(writePlaylist(t.run));
  for (const SimEvent& e : t.sim.events) EXPECT_NE(e.kind, SimEvent::Kind::Write);
  ASSERT_FALSE(t.sim.events.empty());
  EXPECT_EQ(t.sim.events[0].text, "M9 File1=C:\\old.mp3");
  EXPECT_EQ(t.sim.fileContent(kPath), "File1=C:\\old.mp3\r\n");
}

TEST(PlaylistWriterTest, AWholeRunTellsAFailedWriteThenStartsThePlayer) {
  SimPlatform sim;
  sim.processCommandLine = "\"C:\\Vantorel\\Vantorel.exe\" Tune:C:\\Temp\\sel.txt";
  sim.addFile("C:\\Vantorel\\Default.LNG", "63=Not written: [^PLAYLIST^] [^CHOSENPLAYER^]\r\n");
  sim.addFile("C:\\Vantorel\\VNTRL_Look.INI", "");
  sim.addFile("C:\\Vantorel\\VNTRL.INI",
              "[Tune]\r\nPLAYER=C:\\W\\w.exe\r\nEXTENSION=m3u\r\nCODELINE=$FULLFILENAME_\r\n");
  sim.addFile("C:\\W\\w.exe");
  sim.addFile("C:\\Temp\\sel.txt", "C:\\a.mp3\r\n");
  sim.addFile(kPath, "C:\\old.mp3\r\n");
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
  EXPECT_EQ(sim.events[3].commandLine, "\"C:\\W\\w.exe\" \"C:\\Vantorel\\VNTRLlaylist.m3u\"");
  EXPECT_TRUE(sim.events[3].ok);
  EXPECT_EQ(sim.fileContent(kPath), "C:\\old.mp3\r\n");
}

TEST(PlaylistWriterTest, ShuffleKeepsEveryEntryAndFollowsTheClock) {
  Files files;
  for (int i = 1; i <= 40; ++i) files.push_back("C:\\" + std::to_string(i) + ".mp3");
  auto shuffled = [&](uint32_t clock, int shuffle, const Files& fileSet) {
    WriterRun t;
    t.sim.clock = clock;
    t.run.options.shuffle = shuffle;
    t.run.fileSet = fileSet;
    return t.write();
  };
  std::string ordered;
  for (const std::string& f : files) ordered += f + "\r\n";

  EXPECT_EQ(shuffled(7, 0, files), ordered);
  EXPECT_EQ(shuffled(7, 1, {"C:\\only.mp3"}), "C:\\only.mp3\r\n");
  std::string first = shuffled(7, 1, files);
  EXPECT_NE(first, ordered);
  EXPECT_EQ(shuffled(7, 1, files), first);  // the same clock, the same order
  EXPECT_NE(shuffled(8, 1, files), first);
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < first.size();) {
    size_t end = first.find("\r\n", pos);
    lines.push_back(first.substr(pos, end - pos));
    pos = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  Files sorted = files;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(lines, sorted);
}

TEST(PlaylistWriterTest, ShuffleExchangesEveryPositionWithOneOfTheWholeList) {
  // Exchanging position i with a position drawn from all T (not only the
  // ones not yet visited) makes some orders likelier than others: of the 27
  // equally likely draws for three entries, 5 give each of the orders 132,
  // 213 and 231 and 4 give each of the others.
  std::map<std::string, int> counts;
  const int kRuns = 270000;
  const std::string a = "1", b = "2", c = "3";
  for (int seed = 0; seed < kRuns; ++seed) {
    std::vector<const std::string*> entries{&a, &b, &c};
    ShuffleRandom random = seedShuffle(static_cast<uint32_t>(seed));
    shuffleEntries(entries, random);
    ++counts[*entries[0] + *entries[1] + *entries[2]];
  }
  ASSERT_EQ(counts.size(), 6u);
  for (const auto& [order, count] : counts) {
    double expected = (order == "132" || order == "213" || order == "231") ? 5.0 : 4.0;
    EXPECT_NEAR(count / (kRuns / 27.0), expected, 0.1) << order;
  }
}

TEST(PlaylistWriterTest, DrawsAreUniform) {
  ShuffleRandom random = seedShuffle(12345);
  std::vector<int> counts(7, 0);
  const int kDraws = 70000;
  for (int i = 0; i < kDraws; ++i) ++counts.at(drawPosition(random, 7));
  for (int count : counts) EXPECT_NEAR(count, kDraws / 7, 400);
  EXPECT_EQ(drawPosition(random, 1), 0u);
}

}  // namespace

TEST(PlaylistWriterTest, Utf8WithoutMarkAndXmlSafeVariables) {
  WriterRun t;
  t.run.profile.unicodeMode = 3;
  t.run.profile.escapeMode = 1;
  t.run.profile.codeLine = "<location>$FILEURI_</location><title>$FILENAME_</title>$FULLFILENAME_";
  t.run.fileSet = {"C:\\R&B\\\xD0\x96 <1>.mp3"};
  EXPECT_EQ(t.write(),
            "<location>file:///C:/R%26B/%D0%96%20%3C1%3E.mp3</location>"
            "<title>\xD0\x96 &lt;1&gt;.mp3</title>C:\\R&amp;B\\\xD0\x96 &lt;1&gt;.mp3\r\n");
}

TEST(PlaylistWriterTest, AddingUndoesTheEscapesAndTheUris) {
  WriterRun t;
  t.run.profile.unicodeMode = 3;
  t.run.profile.escapeMode = 1;
  t.run.profile.writingMode = 1;
  t.run.profile.codeLine = "$FILEURI_|$FULLFILENAME_";
  t.run.profile.retrieveRegexp = "^file:.*\\|";
  t.run.profile.retrieveRegexRight = "\\|";
  t.run.fileSet = {"C:\\new.mp3"};
  t.sim.addFile(kPath, "file:///C:/a%20%26%20b/%D0%96.mp3|C:\\a &amp; b\\\xD0\x96.mp3\r\n");
  EXPECT_EQ(t.write(),
            "file:///C:/a%20%26%20b/%D0%96.mp3|C:\\a &amp; b\\\xD0\x96.mp3\r\n"
            "file:///C:/new.mp3|C:\\new.mp3\r\n");
}

TEST(PlaylistWriterTest, AnOldPlaylistThatCannotBeReadIsLeftAsItIs) {
  WriterRun t;
  t.run.profile.writingMode = 1;
  t.sim.addFile(kPath, "C:\\old.mp3\r\n");
  t.sim.setUnreadable(kPath);
  EXPECT_TRUE(writePlaylist(t.run));
  EXPECT_TRUE(t.sim.events.empty());  // nothing written over it
  EXPECT_EQ(t.sim.fileContent(kPath), "C:\\old.mp3\r\n");
  // A playlist that does not exist yet is simply written.
  WriterRun fresh;
  fresh.run.profile.writingMode = 1;
  EXPECT_EQ(fresh.write(), "C:\\a.mp3\r\nC:\\b.mp3\r\n");
}

TEST(PlaylistWriterTest, ThePiecesMakeTheBytesOfTheWholeText) {
  // Enough entries for several pieces, with characters of one to four bytes.
  std::vector<std::string> files;
  for (int i = 0; i < 4000; ++i)
    files.push_back("C:\\Music\\Caf\xC3\xA9 " + std::to_string(i) +
                    " \xE2\x82\xAC\xF0\x9F\x8E\xB5.mp3");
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
  ASSERT_GT(text.size(), 3u << 16);
  for (int mode : {kPlaylistAnsi, kPlaylistUtf16, kPlaylistUtf8Mark, kPlaylistUtf8}) {
    SimPlatform sim;
    profile.unicodeMode = mode;
    std::vector<std::string> pieces;
    writePlaylistContent(
        sim, profile, entries.size(),
        [&](size_t i, std::string&) { return EntryText{*entries[i]}; }, '\\',
        [&](std::string_view piece) { pieces.emplace_back(piece); });
    std::string whole;
    for (const std::string& piece : pieces) whole += piece;
    EXPECT_EQ(whole, encodePlaylist(sim, mode, text)) << mode;
    EXPECT_EQ(playlistContent(sim, profile, entries), whole) << mode;
    // The mark by itself, then pieces of whole lines.
    const std::string_view mark = playlistByteOrderMark(mode);
    ASSERT_GE(pieces.size(), 4u) << mode;
    if (!mark.empty()) {
      EXPECT_EQ(pieces.front(), mark) << mode;
    }
    const std::string lineEnd = mode == kPlaylistUtf16 ? std::string("\r\0\n\0", 4) : "\r\n";
    for (size_t i = mark.empty() ? 0 : 1; i < pieces.size(); ++i)
      EXPECT_EQ(pieces[i].substr(pieces[i].size() - lineEnd.size()), lineEnd) << mode << " " << i;
  }
}

TEST(PlaylistWriterTest, LinesComeOutAsTheReplacementsOneAfterTheOtherMakeThem) {
  // Templates with every variable, with "$" that begins none, and with names
  // cut by others; entries whose text holds names of variables, or ends
  // or begins with part of one.
  const std::string templates[] = {
      "$FULLFILENAME_",
      "#EXTINF:-1,$FILENAME_$CRLF_$FULLFILENAME_",
      "File$COUNTER_=$FULLFILENAME_$CRLF_Title$COUNTER_=$FILENAME_",
      "<location>$FILEURI_</location>$TAB_<n>$NUMBEROFFILES_</n>",
      "$$FULLFILENAME_",
      "$FULL$FULLFILENAME_FILENAME_",
      "$FILE$FULLFILENAME_",
      "$FULLFILENAME_COUNTER_",
      "costs 5$",
      "$counter_ $COUNTER",
      "",
      "$CRLF_$TAB_$TAB_$CRLF_",
  };
  const std::vector<std::string> files = {
      "C:\\a.mp3",           "C:\\R&B\\$COUNTER_ <1>.mp3", "NAME_x",
      "C:\\$",               "$FULLFILENAME_",               "C:\\d\\x$TAB_y.mp3",
      "COUNTER_",              "\xD0\x96 \xE2\x82\xAC.mp3",      "",
      "C:\\e\\$CRLF_$FILEURI_$NUMBEROFFILES_.mp3",
  };
  std::vector<const std::string*> entries;
  for (const std::string& file : files) entries.push_back(&file);
  for (const std::string& lineTemplate : templates) {
    for (int escapeMode : {0, 1}) {
      SimPlatform sim;
      PlayerProfile profile;
      profile.unicodeMode = kPlaylistUtf8;
      profile.escapeMode = escapeMode;
      profile.codeLine = lineTemplate;
      std::string want;
      for (size_t i = 0; i < files.size(); ++i)
        want += codeLineText(lineTemplate, files[i], i + 1, files.size(),
                             CodeLineStyle{escapeMode == 1, '\\'}) +
                "\r\n";
      EXPECT_EQ(playlistContent(sim, profile, entries), want) << lineTemplate << escapeMode;
    }
  }
}

TEST(PlaylistWriterTest, AnOldEntryThatNamesNoFileHereKeepsItsTextByteForByte) {
  // Each old entry with what adding writes for it: file URIs in every form
  // become the path again (and its URI is written anew); anything that
  // reads as no path of this machine comes out as it stood.
  struct Case {
    std::string old;
    std::string written;
  };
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
    m3u.run.profile.unicodeMode = 3;
    m3u.run.profile.writingMode = 1;
    m3u.run.profile.codeLine = "$FILEURI_";
    m3u.run.profile.retrieveRegexp = "^[^#].*";
    m3u.run.fileSet = {"C:\\new.mp3"};
    m3u.sim.addFile(kPath, "#EXTM3U\r\n" + c.old + "\r\n");
    EXPECT_EQ(m3u.write(), c.written + "\r\nfile:///C:/new.mp3\r\n") << c.old;

    // XSPF: the location escaped for XML, a title from the entry's name.
    WriterRun xspf;
    xspf.run.profile.unicodeMode = 3;
    xspf.run.profile.writingMode = 1;
    xspf.run.profile.escapeMode = 1;
    xspf.run.profile.codeLine = "<location>$FILEURI_</location><title>$FILENAME_</title>";
    xspf.run.profile.retrieveRegexp = "<location>.*</location>";
    xspf.run.profile.retrieveRegexLeft = "<location>";
    xspf.run.profile.retrieveRegexRight = "</location>";
    xspf.run.fileSet = {};
    xspf.sim.addFile(kPath, "<location>" + c.old + "</location><title>x</title>\r\n");
    const std::string location = xspf.write();
    EXPECT_EQ(location.substr(0, 10 + c.written.size()), "<location>" + c.written) << c.old;
  }
}

TEST(PlaylistWriterTest, RetainedEntriesArePathsOrTheirOwnText) {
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
  EXPECT_TRUE(retainedEntry("C:\\a.mp3", false, false, '/').verbatim);

  // A verbatim entry's name part for $FILENAME_ ends at "/" or the separator.
  CodeLineStyle style{true, '\\', true};
  EXPECT_EQ(codeLineText("$FULLFILENAME_|$FILENAME_|$FILEURI_", "http://x/a%20b.mp3?q=1&amp;r", 1,
                         1, style),
            "http://x/a%20b.mp3?q=1&amp;r|a%20b.mp3?q=1&amp;r|http://x/a%20b.mp3?q=1&amp;r");
}

TEST(PlaylistWriterTest, NamesNoLineCanHoldAreMendedAndCounted) {
  // Linux names: one with a line break, one whose bytes are no UTF-8.
  const std::string broken = "/m/a\nb.mp3";
  const std::string latin1 = "/m/caf\xE9.mp3";
  struct Case {
    int unicodeMode;
    std::string codeLine;
    std::string content;  // as the platform gets it, before any encoding
    size_t unwritable;
  };
  const Case cases[] = {
      // UTF-8 holds any bytes; the line break would split the line.
      {kPlaylistUtf8, "$FULLFILENAME_", "/m/a?b.mp3\r\n/m/caf\xE9.mp3\r\n", 1},
      // File URIs hold both.
      {kPlaylistUtf8, "$FILEURI_", "file:///m/a%0Ab.mp3\r\nfile:///m/caf%E9.mp3\r\n", 0},
      // UTF-16 has no characters for the bytes.
      {kPlaylistUtf16, "$FILENAME_", "", 2},
  };
  for (const Case& c : cases) {
    WriterRun t;
    t.run.host.separator = '/';
    t.run.profile.unicodeMode = c.unicodeMode;
    t.run.profile.codeLine = c.codeLine;
    t.run.fileSet = {broken, latin1};
    const std::string written = t.write();
    if (!c.content.empty()) EXPECT_EQ(written, c.content) << c.codeLine;
    EXPECT_EQ(t.run.shortfalls.unwritableEntries, c.unwritable) << c.codeLine;
    if (c.unwritable > 0) EXPECT_EQ(t.run.shortfalls.firstUnwritableEntry, broken) << c.codeLine;
    EXPECT_EQ(t.run.shortfalls.untrueEntries, 0u) << c.codeLine;
  }
}

// Writing the playlist while listing against gathering the files first: on
// the same machine both must leave the same trail of events (the same bytes
// written, the same attributes cleared) and the same shortfalls.
#include "run/write_while_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/writing_mode_question.h"
#include "platform/platform-sim.h"
#include "playlist/playlist_writer.h"
#include "run/run_state.h"
#include "selection/selected_files.h"

namespace {

const char* const kPlaylist = "C:\\Vantorel\\VNTRLlaylist.m3u";
const std::vector<std::string> kSelected = {"C:\\one.mp3", "C:\\Music\\", "C:\\Other"};

struct Machine {
  SimPlatform sim;
  RunState run{sim};

  explicit Machine(const PlayerProfile& profile) {
    sim.addFile("C:\\one.mp3");
    sim.addFile("C:\\Music\\a & b.mp3");
    sim.addFile("C:\\Music\\notes.txt");
    sim.addFile("C:\\Music\\Deep\\x$FILENAME_.mp3");
    sim.addFile("C:\\Music\\\xCF\x89.mp3");  // a Greek name, with a short name
    sim.setShortName("C:\\Music\\\xCF\x89.mp3", "8F3A~1.MP3");
    sim.setShortName("C:\\Music", "MUSIC");
    sim.addFile("C:\\Music\\\xCF\x88.mp3");  // and one without
    sim.addFile("C:\\Other\\z.mp3");
    sim.setListingFailsAfter("C:\\Other", 0);
    run.host = sim.conventions();
    run.codePage = codePageFromDecoder([this](std::string_view b) { return sim.ansiToUtf8(b); });
    run.folders.program = "C:\\Vantorel\\";
    run.runMode = "PLAYER";
    run.messages.texts[21] = "None for [^CHOSENPLAYER^] in [^INI_FILTER^]";
    run.profile = profile;
    run.profile.playlistExtension = "m3u";
  }

  // The files gathered first, then the writing mode settled and the
  // playlist written.
  bool gatherThenWrite() {
    const std::string& filter = run.profile.filter;
    return buildFileSet(run, kSelected, filter, filter.empty()) && settleWritingMode(run) &&
           writePlaylist(run);
  }

  ListingWrite writeWhileListing() {
    EXPECT_TRUE(canWriteWhileListing(run, kSelected));
    const std::string& filter = run.profile.filter;
    return ::writeWhileListing(run, kSelected, filter, filter.empty());
  }
};

PlayerProfile profile(std::string first, std::string code, std::string end,
                      PlaylistEncoding encoding = PlaylistEncoding::Ansi,
                      EscapeMode escape = EscapeMode::None) {
  PlayerProfile p;
  p.filter = "MP3;";
  p.firstLine = std::move(first);
  p.codeLine = std::move(code);
  p.endLine = std::move(end);
  p.encoding = encoding;
  p.escapeMode = escape;
  return p;
}

void expectSameTrail(const SimPlatform& a, const SimPlatform& b, const std::string& what) {
  ASSERT_EQ(a.events.size(), b.events.size()) << what;
  for (size_t i = 0; i < a.events.size(); ++i) {
    EXPECT_EQ(a.events[i].kind, b.events[i].kind) << what << ", event " << i;
    EXPECT_EQ(a.events[i].path, b.events[i].path) << what << ", event " << i;
    EXPECT_EQ(a.events[i].bytes, b.events[i].bytes) << what << ", event " << i;
    EXPECT_EQ(a.events[i].text, b.events[i].text) << what << ", event " << i;
  }
}

void expectSameShortfalls(const RunShortfalls& a, const RunShortfalls& b, const std::string& what) {
  EXPECT_EQ(a.incompleteFolders, b.incompleteFolders) << what;
  EXPECT_EQ(a.firstIncompleteFolder, b.firstIncompleteFolder) << what;
  EXPECT_EQ(a.playlistNotWritten, b.playlistNotWritten) << what;
  EXPECT_EQ(a.untrueEntries, b.untrueEntries) << what;
  EXPECT_EQ(a.firstUntrueEntry, b.firstUntrueEntry) << what;
  EXPECT_EQ(a.unwritableEntries, b.unwritableEntries) << what;
  EXPECT_EQ(a.firstUnwritableEntry, b.firstUnwritableEntry) << what;
}

}  // namespace

TEST(WriteWhileListing, WritesWhatGatheringFirstWrites) {
  struct Case {
    const char* name;
    PlayerProfile profile;
    const char* old = nullptr;  // an old playlist, read-only
    bool diskFull = false;
  } cases[] = {
      {"paths, ANSI", profile("", "$FULLFILENAME_", "")},
      {"numbered, the count last",
       profile("[playlist]", "File$COUNTER_=$FULLFILENAME_$CRLF_Title$COUNTER_=$FILENAME_",
               "NumberOfEntries=$NUMBEROFFILES_$CRLF_Version=2")},
      {"file URIs in XML, UTF-8",
       profile("<trackList>", "<track><location>$FILEURI_</location><title>$FILENAME_</title></track>",
               "</trackList>", PlaylistEncoding::Utf8Mark, EscapeMode::Xml)},
      {"names, UTF-16", profile("#EXTM3U", "#EXTINF:-1,$FILENAME_$CRLF_$FULLFILENAME_", "",
                                PlaylistEncoding::Utf16)},
      {"a template with a stray $", profile("", "$$FULLFILENAME_ $COUNTER_$", "")},
      {"over a read-only old playlist", profile("", "$FULLFILENAME_", ""), "old\r\n"},
      {"on a full disk", profile("", "$FULLFILENAME_", "end"), nullptr, true},
  };
  for (const Case& c : cases) {
    Machine gathered(c.profile), listed(c.profile);
    for (Machine* m : {&gathered, &listed}) {
      if (c.old) m->sim.addFile(kPlaylist, c.old, kAttributeReadOnly);
      if (c.diskFull) m->sim.setDiskFullAfter("C:\\Vantorel", 40);
    }
    ASSERT_TRUE(gathered.gatherThenWrite()) << c.name;
    EXPECT_EQ(listed.writeWhileListing(), ListingWrite::Written) << c.name;
    expectSameTrail(gathered.sim, listed.sim, c.name);
    expectSameShortfalls(gathered.run.shortfalls, listed.run.shortfalls, c.name);
    // The cases show what they are meant to.
    EXPECT_EQ(listed.run.shortfalls.incompleteFolders, 1u) << c.name;
    EXPECT_EQ(listed.run.shortfalls.playlistNotWritten, c.diskFull) << c.name;
    // The Greek name without a short form, where an ANSI playlist names it.
    const bool untrue = c.profile.encoding == PlaylistEncoding::Ansi;
    EXPECT_EQ(listed.run.shortfalls.untrueEntries, untrue ? 1u : 0u) << c.name;
    EXPECT_TRUE(listed.run.fileSet.empty()) << c.name;
  }
}

// Where no file passes the filter, the run ends with the message alone: an
// old playlist keeps its bytes and its attributes.
TEST(WriteWhileListing, WithoutFilesNothingIsTouched) {
  PlayerProfile p = profile("", "$FULLFILENAME_", "");
  p.filter = "OGG;";
  Machine m(p);
  m.sim.addFile(kPlaylist, "old\r\n", kAttributeReadOnly);
  EXPECT_EQ(m.writeWhileListing(), ListingWrite::NoFiles);
  ASSERT_EQ(m.sim.events.size(), 1u);
  EXPECT_EQ(m.sim.events[0].kind, SimEvent::Kind::MessageBox);
  EXPECT_EQ(m.sim.events[0].text, "None for PLAYER in OGG;");
  EXPECT_EQ(m.sim.fileContent(kPlaylist), "old\r\n");
  EXPECT_EQ(m.sim.attributesOf(kPlaylist), uint32_t{kAttributeReadOnly});
}

// A line that an entry's name turns into one that writes the number of
// files cannot be written before the number is known: nothing is written
// and the run is told to gather the files first, which then writes it.
TEST(WriteWhileListing, ALineThatComesToNeedTheCountIsLeftToGathering) {
  const PlayerProfile p = profile("", "$NUMBEROF$FILENAME_ $FULLFILENAME_", "");
  Machine m(p);
  m.sim.addFile("C:\\Music\\FILES_.mp3");
  m.sim.addFile(kPlaylist, "old\r\n", kAttributeReadOnly);
  m.run.profile.writingMode = WritingMode::New;
  EXPECT_EQ(m.writeWhileListing(), ListingWrite::Redo);
  EXPECT_TRUE(m.sim.events.empty());
  EXPECT_EQ(m.sim.fileContent(kPlaylist), "old\r\n");
  ASSERT_TRUE(m.gatherThenWrite());
  const std::string written = m.sim.fileContent(kPlaylist).value_or("");
  // Six files: the count that "$NUMBEROF" and the name "FILES_.mp3" make.
  EXPECT_NE(written.find("\r\n6.mp3 C:\\Music\\FILES_.mp3\r\n"), std::string::npos) << written;
}

TEST(WriteWhileListing, OnlyPlaylistsWhoseLinesAreKnownAsTheFilesComeAndThatNoListingMeets) {
  struct Case {
    const char* name;
    bool can;
    void (*change)(Machine&);
    std::vector<std::string> selected = kSelected;
  } cases[] = {
      {"a new playlist", true, [](Machine&) {}},
      {"shuffled", false, [](Machine& m) { m.run.options.shuffle = OrderChoice::Shuffled; }},
      {"the count in the first line", false,
       [](Machine& m) { m.run.profile.firstLine = "[$NUMBEROFFILES_]"; }},
      {"the count in the code line", false,
       [](Machine& m) { m.run.profile.codeLine = "$FULLFILENAME_ $NUMBEROFFILES_"; }},
      {"the count in the last line", true,
       [](Machine& m) { m.run.profile.endLine = "$NUMBEROFFILES_"; }},
      {"adding, no old playlist", true,
       [](Machine& m) { m.run.profile.writingMode = WritingMode::Add; }},
      {"adding to an old playlist", false,
       [](Machine& m) {
         m.run.profile.writingMode = WritingMode::Add;
         m.sim.addFile(kPlaylist, "old\r\n");
       }},
      {"asking about an old playlist", false,
       [](Machine& m) {
         m.run.profile.writingMode = WritingMode::Ask;
         m.sim.addFile(kPlaylist, "old\r\n");
       }},
      {"replacing an old playlist", true, [](Machine& m) { m.sim.addFile(kPlaylist, "old\r\n"); }},
      {"the program's folder selected", false, [](Machine&) {}, {"C:\\Music\\", "c:\\vantorel\\"}},
      {"the program's folder, no separator", false, [](Machine&) {}, {"C:\\VANTOREL"}},
      {"the program's drive", false, [](Machine&) {}, {"C:\\"}},
      {"a folder of a similar name", true, [](Machine&) {}, {"C:\\Vantorel Music\\"}},
  };
  for (const Case& c : cases) {
    Machine m(profile("", "$FULLFILENAME_", ""));
    c.change(m);
    EXPECT_EQ(canWriteWhileListing(m.run, c.selected), c.can) << c.name;
  }
}

/*
 * Feeds configuration lines to loadPlayerProfile on a simulated machine and checks what comes out.
 * A load that succeeds is judged by run.profile. One that is refused is judged by the sim's
 * events, where the message box comes first and the start of the editor second. Three key lines
 * make the smallest section that loads, and the tests add lines to it, drop some or replace them
 * to reach one rule at a time. Runs are built afresh for each case, except in the last test, which
 * loads three times in one run to collect the paths asked for.
 */
#include "playlist/player_profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "run/run_state.h"
#include "run/test_folders.h"

namespace {

// A machine with one player program and a run whose messages show their
// number and the chosen player, so a test sees which one was reported.
struct ProfileRun {
  // Has to stand before run: members are built in the order they are declared, and run's
  // initialiser takes sim.
  SimPlatform sim;
  RunState run{sim};

  ProfileRun() {
    sim.addFile("C:\\Players\\play.exe");
    sim.addFile("C:\\Program Files\\Tune\\tune.exe");
    sim.addFile("C:\\TC\\Plugins\\view.exe");
    // A folder with the name of a program, to show that a path which exists is not enough: it must
    // be a file.
    sim.addFolder("C:\\Players\\folder.exe");
    run.folders = testFolders("C:\\Vantorel\\");
    // Messages count from 1 and the array from 0, so message 14 sits in texts[13]. Its text "M14
    // [^CHOSENPLAYER^]" is shown as "M14 PLAYER" once the run mode is filled in.
    for (int n = 1; n <= 100; ++n)
      run.messages.texts[n - 1] = "M" + std::to_string(n) + " [^CHOSENPLAYER^]";
    // The run mode names the section to read. Case does not matter, so "PLAYER" finds the
    // "[Player]" that section() writes.
    run.runMode = "PLAYER";
  }

  // Replaces the configuration as a whole, so a second call would keep none of the earlier lines.
  // The result is that of loadPlayerProfile: on false the reason is in sim.events.
  bool load(std::vector<std::string> lines) {
    run.configurationLines = std::move(lines);
    return loadPlayerProfile(run);
  }
};

// Puts the header in front of the keys. Without keys the header is left alone, which is still a
// section that is found: it fails for its missing PLAYER (message 15), not for a missing section
// (message 14).
std::vector<std::string> section(std::vector<std::string> keys) {
  std::vector<std::string> lines{"[Player]"};
  lines.insert(lines.end(), keys.begin(), keys.end());
  return lines;
}

// The three keys a section cannot do without. Leaving one out gives message 15, 16 or 17, in the
// order of these constants.
const std::string kPlayer = "PLAYER=C:\\Players\\play.exe";
const std::string kExtension = "EXTENSION=m3u";
const std::string kCodeLine = "CODELINE=$FULLFILENAME_";

TEST(PlayerProfileTest, MinimalSectionGetsTheDefaults) {
  ProfileRun t;
  ASSERT_TRUE(t.load(section({kPlayer, kExtension, kCodeLine})));
  const PlayerProfile& p = t.run.profile;
  EXPECT_EQ(p.playerPath, "C:\\Players\\play.exe");
  EXPECT_EQ(p.playlistExtension, "m3u");
  EXPECT_EQ(p.codeLine, "$FULLFILENAME_");
  EXPECT_EQ(p.commandLine, "\"$PLAYLIST_\"");
  EXPECT_EQ(p.windowState, WindowState::Normal);
  EXPECT_EQ(p.filter, "");
  EXPECT_EQ(p.writingMode, WritingMode::New);
  EXPECT_EQ(p.appendPosition, AppendPosition::AfterOld);
  EXPECT_EQ(p.encoding, PlaylistEncoding::Ansi);
  EXPECT_EQ(p.escapeMode, EscapeMode::None);
  // A load that succeeds shows no box and starts no program.
  EXPECT_TRUE(t.sim.events.empty());
}

// The name is matched without regard to case or to blanks inside the brackets, so "FOO PLAYER"
// finds "[ Foo Player ]". PLAYER under "[Other]" does not count, and the second "[Foo Player]"
// ends the reading, so the extension stays M3U and does not become pls. The line behind ";", the
// unknown key and the line without "=" are passed over without a message.
TEST(PlayerProfileTest, ReadsEveryKeyOfTheFirstSectionOfTheName) {
  ProfileRun t;
  t.run.runMode = "FOO PLAYER";
  ASSERT_TRUE(t.load({
      "[Other]",
      "PLAYER=C:\\Nowhere\\x.exe",
      "[ Foo Player ]",
      "player = %PROGRAM FILES%\\Tune\\tune.exe",
      "; EXTENSION=.bad",
      "extension=M3U",
      "Filter=mp3; wav",
      "WINDOWSTATE=2.9",
      "FIRSTLINE=#EXTM3U",
      "CODELINE=#EXTINF:-1,$FILENAME_$CRLF_$FULLFILENAME_",
      "ENDLINE=#END",
      "RETRIEVEREGEXP=^[^#].*",
      "RETRIEVEREGEXLEFT=\\\\",
      "RETRIEVEREGEXRIGHT=\\.mp3",
      "COMMANDLINE=/play \"$PLAYLIST_\"",
      "WRITINGMODE=1",
      "ADDPOSITION=1",
      "UNKNOWN=whatever",
      "no key here",
      "[Foo Player]",
      "EXTENSION=pls",
  }));
  const PlayerProfile& p = t.run.profile;
  EXPECT_EQ(p.playerPath, "C:\\Program Files\\Tune\\tune.exe");
  EXPECT_EQ(p.playlistExtension, "M3U");
  // The filter is brought to one form: upper case, no blanks, a semicolon after the last item too.
  // The extension above keeps its case.
  EXPECT_EQ(p.filter, "MP3;WAV;");
  // The fraction is cut off, not rounded: 2.9 counts as 2, where rounding would give 3, Maximized.
  EXPECT_EQ(p.windowState, WindowState::ShowMinimized);
  EXPECT_EQ(p.firstLine, "#EXTM3U");
  EXPECT_EQ(p.codeLine, "#EXTINF:-1,$FILENAME_$CRLF_$FULLFILENAME_");
  EXPECT_EQ(p.endLine, "#END");
  EXPECT_EQ(p.retrieveRegexp, "^[^#].*");
  EXPECT_EQ(p.retrieveRegexLeft, "\\\\");
  EXPECT_EQ(p.retrieveRegexRight, "\\.mp3");
  EXPECT_EQ(p.commandLine, "/play \"$PLAYLIST_\"");
  EXPECT_EQ(p.writingMode, WritingMode::Add);
  // ADDPOSITION is a second name for APPENDPOSITION and sets the same field.
  EXPECT_EQ(p.appendPosition, AppendPosition::BeforeOld);
}

// A key line and the check of the field it sets.
struct ConversionCase {
  std::string line;
  // A function, not a value, since the fields differ in type and one array has to hold them all.
  std::function<void(const PlayerProfile&)> expect;
};

// Makes a case from a pointer to the field. The lambda copies line, field and value because the
// parameters are gone by the time the check runs. Value is deduced from both the field and the
// value, so a text must be passed as std::string: a bare literal would deduce another type and not
// compile.
template <typename Value>
ConversionCase sets(std::string line, Value PlayerProfile::*field, Value value) {
  return {line, [=](const PlayerProfile& p) { EXPECT_EQ(p.*field, value) << line; }};
}

TEST(PlayerProfileTest, ConvertsValues) {
  // A text that is no number counts as 0, so "abc" gives Hide just as 0.99 does after its fraction
  // is cut. A line is split at its first "=", so "COMMANDLINE==" has the value "=".
  const ConversionCase cases[] = {
      sets("WINDOWSTATE=abc", &PlayerProfile::windowState, WindowState::Hide),
      sets("WINDOWSTATE=2.9", &PlayerProfile::windowState, WindowState::ShowMinimized),
      sets("WINDOWSTATE=6", &PlayerProfile::windowState, WindowState::Minimize),
      sets("WINDOWSTATE=0.99", &PlayerProfile::windowState, WindowState::Hide),
      sets("WRITINGMODE=2", &PlayerProfile::writingMode, WritingMode::Ask),
      sets("APPENDPOSITION=1", &PlayerProfile::appendPosition, AppendPosition::BeforeOld),
      sets("UNICODE=2", &PlayerProfile::encoding, PlaylistEncoding::Utf8Mark),
      sets("FILTER=mp3; wav", &PlayerProfile::filter, std::string("MP3;WAV;")),
      sets("FILTER=mp3;wav;", &PlayerProfile::filter, std::string("MP3;WAV;")),
      sets("FILTER= Mp3 ", &PlayerProfile::filter, std::string("MP3;")),
      sets("EXTENSION=M3U", &PlayerProfile::playlistExtension, std::string("M3U")),
      sets("EXTENSION=m3u8", &PlayerProfile::playlistExtension, std::string("m3u8")),
      sets("COMMANDLINE=-x", &PlayerProfile::commandLine, std::string("-x")),
      sets("COMMANDLINE==", &PlayerProfile::commandLine, std::string("=")),
      // Every other number a mode key has always written, read as its mode.
      sets("WINDOWSTATE=1", &PlayerProfile::windowState, WindowState::Normal),
      sets("WINDOWSTATE=3", &PlayerProfile::windowState, WindowState::Maximized),
      sets("WINDOWSTATE=4", &PlayerProfile::windowState, WindowState::NoActivate),
      sets("WINDOWSTATE=5", &PlayerProfile::windowState, WindowState::Show),
      sets("WRITINGMODE=0", &PlayerProfile::writingMode, WritingMode::New),
      sets("WRITINGMODE=1", &PlayerProfile::writingMode, WritingMode::Add),
      sets("ADDPOSITION=0", &PlayerProfile::appendPosition, AppendPosition::AfterOld),
      sets("UNICODE=0", &PlayerProfile::encoding, PlaylistEncoding::Ansi),
      sets("UNICODE=1", &PlayerProfile::encoding, PlaylistEncoding::Utf16),
      sets("UNICODE=3", &PlayerProfile::encoding, PlaylistEncoding::Utf8),
      sets("ESCAPE=0", &PlayerProfile::escapeMode, EscapeMode::None),
      sets("ESCAPE=1", &PlayerProfile::escapeMode, EscapeMode::Xml),
  };
  // The line under test follows the three required keys in a run of its own, so no case sees a
  // value set by another.
  for (const ConversionCase& c : cases) {
    ProfileRun t;
    ASSERT_TRUE(t.load(section({kPlayer, kExtension, kCodeLine, c.line}))) << c.line;
    c.expect(t.run.profile);
  }
}

// Both names write one field, so the later line wins: 1 then 0 ends as AfterOld, and 0 then 1 as
// BeforeOld.
TEST(PlayerProfileTest, LastOfTheTwoPositionKeysDecides) {
  ProfileRun t;
  ASSERT_TRUE(t.load(section({kPlayer, kExtension, kCodeLine, "ADDPOSITION=1", "APPENDPOSITION=0"})));
  EXPECT_EQ(t.run.profile.appendPosition, AppendPosition::AfterOld);
  ProfileRun u;
  ASSERT_TRUE(u.load(section({kPlayer, kExtension, kCodeLine, "APPENDPOSITION=0", "ADDPOSITION=1"})));
  EXPECT_EQ(u.run.profile.appendPosition, AppendPosition::BeforeOld);
}

// UNICODE 1 and 2, the encodings with a byte-order mark, force the writing mode to New. The first
// two key lists are the same pair in both orders: the rule must hold whichever line comes last, so
// it cannot be applied just when UNICODE is read.
TEST(PlayerProfileTest, UnicodePlaylistsAreAlwaysWrittenAnew) {
  for (const auto& keys : {std::vector<std::string>{"UNICODE=2", "WRITINGMODE=2"},
                           std::vector<std::string>{"WRITINGMODE=2", "UNICODE=2"},
                           std::vector<std::string>{"WRITINGMODE=1", "UNICODE=1"}}) {
    ProfileRun t;
    std::vector<std::string> lines = section({kPlayer, kExtension, kCodeLine});
    lines.insert(lines.end(), keys.begin(), keys.end());
    ASSERT_TRUE(t.load(lines));
    EXPECT_EQ(t.run.profile.writingMode, WritingMode::New) << keys[0] << " " << keys[1];
  }
}

// The counterpart of the test above: UNICODE=3 has no mark, so WRITINGMODE=2 stays Ask. ESCAPE
// takes 0 and 1, and 2 is refused.
TEST(PlayerProfileTest, Utf8WithoutMarkKeepsTheWritingModeAndEscapeIsChecked) {
  ProfileRun t;
  ASSERT_TRUE(t.load(section({kPlayer, kExtension, kCodeLine, "UNICODE=3", "WRITINGMODE=2", "ESCAPE=1"})));
  EXPECT_EQ(t.run.profile.encoding, PlaylistEncoding::Utf8);
  EXPECT_EQ(t.run.profile.writingMode, WritingMode::Ask);
  EXPECT_EQ(t.run.profile.escapeMode, EscapeMode::Xml);
  ProfileRun bad;
  bad.run.messages.texts[kMessageBadEscape - 1] = "M61 [^CHOSENPLAYER^]";
  EXPECT_FALSE(bad.load(section({kPlayer, kExtension, kCodeLine, "ESCAPE=2"})));
  // Asserted, not expected, because the next line reads the first event and there must be one.
  ASSERT_FALSE(bad.sim.events.empty());
  EXPECT_EQ(bad.sim.events[0].text, "M61 PLAYER");
}

struct ProblemCase {
  std::string name;
  // The whole configuration with its headers, so that a case can leave the section out or add a
  // second one.
  std::vector<std::string> lines;
  std::string text;  // the message box text (messages show number and player)
};

// Values are checked as their lines are read and missing keys after that, so WINDOWSTATE=9 without
// a PLAYER gives message 12, not 15. Of two bad values the earlier line is reported. The missing
// keys are then looked at in the order PLAYER, EXTENSION, CODELINE. WINDOWSTATE=-0.5 is refused
// although cutting its fraction would leave 0. A placeholder in lower case is not replaced, so it
// reads as a relative path and lands below the program folder.
TEST(PlayerProfileTest, ReportsTheFirstProblemAndOpensTheConfiguration) {
  const ProblemCase cases[] = {
      {"no section", {"[Other]", kPlayer, kExtension, kCodeLine}, "M14 PLAYER"},
      {"no lines at all", {}, "M14 PLAYER"},
      {"no PLAYER", section({kExtension, kCodeLine}), "M15 PLAYER"},
      {"empty PLAYER", section({"PLAYER=", kExtension, kCodeLine}), "M15 PLAYER"},
      {"no EXTENSION", section({kPlayer, kCodeLine}), "M16 PLAYER"},
      {"no CODELINE", section({kPlayer, kExtension}), "M17 PLAYER"},
      {"an empty section lacks PLAYER first", section({}), "M15 PLAYER"},
      {"EXTENSION is checked before CODELINE", section({kPlayer}), "M16 PLAYER"},
      {"missing program",
       section({"PLAYER=C:\\Players\\gone.exe", kExtension, kCodeLine}),
       "M10 PLAYER\r\n\r\nC:\\Players\\gone.exe   "},
      {"program is a folder",
       section({"PLAYER=C:\\Players\\folder.exe", kExtension, kCodeLine}),
       "M10 PLAYER\r\n\r\nC:\\Players\\folder.exe   "},
      {"placeholder in lower case stays",
       section({"PLAYER=%program files%\\Tune\\tune.exe", kExtension, kCodeLine}),
       "M10 PLAYER\r\n\r\nC:\\Vantorel\\%program files%\\Tune\\tune.exe   "},
      {"extension with a dot", section({kPlayer, "EXTENSION=.m3u", kCodeLine}), "M11 PLAYER"},
      {"WINDOWSTATE 7", section({kPlayer, kExtension, kCodeLine, "WINDOWSTATE=7"}), "M12 PLAYER"},
      {"WINDOWSTATE -0.5", section({kPlayer, kExtension, kCodeLine, "WINDOWSTATE=-0.5"}),
       "M12 PLAYER"},
      {"WRITINGMODE 3", section({kPlayer, kExtension, kCodeLine, "WRITINGMODE=3"}), "M13 PLAYER"},
      {"APPENDPOSITION 2", section({kPlayer, kExtension, kCodeLine, "APPENDPOSITION=2"}),
       "M20 PLAYER"},
      {"ADDPOSITION -1", section({kPlayer, kExtension, kCodeLine, "ADDPOSITION=-1"}),
       "M20 PLAYER"},
      {"UNICODE 4", section({kPlayer, kExtension, kCodeLine, "UNICODE=4"}), "M5 PLAYER"},
      {"bad value before a missing PLAYER", section({"WINDOWSTATE=9", kExtension}), "M12 PLAYER"},
      {"first bad value wins", section({"UNICODE=9", "WINDOWSTATE=9"}), "M5 PLAYER"},
      {"second section of the name is never read",
       {"[Player]", kPlayer, kExtension, "[player]", kCodeLine}, "M17 PLAYER"},
      {"empty header ends the section", {"[Player]", kPlayer, kExtension, "[ ]", kCodeLine},
       "M17 PLAYER"},
  };
  for (const ProblemCase& c : cases) {
    ProfileRun t;
    EXPECT_FALSE(t.load(c.lines)) << c.name;
    // Exactly two events: the load stops at the first problem, so there is one box and then one
    // start, even where several keys are wrong.
    ASSERT_EQ(t.sim.events.size(), 2u) << c.name;
    const SimEvent& box = t.sim.events[0];
    EXPECT_EQ(box.kind, SimEvent::Kind::MessageBox) << c.name;
    EXPECT_EQ(box.text, c.text) << c.name;
    EXPECT_EQ(box.title, "Vantorel v1.53") << c.name;
    EXPECT_EQ(box.style, 64) << c.name;
    EXPECT_EQ(t.sim.events[1].kind, SimEvent::Kind::Start) << c.name;
    EXPECT_EQ(t.sim.events[1].commandLine, "Notepad.exe \"C:\\Vantorel\\VNTRL.INI\"") << c.name;
  }
}

// The character stands in the middle of the extension, as in "m.u", so a check of the first
// character alone would not pass.
TEST(PlayerProfileTest, EveryForbiddenExtensionCharacterIsRefused) {
  for (char c : std::string(".*|\\:/<>?\"")) {
    ProfileRun t;
    // The sum starts from a std::string because adding a char to a bare literal would move a
    // pointer instead of joining text.
    EXPECT_FALSE(t.load(section({kPlayer, std::string("EXTENSION=m") + c + "u", kCodeLine})))
        << c;
    ASSERT_FALSE(t.sim.events.empty());
    EXPECT_EQ(t.sim.events[0].text, "M11 PLAYER") << c;
  }
}

TEST(PlayerProfileTest, FileManagerPlaceholderNeedsItsFolder) {
  ProfileRun withFolder;
  ASSERT_TRUE(withFolder.load(
      section({"PLAYER=%TOTAL COMMANDER%\\Plugins\\view.exe", kExtension, kCodeLine})));
  EXPECT_EQ(withFolder.run.profile.playerPath, "C:\\TC\\Plugins\\view.exe");

  ProfileRun without;
  // With no folder the setting would shrink to "\Plugins\view.exe", which reads as a path on the
  // program folder's drive. The load must stop with message 28 before it looks there.
  without.run.folders.totalCommander.clear();
  // A file at the path the empty folder would give does not help.
  without.sim.addFile("C:\\Plugins\\view.exe");
  EXPECT_FALSE(without.load(
      section({"PLAYER=%TOTAL COMMANDER%\\Plugins\\view.exe", kExtension, kCodeLine})));
  ASSERT_FALSE(without.sim.events.empty());
  EXPECT_EQ(without.sim.events[0].text, "M28 PLAYER");
}

// Attributes do not keep a program from being found. Only a missing file or a folder in its place
// gives message 10.
TEST(PlayerProfileTest, HiddenAndReadOnlyProgramsCount) {
  ProfileRun t;
  t.sim.addFile("C:\\Players\\secret.exe", "", kAttributeHidden | kAttributeSystem |
                                                   kAttributeReadOnly);
  ASSERT_TRUE(t.load(section({"PLAYER=C:\\Players\\secret.exe", kExtension, kCodeLine})));
  EXPECT_EQ(t.run.profile.playerPath, "C:\\Players\\secret.exe");
}

}  // namespace

// A path without a drive or leading separator is put behind the program folder, one with a leading
// backslash gets that folder's drive, and one with a drive stays as it is. Slashes in the setting
// are kept, so "Players/x.exe" comes out with its slash.
TEST(PlayerProfileTest, ARelativePlayerPathNamesAFileBelowTheProgramFolder) {
  // The same player name below the program folder and in the folder the
  // file manager may show: only the program folder's counts.
  struct Case {
    std::string setting;
    std::string found;  // empty: not found (message 10)
  };
  const Case cases[] = {
      {"Players\\x.exe", "C:\\Vantorel\\Players\\x.exe"},
      {"Players/x.exe", "C:\\Vantorel\\Players/x.exe"},
      {"x.exe", "C:\\Vantorel\\x.exe"},
      {"\\Players\\play.exe", "C:\\Players\\play.exe"},  // the program folder's drive
      {"Tune\\tune.exe", ""},                             // no such file below the folder
      {"C:\\Players\\play.exe", "C:\\Players\\play.exe"},
  };
  for (const Case& c : cases) {
    ProfileRun t;
    t.sim.addFile("C:\\Vantorel\\Players\\x.exe");
    t.sim.addFile("C:\\Vantorel\\x.exe");
    // Decoys: the same relative names below another folder. "Tune\tune.exe" exists here and not
    // below the program folder, so it must still be refused.
    t.sim.addFile("C:\\Downloads\\Players\\x.exe");
    t.sim.addFile("C:\\Downloads\\Tune\\tune.exe");
    const bool loaded = t.load(section({"PLAYER=" + c.setting, kExtension, kCodeLine}));
    EXPECT_EQ(loaded, !c.found.empty()) << c.setting;
    // The path is compared after a successful load only. For a refused one nothing is expected of
    // the field.
    if (loaded) {
      EXPECT_EQ(t.run.profile.playerPath, c.found) << c.setting;
    }
  }

}

// The rule differs from the one for backslashes, where a bare "x.exe" is taken from the program
// folder. Here "mpv" is passed on unchanged, "players/mpv" has a separator and is put behind the
// program folder, and a path from the root stays as it is.
TEST(PlayerProfileTest, WithSlashesABareNameIsLeftToTheSearchPath) {
  // A machine that tells which path the profile asked it to find.
  struct AskedSim : SimPlatform {
    std::vector<std::string> asked;
    // Answers that any path is found, so the loads succeed without files and the test can judge
    // the question alone.
    std::optional<std::string> findProgram(const std::string& path) override {
      asked.push_back(path);
      return path;
    }
  };
  AskedSim sim;
  RunState run{sim};
  run.host.separator = '/';
  run.folders.program = "/home/u/.config/vantorel/";
  run.runMode = "PLAYER";
  // One run serves all three loads, so asked grows by one path for each. A load that asked twice
  // would show up as an extra entry.
  for (const char* setting : {"mpv", "players/mpv", "/usr/bin/vlc"}) {
    run.configurationLines = section({std::string("PLAYER=") + setting, kExtension, kCodeLine});
    EXPECT_TRUE(loadPlayerProfile(run)) << setting;
  }
  EXPECT_EQ(sim.asked, (std::vector<std::string>{
                           "mpv", "/home/u/.config/vantorel/players/mpv", "/usr/bin/vlc"}));
}

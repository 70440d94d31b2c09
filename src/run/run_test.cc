// The start of every run, through runVantorel against the simulated machine:
// the numbered messages that end a run before any player is known.
#include "run/run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/configuration_error.h"
#include "platform/platform-sim.h"
#include "run/run_state.h"

namespace {

const char* kMessages =
    "1=Bad command line: [^COMMANDLINE^]\r\n"
    "2=[^VNTRL.INI^] is missing in [^CURFOLDER^]\r\n"
    "6=The configuration file is empty.\r\n";

SimPlatform machine(const std::string& arguments) {
  SimPlatform sim;
  sim.processCommandLine = "\"C:\\Vantorel\\Vantorel.exe\" " + arguments;
  sim.addFile("C:\\Vantorel\\Default.LNG", kMessages);
  sim.addFile("C:\\Vantorel\\VNTRL_Look.INI", "");
  return sim;
}

void expectOneMessage(const SimPlatform& sim, const std::string& text) {
  ASSERT_EQ(sim.events.size(), 1u);
  EXPECT_EQ(sim.events[0].kind, SimEvent::Kind::MessageBox);
  EXPECT_EQ(sim.events[0].text, text);
  EXPECT_EQ(sim.events[0].title, "Vantorel v1.53");
  EXPECT_EQ(sim.events[0].style, 64);
}

}  // namespace

TEST(RunTest, ABadCommandLineShowsMessage1WithTheTrimmedArgument) {
  struct Case {
    const char* arguments;
    const char* shown;
  } cases[] = {
      {"  no colon here  ", "no colon here"},
      {"x:a/b/c", "x:a/b/c"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SimPlatform sim = machine(c.arguments);
    EXPECT_EQ(runVantorel(sim), 0);
    expectOneMessage(sim, std::string("Bad command line: ") + c.shown);
  }
}

TEST(RunTest, AMissingConfigurationFileShowsMessage2) {
  SimPlatform sim = machine("[CHOOSE]:C:\\l.txt/Sub\\Other.ini");
  sim.addFolder("C:\\Vantorel\\VNTRL.INI\\");  // a folder of that name does not count either
  EXPECT_EQ(runVantorel(sim), 0);
  expectOneMessage(sim, "Sub\\Other.ini is missing in C:\\Vantorel\\");
}

TEST(RunTest, AConfigurationFileWithoutLinesShowsMessage6) {
  struct Case {
    std::string content;
    bool unreadable;
  } cases[] = {
      {"", false},
      {"\x1a[Player]\r\n", false},
      {"[Player]\r\n", true},
  };
  for (const Case& c : cases) {
    SimPlatform sim = machine("x:C:\\l.txt");
    sim.addFile("C:\\Vantorel\\VNTRL.INI", c.content);
    if (c.unreadable) sim.setUnreadable("C:\\Vantorel\\VNTRL.INI");
    EXPECT_EQ(runVantorel(sim), 0);
    expectOneMessage(sim, "The configuration file is empty.");
  }
}

TEST(RunTest, AnEmptyConfigurationNameLooksAtTheProgramFolderAndShowsMessage6) {
  SimPlatform sim = machine("x:C:\\l.txt");
  RunState run(sim);
  run.folders.program = "C:\\Vantorel\\";
  run.messages.texts[5] = "Empty";
  run.configurationName = "";
  EXPECT_FALSE(loadConfiguration(run));
  expectOneMessage(sim, "Empty");
}

TEST(RunTest, AnEmptyMessageTableStillShowsTheBoxes) {
  SimPlatform sim;
  sim.processCommandLine = "V.exe nonsense";
  sim.addFile("C:\\Vantorel\\Default.LNG", "; no messages at all\r\n");
  EXPECT_EQ(runVantorel(sim), 0);
  expectOneMessage(sim, "");
}

TEST(RunTest, TheEditorGetsTheQuotedConfigurationPathAfterTheMessage) {
  SimPlatform sim("C:\\My Tools\\Vantorel.exe");
  sim.addFile("C:\\Windows\\notepad.exe");
  RunState run(sim);
  run.folders.program = "C:\\My Tools\\";
  run.configurationName = "Sub\\Other.ini";
  reportConfigurationError(run, "text", "title");
  ASSERT_EQ(sim.events.size(), 2u);
  EXPECT_EQ(sim.events[0].kind, SimEvent::Kind::MessageBox);
  EXPECT_EQ(sim.events[0].style, 64);
  EXPECT_EQ(sim.events[0].title, "title");
  EXPECT_EQ(sim.events[1].kind, SimEvent::Kind::Start);
  EXPECT_EQ(sim.events[1].commandLine, "Notepad.exe \"C:\\My Tools\\Sub\\Other.ini\"");
  EXPECT_EQ(sim.events[1].show, 1);
  EXPECT_TRUE(sim.events[1].ok);
}

// The language file and the look file are read only when something is shown:
// a run that starts its player and shows nothing reads neither, a message
// still gets its text from the language file, and a dialog its look.
TEST(RunTest, TheLanguageAndLookFilesAreReadOnlyForWhatIsShown) {
  struct ReadRecordingSim : SimPlatform {
    std::vector<std::string> reads;
    std::optional<std::string> readFile(const std::string& path) override {
      reads.push_back(path);
      return SimPlatform::readFile(path);
    }
  };
  const struct {
    const char* runMode;
    const char* selected;
    SimEvent::Kind shown;  // the first event
  } cases[] = {
      {"Tune", "C:\\a.mp3", SimEvent::Kind::Start},
      {"Tune", "C:\\a.wav", SimEvent::Kind::MessageBox},  // nothing passes the filter
      {"[CHOOSE]", "C:\\a.mp3", SimEvent::Kind::Dialog},  // the choose box, closed
  };
  for (const auto& c : cases) {
    ReadRecordingSim sim;
    sim.processCommandLine =
        std::string("\"C:\\Vantorel\\Vantorel.exe\" ") + c.runMode + ":C:\\l.txt";
    sim.addFile("C:\\Vantorel\\Default.LNG", "22=None for [^CHOSENPLAYER^]\r\n");
    sim.addFile("C:\\Vantorel\\VNTRL_Look.INI", "CHOOSEBOX_FONTSIZE=13\r\n");
    sim.addFile("C:\\Vantorel\\VNTRL.INI",
                "[Tune]\r\nBUTTON_DISPLAY=1\r\nPLAYER=C:\\W\\w.exe\r\nEXTENSION=m3u\r\n"
                "FILTER=MP3\r\nCODELINE=$FULLFILENAME_\r\n");
    sim.addFile("C:\\W\\w.exe");
    sim.addFile("C:\\l.txt", std::string(c.selected) + "\r\n");
    sim.addFile(c.selected);
    EXPECT_EQ(runVantorel(sim), 0);
    const auto read = [&](const char* path) {
      return std::count(sim.reads.begin(), sim.reads.end(), path);
    };
    // The first thing the user sees, or the player's start.
    const auto first = std::find_if(sim.events.begin(), sim.events.end(), [](const SimEvent& e) {
      return e.kind != SimEvent::Kind::Write;
    });
    ASSERT_NE(first, sim.events.end()) << c.runMode << " " << c.selected;
    EXPECT_EQ(first->kind, c.shown) << c.runMode << " " << c.selected;
    EXPECT_EQ(read("C:\\Vantorel\\Default.LNG"), c.shown == SimEvent::Kind::Start ? 0 : 1);
    EXPECT_EQ(read("C:\\Vantorel\\VNTRL_Look.INI"), c.shown == SimEvent::Kind::Dialog ? 1 : 0);
    if (c.shown == SimEvent::Kind::MessageBox) {
      EXPECT_EQ(first->text, "None for TUNE");
    }
    if (c.shown == SimEvent::Kind::Dialog) {
      EXPECT_EQ(first->dialog.font.points, 13);
    }
  }
}

#include "playlist/player_launch.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/platform-sim.h"
#include "run/run_state.h"
#include "run/test_folders.h"

namespace {

struct LaunchRun {
  SimPlatform sim;
  RunState run{sim};
  LaunchRun() {
    sim.addFile("C:\\Players\\Play.exe");
    run.folders = testFolders("C:\\Tools\\");
    run.profile.playerPath = "C:\\Players\\Play.exe";
    run.profile.commandLine = "\"$PLAYLIST_\"";
    run.profile.playlistExtension = "m3u";
  }
};

TEST(PlayerLaunchTest, BuildsTheCommandLine) {
  struct Case {
    std::string name;
    std::string commandLine;
    std::string programFolder;
    std::string totalCommander;
    std::string expected;
  };
  const std::string player = "\"C:\\Players\\Play.exe\" ";
  const Case cases[] = {
      {"default", "\"$PLAYLIST_\"", "C:\\Tools\\", "C:\\TC",
       player + "\"C:\\Tools\\VNTRLlaylist.m3u\""},
      {"no playlist", "/minimized", "C:\\Tools\\", "C:\\TC", player + "/minimized"},
      {"playlist twice", "\"$PLAYLIST_\" /q \"$PLAYLIST_\"", "C:\\Tools\\", "C:\\TC",
       player + "\"C:\\Tools\\VNTRLlaylist.m3u\" /q \"C:\\Tools\\VNTRLlaylist.m3u\""},
      {"unquoted", "$PLAYLIST_", "C:\\My Tools\\", "C:\\TC",
       player + "C:\\My Tools\\VNTRLlaylist.m3u"},
      {"empty file manager folder", "/skin=\"%TOTAL COMMANDER%\\s\"", "C:\\Tools\\", "",
       player + "/skin=\"\\s\""},
      {"all placeholders", "%PROGRAM FILES%|%TOTAL COMMANDER%|%WINDOWS%|%SYSTEM%|%system%",
       "C:\\Tools\\", "C:\\TC",
       player + "C:\\Program Files|C:\\TC|C:\\Windows|C:\\Windows\\System32|%system%"},
      {"placeholder inside the program folder", "\"$PLAYLIST_\"", "C:\\%WINDOWS%\\", "C:\\TC",
       player + "\"C:\\C:\\Windows\\VNTRLlaylist.m3u\""},
      {"variable in lower case", "$playlist_", "C:\\Tools\\", "C:\\TC", player + "$playlist_"},
  };
  for (const Case& c : cases) {
    LaunchRun t;
    t.run.profile.commandLine = c.commandLine;
    t.run.folders.program = c.programFolder;
    t.run.folders.totalCommander = c.totalCommander;
    std::string playlist = c.programFolder + "VNTRLlaylist.m3u";
    EXPECT_EQ(playerCommandLine(t.run, playlist), c.expected) << c.name;
  }
}

TEST(PlayerLaunchTest, StartsThePlayerWithItsWindowState) {
  // Each window state reaches the system as its show state, the same number
  // that WINDOWSTATE writes.
  const std::pair<WindowState, int> cases[] = {
      {WindowState::Hide, 0},     {WindowState::Normal, 1},     {WindowState::ShowMinimized, 2},
      {WindowState::Maximized, 3}, {WindowState::NoActivate, 4}, {WindowState::Show, 5},
      {WindowState::Minimize, 6},
  };
  for (const auto& [state, show] : cases) {
    LaunchRun t;
    t.run.profile.windowState = state;
    launchPlayer(t.run, "C:\\Tools\\VNTRLlaylist.m3u");
    ASSERT_EQ(t.sim.events.size(), 1u);
    const SimEvent& start = t.sim.events[0];
    EXPECT_EQ(start.kind, SimEvent::Kind::Start);
    EXPECT_EQ(start.commandLine, "\"C:\\Players\\Play.exe\" \"C:\\Tools\\VNTRLlaylist.m3u\"");
    EXPECT_EQ(start.show, show);
    EXPECT_TRUE(start.ok);
  }
}

TEST(PlayerLaunchTest, SpaceFollowsThePathAlsoWithoutArgumentsAndNothingIsCut) {
  LaunchRun t;
  t.run.profile.commandLine = "";
  EXPECT_EQ(playerCommandLine(t.run, "x"), "\"C:\\Players\\Play.exe\" ");
  t.run.profile.commandLine = std::string(300, 'a');
  EXPECT_EQ(playerCommandLine(t.run, "x"), "\"C:\\Players\\Play.exe\" " + std::string(300, 'a'));
}

TEST(PlayerLaunchTest, APlayerRemovedSinceLoadingGoesUnreported) {
  LaunchRun t;
  t.run.profile.playerPath = "C:\\Players\\Gone.exe";
  launchPlayer(t.run, "C:\\Tools\\VNTRLlaylist.m3u");
  ASSERT_EQ(t.sim.events.size(), 1u);
  EXPECT_EQ(t.sim.events[0].kind, SimEvent::Kind::Start);
  EXPECT_FALSE(t.sim.events[0].ok);
}

}  // namespace

#include "run/folders.h"

#include <gtest/gtest.h>

#include "platform/platform-sim.h"
#include "run/run_state.h"

namespace {

constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kFileManagerKey = "SOFTWARE\\Ghisler\\Total Commander";

}  // namespace

TEST(FoldersTest, FindsAllFiveFolders) {
  SimPlatform sim("D:\\Tools\\Vantorel\\Vantorel.exe");
  sim.setRegistryText(kWindowsKey, "ProgramFilesDir", "C:\\Program Files (x86)");
  sim.setRegistryText(kFileManagerKey, "InstallDir", "C:\\FM");
  RunState run(sim);
  ASSERT_TRUE(findFolders(run));
  EXPECT_EQ(run.folders.program, "D:\\Tools\\Vantorel\\");
  EXPECT_EQ(run.folders.programFiles, "C:\\Program Files (x86)");
  EXPECT_EQ(run.folders.totalCommander, "C:\\FM");
  EXPECT_EQ(run.folders.windows, "C:\\Windows");
  EXPECT_EQ(run.folders.system, "C:\\Windows\\System32");
  EXPECT_TRUE(sim.events.empty());
}

TEST(FoldersTest, ProgramAtADriveRootKeepsItsBackslash) {
  SimPlatform sim("E:\\Vantorel.exe");
  RunState run(sim);
  ASSERT_TRUE(findFolders(run));
  EXPECT_EQ(run.folders.program, "E:\\");
}

TEST(FoldersTest, MissingValuesAndFailingCallsLeaveFoldersEmptySilently) {
  SimPlatform sim;
  sim.setRegistryText(kFileManagerKey, "InstallDir", "");
  sim.setRegistryBytes(kWindowsKey, "ProgramFilesDir", std::string(261, 'x'));  // too long
  sim.windowsDirectory.reset();
  sim.systemDirectory.reset();
  RunState run(sim);
  ASSERT_TRUE(findFolders(run));
  EXPECT_EQ(run.folders.programFiles, "");
  EXPECT_EQ(run.folders.totalCommander, "");
  EXPECT_EQ(run.folders.windows, "");
  EXPECT_EQ(run.folders.system, "");
  EXPECT_TRUE(sim.events.empty());
}

TEST(FoldersTest, TakesRegistryTextsUpToTheirFirstNul) {
  struct Case {
    std::string bytes;
    std::string folder;
  } cases[] = {
      {std::string("C:\\PF\0junk\0", 11), "C:\\PF"},
      {"C:\\PF", "C:\\PF"},  // stored without its NUL: the buffer's zero fill ends it
      {std::string(259, 'x'), std::string(259, 'x')},
  };
  for (const Case& c : cases) {
    SimPlatform sim;
    sim.setRegistryBytes(kWindowsKey, "ProgramFilesDir", c.bytes);
    RunState run(sim);
    ASSERT_TRUE(findFolders(run));
    EXPECT_EQ(run.folders.programFiles, c.folder);
  }
}

TEST(FoldersTest, AnEmptyOrUnterminatedProgramFilesValueEndsTheRun) {
  const std::string fixedText =
      "VTR can't find the path of 'Program Files' folder in registry.   \r\n\r\n"
      "Check your windows.   ";
  for (const std::string& bytes : {std::string("\0", 1), std::string(260, 'x')}) {
    SimPlatform sim;
    sim.setRegistryBytes(kWindowsKey, "ProgramFilesDir", bytes);
    RunState run(sim);
    EXPECT_FALSE(findFolders(run));
    ASSERT_EQ(sim.events.size(), 1u);
    EXPECT_EQ(sim.events[0].kind, SimEvent::Kind::MessageBox);
    EXPECT_EQ(sim.events[0].text, fixedText);
    EXPECT_EQ(sim.events[0].title, "Vantorel v1.53");
    EXPECT_EQ(sim.events[0].style, 48);
  }
}

TEST(FoldersTest, ExpandsThePlaceholdersInOrderAndExactCase) {
  Folders folders{"C:\\V\\", "C:\\PF", "", "C:\\Win", "C:\\Win\\Sys"};
  struct Case {
    const char* text;
    const char* expanded;
  } cases[] = {
      {"%PROGRAM FILES%\\P\\p.exe", "C:\\PF\\P\\p.exe"},
      {"%TOTAL COMMANDER%\\x", "\\x"},
      {"%WINDOWS%;%SYSTEM%;%WINDOWS%", "C:\\Win;C:\\Win\\Sys;C:\\Win"},
      {"%program files%\\x %PROGRAM FILES\\y", "%program files%\\x %PROGRAM FILES\\y"},
  };
  for (const Case& c : cases) EXPECT_EQ(expandFolderPlaceholders(folders, c.text), c.expanded);
  // A folder text holding a later placeholder is expanded again.
  Folders nested{"", "%WINDOWS%\\PF", "", "C:\\Win", ""};
  EXPECT_EQ(expandFolderPlaceholders(nested, "%PROGRAM FILES%"), "C:\\Win\\PF");
}

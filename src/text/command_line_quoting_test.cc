#include "text/command_line_quoting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

TEST(CommandLineQuotingTest, EveryTextComesBackFromTheSplitAsOneArgument) {
  // The Linux layer splits by the same rules as the Windows C runtime: what
  // is quoted here must come back exactly.
  const std::vector<std::string> texts = {
      "C:\\Vantorel\\VNTRL.INI", "/home/u/q \"x\" dir/VNTRLlaylist.m3u", "ends in\\",
      "ends in two\\\\",         "\\\"already\\\"",                      "",
      "a\"\"b",                  "tab\there",                            "\\\\server\\share\\",
  };
  for (const std::string& text : texts) {
    const std::vector<std::string> split =
        splitWindowsCommandLine("program " + commandLineQuoted(text) + " next");
    ASSERT_EQ(split.size(), 3u) << text;
    EXPECT_EQ(split[1], text);
    EXPECT_EQ(split[2], "next") << text;
  }
  // Paths that need nothing keep their bytes.
  EXPECT_EQ(commandLineQuoted("C:\\Program Files\\x.exe"), "\"C:\\Program Files\\x.exe\"");
}

TEST(CommandLineQuotingTest, APlaceholderIsEscapedForWhereItStands) {
  const std::string path = "/home/u/q \"x\" dir\\/VNTRLlaylist.m3u";
  struct Case {
    std::string line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"\"$PLAYLIST_\"", {path}},
      {"--playlist-autostart \"$PLAYLIST_\" --x", {"--playlist-autostart", path, "--x"}},
      {"\"--list=$PLAYLIST_\"", {"--list=" + path}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> split =
        splitWindowsCommandLine("player " + replaceInCommandLine(c.line, "$PLAYLIST_", path));
    split.erase(split.begin());
    EXPECT_EQ(split, c.arguments) << c.line;
  }
  EXPECT_EQ(replaceInCommandLine("\"$PLAYLIST_\"", "$PLAYLIST_", "C:\\V\\VNTRLlaylist.m3u"),
            "\"C:\\V\\VNTRLlaylist.m3u\"");
}

}  // namespace

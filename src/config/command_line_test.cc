#include "config/command_line.h"

#include <gtest/gtest.h>

#include "text/test_code_page.h"

TEST(CommandLineTest, CutsTheProgramNameAndTheSpacesAfterIt) {
  EXPECT_EQ(commandLineArguments("\"C:\\P Q\\V.exe\"   [AUTO]:x"), "[AUTO]:x");
  EXPECT_EQ(commandLineArguments("\"C:\\P\\V.exe\"[AUTO]:x"), "[AUTO]:x");
  EXPECT_EQ(commandLineArguments("V.exe  a \"b\" "), "a \"b\" ");
  EXPECT_EQ(commandLineArguments("V.exe\tx"), "\tx");  // only spaces are skipped
  EXPECT_EQ(commandLineArguments("V.exe"), "");
  EXPECT_EQ(commandLineArguments("\"V.exe"), "");
}

TEST(CommandLineTest, AcceptsTheShortAndTheLongForm) {
  struct Case {
    const char* text;
    const char* runMode;
    const char* listFile;
    const char* configuration;
  } cases[] = {
      {"[CHOOSE]:C:\\Temp\\list.txt", "[CHOOSE]", "C:\\Temp\\list.txt", "VNTRL.INI"},
      {"  [auto] : C:\\My Temp\\l.txt  ", "[AUTO]", "C:\\My Temp\\l.txt", "VNTRL.INI"},
      {"My Player:C:\\l.txt/Other.ini", "MY PLAYER", "C:\\l.txt", "Other.ini"},
      {"a/b:C:\\l.txt", "A/B", "C:\\l.txt", "VNTRL.INI"},  // "/" before the first ":"
      {"x:C:\\dir/sub\\l.txt", "X", "C:\\dir", "sub\\l.txt"},
      {"\"[CHOOSE]:C:\\l.txt\"", "\"[CHOOSE]", "C:\\l.txt\"", "VNTRL.INI"},
      {"x:   /c.ini", "X", "", "c.ini"},
  };
  for (const Case& c : cases) {
    std::optional<ParsedCommandLine> parsed = parseArguments(c.text, kCp1252);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->runMode, c.runMode) << c.text;
    EXPECT_EQ(parsed->listFile, c.listFile) << c.text;
    EXPECT_EQ(parsed->configurationName, c.configuration) << c.text;
  }
}

TEST(CommandLineTest, RefusesEverythingElse) {
  for (const char* text : {"", "   ", "no colon", ":C:\\l.txt", "x:", "x:a/b/c", "x:a/",
                           "x:/c.ini", "x:C:\\l.txt/ "})
    EXPECT_FALSE(parseArguments(text, kCp1252)) << text;
}

TEST(CommandLineTest, SeparateArgumentsTakeEverythingAfterTheFirstColon) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<ParsedCommandLine> parsed;
  };
  const Case cases[] = {
      {{"[choose]:/tmp/dc list:1.txt"}, ParsedCommandLine{"[CHOOSE]", "/tmp/dc list:1.txt", "VNTRL.INI"}},
      {{" mpv : /tmp/l.txt ", "other.ini"}, ParsedCommandLine{"MPV", "/tmp/l.txt", "other.ini"}},
      {{}, std::nullopt},
      {{"no colon"}, std::nullopt},
      {{":/tmp/l.txt"}, std::nullopt},
      {{"x:"}, std::nullopt},
      {{"x:/l", "a.ini", "extra"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<ParsedCommandLine> parsed = parseSeparateArguments(c.arguments, kCp1252);
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.arguments.size();
    if (!parsed) continue;
    EXPECT_EQ(parsed->runMode, c.parsed->runMode);
    EXPECT_EQ(parsed->listFile, c.parsed->listFile);
    EXPECT_EQ(parsed->configurationName, c.parsed->configurationName);
  }
}

TEST(CommandLineTest, TheOptionFormNamesTheFilesThemselves) {
  using Strings = std::vector<std::string>;
  struct Case {
    Strings arguments;
    bool usable;
    const char* runMode;
    const char* configuration;
    Strings files;
  };
  const Case cases[] = {
      {{"--files", "[choose]", "C:\\a.mp3", "C:\\Music\\"}, true, "[CHOOSE]", "VNTRL.INI",
       {"C:\\a.mp3", "C:\\Music\\"}},
      {{"--files", "--config", " Other.ini ", "My Player", "--not-an-option.mp3"}, true,
       "MY PLAYER", "Other.ini", {"--not-an-option.mp3"}},
      {{"--config", "Other.ini", "--files", "[AUTO]", "x"}, true, "[AUTO]", "Other.ini", {"x"}},
      {{"--files", "[CHOOSE]"}, false, "", "", {}},             // no file after MODE
      {{"--files"}, false, "", "", {}},                         // no MODE
      {{"--config", "a.ini", "[CHOOSE]", "x"}, false, "", "", {}},  // no --files
      {{"--files", "--config"}, false, "", "", {}},             // --config without NAME
      {{"--files", "--verbose", "[CHOOSE]", "x"}, false, "", "", {}},
      {{"--help", "x"}, false, "", "", {}},
  };
  for (const Case& c : cases) {
    const std::optional<ParsedCommandLine> parsed = parseOptions(c.arguments, kCp1252, true);
    ASSERT_EQ(parsed.has_value(), c.usable) << c.arguments[0] << " " << c.arguments.size();
    if (!parsed) continue;
    EXPECT_EQ(parsed->request, CommandLineRequest::Run);
    EXPECT_EQ(parsed->runMode, c.runMode);
    EXPECT_EQ(parsed->configurationName, c.configuration);
    EXPECT_EQ(parsed->files, std::optional<Strings>(c.files));
  }
}

TEST(CommandLineTest, RequestsStandAloneAndSendToOnlyWhereThereIsSuchAMenu) {
  const std::pair<const char*, CommandLineRequest> requests[] = {
      {"--help", CommandLineRequest::Help},
      {"--version", CommandLineRequest::Version},
      {"--install-send-to", CommandLineRequest::InstallSendTo},
      {"--uninstall-send-to", CommandLineRequest::UninstallSendTo}};
  for (const auto& [option, request] : requests) {
    const std::optional<ParsedCommandLine> parsed = parseOptions({option}, kCp1252, true);
    ASSERT_TRUE(parsed) << option;
    EXPECT_EQ(parsed->request, request) << option;
    const bool sendTo = request == CommandLineRequest::InstallSendTo ||
                        request == CommandLineRequest::UninstallSendTo;
    EXPECT_EQ(parseOptions({option}, kCp1252, false).has_value(), !sendTo) << option;
  }
  EXPECT_TRUE(isOptionForm({"--files"}));
  EXPECT_FALSE(isOptionForm({"[CHOOSE]:/tmp/list"}));
  EXPECT_FALSE(isOptionForm({}));
}

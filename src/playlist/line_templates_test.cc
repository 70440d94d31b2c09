#include "playlist/line_templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "playlist/player_profile.h"
#include "playlist/playlist_writer.h"
#include "playlist/test_writer_run.h"

namespace {

using Files = std::vector<std::string>;

struct TemplateCase {
  std::string name;
  std::string firstLine, codeLine, endLine;
  Files fileSet;
  std::string content;
};

TEST(LineTemplatesTest, FillsTheLineTemplates) {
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

TEST(LineTemplatesTest, Utf8WithoutMarkAndXmlSafeVariables) {
  WriterRun t;
  t.run.profile.encoding = PlaylistEncoding::Utf8;
  t.run.profile.escapeMode = EscapeMode::Xml;
  t.run.profile.codeLine = "<location>$FILEURI_</location><title>$FILENAME_</title>$FULLFILENAME_";
  t.run.fileSet = {"C:\\R&B\\\xD0\x96 <1>.mp3"};
  EXPECT_EQ(t.write(),
            "<location>file:///C:/R%26B/%D0%96%20%3C1%3E.mp3</location>"
            "<title>\xD0\x96 &lt;1&gt;.mp3</title>C:\\R&amp;B\\\xD0\x96 &lt;1&gt;.mp3\r\n");
}

TEST(LineTemplatesTest, LinesComeOutAsTheReplacementsOneAfterTheOtherMakeThem) {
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
    for (EscapeMode escapeMode : {EscapeMode::None, EscapeMode::Xml}) {
      SimPlatform sim;
      PlayerProfile profile;
      profile.encoding = PlaylistEncoding::Utf8;
      profile.escapeMode = escapeMode;
      profile.codeLine = lineTemplate;
      std::string want;
      for (size_t i = 0; i < files.size(); ++i)
        want += codeLineText(lineTemplate, files[i], i + 1, files.size(),
                             CodeLineStyle{escapeMode == EscapeMode::Xml, '\\'}) +
                "\r\n";
      EXPECT_EQ(playlistContent(sim, profile, entries), want)
          << lineTemplate << static_cast<int>(escapeMode);
    }
  }
}

TEST(LineTemplatesTest, AVerbatimEntrysNamePartEndsAtASlashOrTheSeparator) {
  CodeLineStyle style{true, '\\', true};
  EXPECT_EQ(codeLineText("$FULLFILENAME_|$FILENAME_|$FILEURI_", "http://x/a%20b.mp3?q=1&amp;r", 1,
                         1, style),
            "http://x/a%20b.mp3?q=1&amp;r|a%20b.mp3?q=1&amp;r|http://x/a%20b.mp3?q=1&amp;r");
}

}  // namespace

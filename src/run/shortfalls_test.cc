#include "run/shortfalls.h"

#include <gtest/gtest.h>

#include "messages/message_table.h"
#include "run/run_state.h"

namespace {

MessageTable table() {
  return parseMessageTable(
      "60=[^NUMBER^] untrue, first [^FILE^] ([^CHOSENPLAYER^])\r\n"
      "63=Not written: [^PLAYLIST^] ([^CHOSENPLAYER^])\r\n"
      "64=[^NUMBER^] folders incomplete, first [^FOLDER^] ([^CHOSENPLAYER^])\r\n"
      "65=Unread: [^PLAYLIST^] ([^CHOSENPLAYER^])\r\n"
      "66=[^NUMBER^] unwritable, first [^FILE^] ([^CHOSENPLAYER^])\r\n");
}

TEST(ShortfallsTest, EachShortfallHasItsMessageAndTheWrittenOnesShareOneText) {
  RunShortfalls none;
  RunShortfalls folders;
  folders.incompleteFolders = 3;
  folders.firstIncompleteFolder = "C:\\Music\\Locked\\";
  RunShortfalls both = folders;
  both.untrueEntries = 2;
  both.firstUntrueEntry = "C:\\a.mp3";
  RunShortfalls all = both;
  all.unwritableEntries = 1;
  all.firstUnwritableEntry = "/m/a\nb.mp3";
  RunShortfalls notWritten = both;
  notWritten.playlistNotWritten = true;
  RunShortfalls unread = notWritten;
  unread.oldPlaylistUnread = true;

  struct Case {
    const RunShortfalls* shortfalls;
    std::string want;
  } cases[] = {
      {&none, ""},
      {&folders, "3 folders incomplete, first C:\\Music\\Locked\\ (TUNE)"},
      {&both,
       "3 folders incomplete, first C:\\Music\\Locked\\ (TUNE)\r\n\r\n"
       "2 untrue, first C:\\a.mp3 (TUNE)"},
      {&all,
       "3 folders incomplete, first C:\\Music\\Locked\\ (TUNE)\r\n\r\n"
       "1 unwritable, first /m/a\nb.mp3 (TUNE)\r\n\r\n"
       "2 untrue, first C:\\a.mp3 (TUNE)"},
      // Nothing reached the playlist: only the failed write is told.
      {&notWritten, "Not written: C:\\V\\VNTRLlaylist.m3u (TUNE)"},
      {&unread, "Unread: C:\\V\\VNTRLlaylist.m3u (TUNE)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shortfallText(table(), *c.shortfalls, "TUNE", "C:\\V\\VNTRLlaylist.m3u"), c.want);
}

}  // namespace

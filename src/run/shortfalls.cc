#include "run/shortfalls.h"

#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/text.h"

std::string shortfallText(const MessageTable& messages, const RunShortfalls& shortfalls,
                          const std::string& runMode, const std::string& playlistPath) {
  const Placeholders playlist = {{"[^PLAYLIST^]", playlistPath}, {"[^CHOSENPLAYER^]", runMode}};
  // Nothing was written: what the folders or the names would have changed
  // in the new playlist does not reach the player either.
  if (shortfalls.oldPlaylistUnread) return messageText(messages, kMessageOldPlaylistUnread, playlist);
  if (shortfalls.playlistNotWritten)
    return messageText(messages, kMessagePlaylistNotWritten, playlist);
  std::string text;
  auto add = [&text](const std::string& paragraph) {
    if (paragraph.empty()) return;
    if (!text.empty()) text += "\r\n\r\n";
    text += paragraph;
  };
  if (shortfalls.incompleteFolders > 0)
    add(messageText(
        messages, kMessageIncompleteFolders,
        {{"[^NUMBER^]", decimal(static_cast<long long>(shortfalls.incompleteFolders))},
         {"[^FOLDER^]", shortfalls.firstIncompleteFolder},
         {"[^CHOSENPLAYER^]", runMode}}));
  if (shortfalls.unwritableEntries > 0)
    add(messageText(messages, kMessageUnwritableEntries,
                    {{"[^NUMBER^]", decimal(static_cast<long long>(shortfalls.unwritableEntries))},
                     {"[^FILE^]", shortfalls.firstUnwritableEntry},
                     {"[^CHOSENPLAYER^]", runMode}}));
  if (shortfalls.untrueEntries > 0)
    add(messageText(messages, kMessageUntrueEntries,
                    {{"[^NUMBER^]", decimal(static_cast<long long>(shortfalls.untrueEntries))},
                     {"[^FILE^]", shortfalls.firstUntrueEntry},
                     {"[^CHOSENPLAYER^]", runMode}}));
  return text;
}

void tellShortfalls(RunState& run, const std::string& playlistPath) {
  const RunShortfalls& s = run.shortfalls;
  // Told even where the language file has no text for it (an older
  // Default.LNG): an empty box still says that something went wrong.
  if (!s.oldPlaylistUnread && !s.playlistNotWritten && s.incompleteFolders == 0 &&
      s.untrueEntries == 0 && s.unwritableEntries == 0)
    return;
  showMessage(run, shortfallText(messageTable(run), s, run.runMode, playlistPath),
              kStyleExclamation);
}

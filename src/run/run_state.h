// The run-wide state: every value that lives for the whole run, created once
// and read by the later stages.
#ifndef VANTOREL_RUN_RUN_STATE_H_
#define VANTOREL_RUN_RUN_STATE_H_

#include <optional>
#include <string>
#include <vector>

#include "config/automation_rules.h"
#include "config/configuration.h"
#include "config/look_settings.h"
#include "dialogs/option_choices.h"
#include "messages/message_table.h"
#include "playlist/player_profile.h"
#include "run/folders.h"
#include "platform/platform.h"
#include "selection/file_set.h"
#include "text/code_page.h"

struct Platform;

// What went wrong on the way without ending the run but changes what the
// player gets: told together, in one message, after the playlist is written
// and before the player starts.
struct RunShortfalls {
  // Selected folders or folders below them whose listing failed or broke
  // off: files in them may be missing.
  size_t incompleteFolders = 0;
  std::string firstIncompleteFolder;
  // Adding to an old playlist that is there but cannot be read: it is left
  // as it was, nothing is written.
  bool oldPlaylistUnread = false;
  // The playlist could not be written: the old one (if any) is unchanged.
  bool playlistNotWritten = false;
  // Entries an ANSI playlist names untruly, the first of them.
  size_t untrueEntries = 0;
  std::string firstUntrueEntry;
  // Entries whose names no line of the playlist can hold (a line break, or
  // bytes that are no UTF-8 in a UTF-16 playlist), the first of them.
  size_t unwritableEntries = 0;
  std::string firstUnwritableEntry;
};

struct RunState {
  explicit RunState(Platform& p) : platform(p) {}
  Platform& platform;

  CodePage codePage;        // the active ANSI code page, read first
  HostConventions host;     // the system's paths, command line and editor
  Folders folders;
  // The texts of the language file, read at the first message that needs
  // them (messageTable) while messagesDue is set: a run that shows nothing
  // never reads that file.
  MessageTable messages;
  bool messagesDue = false;
  std::string runMode;
  std::string listFile;
  // The selected files and folders named on the command line (--files), in
  // place of a list file.
  std::optional<std::vector<std::string>> namedFiles;
  std::string configurationName = kDefaultConfigurationName;
  std::vector<std::string> configurationLines;
  // The look settings, read from the look file at the first dialog that
  // needs them (lookSettings) while lookDue is set.
  LookSettings look;
  bool lookDue = false;
  AutomationRules rules;
  FileSet fileSet;
  OptionChoices options;
  PlayerProfile profile;
  RunShortfalls shortfalls;
};

#endif  // VANTOREL_RUN_RUN_STATE_H_

// The numbered message texts of the active language file, and the message
// boxes that show them.
#ifndef VANTOREL_MESSAGES_MESSAGE_TABLE_H_
#define VANTOREL_MESSAGES_MESSAGE_TABLE_H_

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Platform;
struct RunState;

constexpr const char* kProgramTitle = "Vantorel v1.53";
constexpr const char* kAutomationTitle = "Vantorel Automation";

// Messages added after the first table: entries that an ANSI playlist could
// not hold truly ([^NUMBER^] of them, the first being [^FILE^]), an ESCAPE
// value other than 0 or 1, and retrieval expressions that need too much work
// on an old playlist line ([^READER^]). Then the failures that change what
// the player gets ([^PLAYLIST^] the playlist's path): the playlist could not
// be written; [^NUMBER^] folders could not be listed completely, the first
// being [^FOLDER^]; the old playlist to add to could not be read; names
// that no line of the playlist can hold ([^NUMBER^], the first [^FILE^]).
constexpr int kMessageUntrueEntries = 60;
constexpr int kMessageBadEscape = 61;
constexpr int kMessageReadBackTooMuchWork = 62;
constexpr int kMessagePlaylistNotWritten = 63;
constexpr int kMessageIncompleteFolders = 64;
constexpr int kMessageOldPlaylistUnread = 65;
constexpr int kMessageUnwritableEntries = 66;
// The usage (--help); the Send To shortcuts made in [^FOLDER^], removed
// ([^NUMBER^] of them), or the folder not changed.
constexpr int kMessageUsage = 67;
constexpr int kMessageSendToInstalled = 68;
constexpr int kMessageSendToRemoved = 69;
constexpr int kMessageSendToFailed = 70;

// Texts longer than this (in bytes) are cut, at a character boundary: a
// message box is no place for more, and a language line of placeholders
// must not grow without bound.
constexpr size_t kMaxMessageLength = 16384;

struct MessageTable {
  std::array<std::string, 100> texts;  // message n is texts[n - 1]
};

// Parses the text of a language file: "number=text" lines, "\n" marks
// turned into CR LF, everything else ignored.
MessageTable parseMessageTable(std::string_view fileText);
// Loads "Default.LNG" from the program folder; an unreadable file leaves
// every text empty.
void loadMessageTable(RunState& run);
// The message table of the run: loaded at the first call while the run has
// it due (RunState::messagesDue), else as it stands.
const MessageTable& messageTable(RunState& run);

using Placeholders = std::vector<std::pair<std::string, std::string>>;
// Message n (1 to 100) with each placeholder replaced by its value, pair by
// pair in the given order.
std::string messageText(const MessageTable& table, int number,
                        const Placeholders& placeholders = {});

// Shows a message box without owner; returns the button that closed it.
int showMessage(RunState& run, const std::string& text, int style,
                const std::string& title = kProgramTitle);

#endif  // VANTOREL_MESSAGES_MESSAGE_TABLE_H_

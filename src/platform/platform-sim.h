// The simulated Windows machine: files and folders, registry values, system
// folders, a screen, a clock and a user who answers message boxes and dialogs
// from a script. The unit tests of every stage and vantorel-sim run the
// program against it; everything the run does to the machine or shows to the
// user is recorded as a list of events.
//
// Windows behaviour that the program relies on is reproduced: names compare
// without regard to case and keep the case they were created with; a folder
// lists its entries in the order in which they were added (an implied parent
// folder at the place of its first mention, the program's own file first in
// its folder); "*" and "?" masks, which match an entry's short name as well as
// its long one; a run lists all entries of a folder once, as the real layers
// do; the attribute bits; copies and writes that fail in a write-protected or
// missing folder or over a read-only file (a copy also over a hidden or
// system file); registry texts with their NUL and the buffer of 260 UTF-16
// code units; a Unicode file system with optional short 8.3 names; the ANSI
// code pages 1250, 1251, 1252 and 65001; a started program named by its
// command line as the Windows C runtime splits it (splitWindowsCommandLine).
#ifndef VANTOREL_PLATFORM_PLATFORM_SIM_H_
#define VANTOREL_PLATFORM_PLATFORM_SIM_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/option_choices.h"
#include "platform/platform.h"
#include "text/windows_code_pages.h"

// A scenario that cannot be played through: an answer for another dialog
// than the one shown, a button the message box does not have, a control that
// does not exist, actions left over, a bad path in the machine's setup... It
// is thrown out of the platform calls and ends the simulation; the program's
// own code holds no resources that unwinding could leak.
struct ScenarioError {
  std::string why;
};

// ---------------------------------------------------------------------------
// The user's script.

// One thing the user does in a dialog.
struct SimAction {
  enum class Kind {
    Select,  // accept the drop-down entry `text` (CBN_SELENDOK)
    Click,   // click the control `id`
    Enter,   // the Enter key: the default button, else control 1, else nothing
    Escape,  // the Escape key: control 2 where the dialog has one, else nothing
    Close,   // the system close command (Alt+F4)
  };
  Kind kind = Kind::Close;
  std::string text;
  int id = 0;

  static SimAction select(std::string entry) { return {Kind::Select, std::move(entry), 0}; }
  static SimAction click(int control) { return {Kind::Click, {}, control}; }
  static SimAction enter() { return {Kind::Enter, {}, 0}; }
  static SimAction escape() { return {Kind::Escape, {}, 0}; }
  static SimAction close() { return {Kind::Close, {}, 0}; }
};

// The user's answer to the next message box or dialog.
struct SimAnswer {
  enum class Kind { MessageBox, Dialog };
  Kind kind = Kind::MessageBox;
  int button = 0;          // MessageBox: the button that closes it
  std::string dialog;      // Dialog: the name of the dialog it is meant for
  std::vector<SimAction> actions;

  static SimAnswer messageBox(int buttonId) { return {Kind::MessageBox, buttonId, {}, {}}; }
  static SimAnswer dialogActions(std::string name, std::vector<SimAction> steps) {
    return {Kind::Dialog, 0, std::move(name), std::move(steps)};
  }
};

// ---------------------------------------------------------------------------
// What the run did, in the order it happened.

struct SimEvent {
  enum class Kind { MessageBox, Dialog, Copy, ClearAttributes, Write, Start, Shortcut, Delete };
  Kind kind = Kind::MessageBox;

  // MessageBox.
  std::string text;
  std::string title;
  int style = 0;
  int button = 0;

  // Dialog: the dialog as it was described when it opened (`options` of the
  // description is cleared, see below), its result, and the result's name
  // when the dialog gives one (the choose box's "cancel" and "edit"); the
  // option choices after the dialog when it reported them; the radio buttons
  // checked when it ended.
  DialogDescription dialog;
  int result = 0;
  std::string resultName;
  std::optional<OptionChoices> options;
  std::vector<int> checkedRadios;

  // MessageBox and Dialog: shown after the last answer, closed by default.
  bool unanswered = false;

  // Copy: from, to. ClearAttributes, Write, Shortcut and Delete: path.
  // Write: bytes. Shortcut: the program it starts (to), its arguments
  // (commandLine) and its description (text).
  std::string from;
  std::string to;
  std::string path;
  std::string bytes;

  // Start.
  std::string commandLine;
  int show = 0;

  // Copy, Write, ClearAttributes, Shortcut, Delete: it worked. Start: the
  // process was started.
  bool ok = false;
};

// ---------------------------------------------------------------------------

constexpr int kDefaultCodePage = 1252;
constexpr const char* kSimDefaultProgram = "C:\\Vantorel\\Vantorel.exe";

// A full path of the simulated machine ("C:\dir\name"; "/" counts as "\",
// "." and ".." are resolved, trailing dots and spaces of names dropped, as
// Windows does) reduced to the form in which names are compared. Nothing for
// paths that are not full paths with a drive letter.
std::optional<std::string> simPathKey(std::string_view path);

struct SimPlatform : Platform {
  // The machine holds the program's own file (empty) at programPath; its
  // folders exist and come first in their parents' listings.
  explicit SimPlatform(const std::string& programPath = kSimDefaultProgram);

  // --- The machine. Set these before the run. ---

  // Adds a file, or replaces the content and attributes of an existing one
  // (which keeps its place in the listing). The folders above it are created
  // where missing. Attributes: kAttributeReadOnly, Hidden, System, Archive.
  // Throws ScenarioError when the path is no full path or meets a file where
  // a folder is needed (or the reverse).
  void addFile(const std::string& path, const std::string& content = std::string(),
               uint32_t attributes = 0);
  // Adds a folder (and the folders above it), or sets the attributes of an
  // existing one.
  void addFolder(const std::string& path, uint32_t attributes = 0);
  // A file that exists but cannot be opened for reading (nor copied from).
  void setUnreadable(const std::string& path, bool unreadable = true);
  // A folder in which files cannot be created, overwritten or copied to.
  void setDenyWrite(const std::string& folder, bool denyWrite = true);
  // The short 8.3 name of an existing file or folder.
  void setShortName(const std::string& path, const std::string& shortName);

  // Faults. A folder whose disk is full after `bytes`: a file written or
  // copied into it that is longer fails, and the old file stays. A file
  // that cannot be copied from. A folder whose listing fails after
  // `entries` names. A file that vanishes once it has been listed: it
  // behaves as any file until a folder listing has named it; from then on
  // listings still name it and every other operation finds nothing there,
  // until a file is written or copied to its path, which is a new file.
  void setDiskFullAfter(const std::string& folder, size_t bytes);
  void setCopyFails(const std::string& path);
  void setListingFailsAfter(const std::string& folder, size_t entries);
  void setVanishes(const std::string& path);

  // Registry values below HKEY_LOCAL_MACHINE (key and value names compare
  // without regard to case). setRegistryText stores the text with its
  // terminating NUL, as a string value is stored; setRegistryBytes stores the
  // bytes exactly.
  void setRegistryText(const std::string& key, const std::string& value, const std::string& text);
  void setRegistryBytes(const std::string& key, const std::string& value,
                        const std::string& bytes);
  void removeRegistryValue(const std::string& key, const std::string& value);

  std::optional<std::string> windowsDirectory = std::string("C:\\Windows");
  std::optional<std::string> systemDirectory = std::string("C:\\Windows\\System32");
  // The user's Send To folder, ending with "\\"; nothing: the call fails.
  std::optional<std::string> sendToDirectory =
      std::string("C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\SendTo\\");
  std::string processCommandLine;
  // The conventions the machine reports; tests of other systems' rules set
  // them (the file system stays a Windows one).
  HostConventions host;
  WorkArea screenWorkArea{0, 0, 1920, 1040};
  uint32_t clock = 0;
  int codePage = kDefaultCodePage;  // one of those codePageSupported accepts

  // The script, consumed from the front. Once it is used up, a message box
  // is closed with its first button and a dialog gets the system close
  // command. A run shows each dialog once, the language dialog again after
  // it was closed; a run that goes on showing dialogs (or message boxes)
  // past these limits is taken to be looping and ScenarioError is thrown.
  std::deque<SimAnswer> answers;
  int unansweredDialogLimit = 10;
  int unansweredMessageBoxLimit = 1000;
  void answerMessageBox(int button) { answers.push_back(SimAnswer::messageBox(button)); }
  void answerDialog(const std::string& name, std::vector<SimAction> actions) {
    answers.push_back(SimAnswer::dialogActions(name, std::move(actions)));
  }

  // --- What happened. ---
  std::vector<SimEvent> events;
  // Called with every event as it is recorded (vantorel-sim prints it).
  std::function<void(const SimEvent&)> onEvent;

  // Looking at the machine without going through the program's operations:
  // the content of a file (also of an unreadable one), its attributes, and a
  // folder's entries in listing order (every entry, as "*" with allEntries).
  std::optional<std::string> fileContent(const std::string& path) const;
  std::optional<uint32_t> attributesOf(const std::string& path) const;
  std::vector<std::string> folderEntries(const std::string& folder) const;
  size_t answersLeft() const { return answers.size(); }
  int answersUsed() const { return answersTaken_; }

  // --- Platform ---
  HostConventions conventions() override;
  std::vector<std::string> arguments() override;
  std::optional<std::string> findProgram(const std::string& path) override;
  std::string programFilePath() override;
  std::optional<std::string> readRegistryText(const std::string& key,
                                              const std::string& value,
                                              RegistryView view) override;
  std::optional<std::string> windowsFolder() override;
  std::optional<std::string> systemFolder() override;
  std::string commandLine() override;
  std::vector<std::string> listFolder(const std::string& mask, bool allEntries) override;
  bool visitFolder(const std::string& mask, bool allEntries, const FolderVisitor& visit) override;
  void forgetListedFolders() override { listedFolders_.clear(); }
  std::optional<uint32_t> attributes(const std::string& path) override;
  bool clearAttributes(const std::string& path) override;
  bool copyFile(const std::string& from, const std::string& to) override;
  std::optional<std::string> readFile(const std::string& path) override;
  bool writeFile(const std::string& path, const std::string& bytes) override;
  int messageBox(const std::string& text, const std::string& title, int style) override;
  int runDialog(const DialogDescription& dialog, const DialogHandler& handler) override;
  WorkArea workArea() override;
  bool startProcess(const std::string& commandLine, int showState) override;
  std::optional<std::string> shortPath(const std::string& path) override;
  std::string ansiToUtf8(std::string_view bytes) override;
  std::string ansiFromUtf8(std::string_view text, bool* exact) override;
  uint32_t timeOfDay() override;
  std::optional<std::string> sendToFolder() override;
  bool createShortcut(const std::string& path, const std::string& program,
                      const std::string& arguments, const std::string& description) override;
  bool deleteFile(const std::string& path) override;

 private:
  struct Entry {
    std::string name;  // as created, case kept
    bool folder = false;
    uint32_t attributes = 0;
    std::string content;
    bool unreadable = false;
    bool denyWrite = false;
    std::string shortName;  // empty: none
    std::optional<size_t> diskFullAfter;      // folders
    std::optional<size_t> listingFailsAfter;  // folders
    bool copyFails = false;
    bool vanishes = false;
    bool listed = false;  // a folder listing has named it
    // Gone: a vanishing file that a listing has named.
    bool gone() const { return vanishes && listed; }
  };

  std::string programPath_;
  std::map<std::string, Entry> entries_;                     // by path key
  std::map<std::string, std::vector<std::string>> children_;  // folder key: child keys in order
  std::map<std::pair<std::string, std::string>, std::string> registry_;
  std::set<std::string> listedFolders_;  // folder keys listed whole in this run
  int answersTaken_ = 0;
  int unansweredDialogs_ = 0;
  int unansweredMessageBoxes_ = 0;

  const Entry* find(std::string_view path) const;
  Entry* find(std::string_view path);
  Entry& ensureEntry(const std::string& path, bool folder);
  bool canReplace(std::string_view path, bool overHiddenOrSystem, size_t size,
                  std::string* key) const;
  Entry& existingEntry(const std::string& path, bool folder, const char* what);
  bool programExists(const std::string& name) const;
  void record(SimEvent event);
  void countUnanswered(int& count, int limit);
};

#endif  // VANTOREL_PLATFORM_PLATFORM_SIM_H_

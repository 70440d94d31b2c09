// The one doorway between the program's logic and the operating system.
//
// Every stage of a run reaches the machine only through a Platform: the real
// Windows layer (platform-win32.cc) or the simulated machine of the tests and
// of vantorel-sim (platform-sim.cc). Every text is UTF-8 and may hold any
// Unicode character: paths, names, registry values, message and dialog texts,
// command lines. Each layer converts at its own edge to what the system
// speaks; file contents are bytes.
#ifndef VANTOREL_PLATFORM_PLATFORM_H_
#define VANTOREL_PLATFORM_PLATFORM_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct OptionChoices;

// File attribute bits, with the values Windows gives them.
enum : uint32_t {
  kAttributeReadOnly = 0x01,
  kAttributeHidden = 0x02,
  kAttributeSystem = 0x04,
  kAttributeDirectory = 0x10,
  kAttributeArchive = 0x20,
};

// Message box styles and the buttons that close them (Windows values).
enum : int {
  kStyleOk = 0,            // OK, no icon
  kStyleYesNo = 4,         // Yes and No, no icon
  kStyleExclamation = 48,  // OK, exclamation icon
  kStyleInformation = 64,  // OK, information icon
};
enum : int { kButtonOk = 1, kButtonYes = 6, kButtonNo = 7 };

// Show states handed to a started process (Windows SW_* values).
enum : int { kShowHide = 0, kShowNormal = 1, kShowMinimize = 6 };

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// The desktop work area as the system gives it: left, top, right, bottom.
// Width and height are worked out in 64 bits and kept within int, so that
// a system that reports extreme corners gives a huge size, not a wrapped one.
struct WorkArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return clampedInt(static_cast<long long>(right) - left); }
  int height() const { return clampedInt(static_cast<long long>(bottom) - top); }
  static int clampedInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
  }
};

// A font is either a point size (converted with the screen's vertical DPI)
// or a character cell height in pixels, as the choose box's button font is.
struct Font {
  std::string face;
  int points = 0;      // > 0: a point size
  int cellHeight = 0;  // > 0 (and points == 0): a cell height in pixels
  bool operator==(const Font& o) const {
    return face == o.face && points == o.points && cellHeight == o.cellHeight;
  }
};
// A window font's face name holds at most this many characters.
constexpr size_t kFontFaceLength = 31;

enum class ControlKind { Label, Button, DefaultButton, GroupBox, Radio, DropDown };

struct DialogControl {
  std::optional<int> id;  // none: a control without an identifier of its own
  ControlKind kind = ControlKind::Label;
  std::string text;
  Rect rect;  // client-relative pixels
  std::optional<Font> font;  // none: the dialog's font
  std::optional<uint32_t> textColor;   // none: the dialog's (or the system's)
  std::optional<uint32_t> background;  // none: the dialog's (or the system's)
  bool checked = false;     // radio buttons
  bool groupStart = false;  // WS_GROUP
  bool tabStop = false;     // WS_TABSTOP
  std::vector<std::string> items;  // drop-down entries in the order shown
};

// A control with these fields set and the others at their defaults.
inline DialogControl dialogControl(std::optional<int> id, ControlKind kind, std::string text,
                                   Rect rect, bool tabStop) {
  DialogControl control;
  control.id = id;
  control.kind = kind;
  control.text = std::move(text);
  control.rect = rect;
  control.tabStop = tabStop;
  return control;
}

// Everything a platform layer needs to put a modal dialog on the screen.
// The window is a pop-up with a title bar and a dialog frame, without system
// menu or owner; its client area is exactly clientWidth x clientHeight.
struct DialogDescription {
  std::string name;  // "language", "choose" or "question"
  std::string title;
  int clientWidth = 0;
  int clientHeight = 0;
  bool centred = true;  // centred in the work area, else the window's
  int x = 0;            // top-left corner is at (x, y) on the screen
  int y = 0;
  Font font;
  std::optional<uint32_t> background;  // none: system colours
  std::optional<uint32_t> textColor;
  std::vector<DialogControl> controls;  // in creation (and tab) order

  // Read only by layers that record what happened (the simulator's
  // transcript); the Windows layer ignores them. resultNames: the words for
  // results that stand for no number of their own (the choose box's
  // {kChooseBoxCancel, "cancel"}, {kChooseBoxEdit, "edit"}). options: the
  // option choices that the handler sets, read once the dialog has ended.
  std::vector<std::pair<int, std::string>> resultNames;
  const OptionChoices* options = nullptr;
};

// What the user did in a dialog. The platform layer turns Enter into a Click
// on the default button (or on control 1 when there is none), Escape into a
// Click on control 2 where the dialog has one, and the system close command
// (Alt+F4) into Close.
struct DialogEvent {
  enum class Kind { Click, Select, Close };
  Kind kind = Kind::Click;
  int id = 0;        // Click, Select: the control
  std::string text;  // Select: the accepted drop-down entry
};

// The dialog's logic: answers each event with the dialog's result, which ends
// the dialog, or with nothing, which keeps it open.
using DialogHandler = std::function<std::optional<int>(const DialogEvent&)>;

// Told each entry of a folder listing: its bare name (valid during the call
// only) and whether it is a folder.
using FolderVisitor = std::function<void(std::string_view name, bool folder)>;

// Takes the pieces of a file's content, in order (see writeFileInPieces).
using ContentSink = std::function<void(std::string_view piece)>;
// Hands a file's content to the sink; false lets the content go: the file is
// then left as it was, as after a failed write.
using ContentProducer = std::function<bool(const ContentSink&)>;

// The registry as 32-bit programs see it (their own Program Files folder on
// 64-bit Windows), or the system's native view.
enum class RegistryView { Programs32, Native };

// Registry texts are read into a zero-filled buffer of this many bytes.
constexpr size_t kRegistryTextSize = 260;

// What differs between the systems a layer can run on.
struct HostConventions {
  char separator = '\\';          // between the names of a path
  bool singleCommandLine = true;  // the arguments come as one command line
                                  // ("MODE:LIST/OTHER.INI"); else one by one
  bool lineFeedEndsLines = false;  // text files may end their lines at a lone LF
  std::string editor = "Notepad.exe";  // started on the configuration file
  bool console = false;  // started from a terminal's conventions: --help and
                         // --version answer on standard output, and a
                         // command line that cannot be used is also told
                         // on standard error
  bool sendToMenu = true;  // Windows Explorer's Send To menu: the options
                           // --install-send-to and --uninstall-send-to
};

struct Platform {
  virtual ~Platform() = default;

  virtual HostConventions conventions() = 0;
  // The program's arguments without its own name, for systems that hand
  // them over one by one.
  virtual std::vector<std::string> arguments() = 0;
  // The program file that a player setting names: the path itself when it
  // names an existing file; on systems with a search path, a bare name is
  // looked up there, and only an executable file counts. Nothing when there
  // is none.
  virtual std::optional<std::string> findProgram(const std::string& path) = 0;

  // Full path of the running program's own file.
  virtual std::string programFilePath() = 0;
  // A text value below HKEY_LOCAL_MACHINE, opened for reading in the given
  // view: the text the system stored, its NULs kept (a terminating NUL
  // included), or nothing when the key or value cannot be read or is longer
  // than kRegistryTextSize UTF-16 code units.
  virtual std::optional<std::string> readRegistryText(const std::string& key,
                                                      const std::string& value,
                                                      RegistryView view) = 0;
  virtual std::optional<std::string> windowsFolder() = 0;
  virtual std::optional<std::string> systemFolder() = 0;
  // The whole process command line, the program's own name included.
  virtual std::string commandLine() = 0;

  // Bare names of the entries matching mask ("C:\dir\*", "C:\x\Language\*.LNG")
  // in the order the file system returns them, without "." and "..".
  // allEntries: hidden and system files and folders count too; otherwise
  // only ordinary files (read-only and archive ones included).
  virtual std::vector<std::string> listFolder(const std::string& mask, bool allEntries) = 0;
  // The entries that listFolder(mask, allEntries) gives, in the same order,
  // each told to visit with whether it is a folder. False when the listing
  // is incomplete: the folder could not be listed, or the listing broke off
  // (the entries before the break have been visited). A folder that has no
  // entries, or one that a layer leaves out because this run has listed it
  // already (reached again through a link), is complete. This one asks
  // attributes() for every entry and cannot tell a failure; a layer whose
  // listing tells the kinds already does without.
  virtual bool visitFolder(const std::string& mask, bool allEntries, const FolderVisitor& visit);
  // Forgets which folders this run has listed whole: a new walk of the
  // selection lists each of them again (once).
  virtual void forgetListedFolders() {}
  // Attributes of a file or folder, or nothing when the path does not exist.
  virtual std::optional<uint32_t> attributes(const std::string& path) = 0;
  // Clears read-only, hidden, system and archive. False when it failed.
  virtual bool clearAttributes(const std::string& path) = 0;
  // Copies, overwriting the destination. False when it failed.
  virtual bool copyFile(const std::string& from, const std::string& to) = 0;
  // The whole content of a file, or nothing when it cannot be opened.
  virtual std::optional<std::string> readFile(const std::string& path) = 0;
  // Writes a whole file. The old file at path is replaced only once the new
  // content is complete: on failure it is left as it was. False on failure.
  virtual bool writeFile(const std::string& path, const std::string& bytes) = 0;
  // Writes a whole file as writeFile does, its content made piece by piece:
  // produce is called once and hands every piece to the sink, in order, so
  // that the layer need not hold the whole content at once. Whether the old
  // file can be replaced is asked only once produce has returned, so that it
  // may still make the file writable. False when produce returned false (the
  // file is left as it was) or the write failed. This one gathers the pieces
  // and calls writeFile.
  virtual bool writeFileInPieces(const std::string& path, const ContentProducer& produce);

  // A modal message box without owner; returns the button that closed it.
  virtual int messageBox(const std::string& text, const std::string& title, int style) = 0;
  // Shows a modal dialog and feeds the user's actions to the handler until it
  // returns a result, which is returned here.
  virtual int runDialog(const DialogDescription& dialog, const DialogHandler& handler) = 0;
  virtual WorkArea workArea() = 0;

  // Starts a process from a whole command line with the given show state and
  // does not wait for it. False when it could not be started.
  virtual bool startProcess(const std::string& commandLine, int showState) = 0;
  // The short 8.3 form of an existing path, or nothing when the path or one
  // of its names has none (volumes where short names are turned off).
  virtual std::optional<std::string> shortPath(const std::string& path) = 0;

  // Bytes in the active ANSI code page as UTF-8 (what the system does not
  // define becomes U+FFFD), and UTF-8 as such bytes: a character that the
  // code page cannot hold becomes "?" and sets *exact to false (exact may be
  // null). No best-fit characters are substituted. A system whose names are
  // bytes in UTF-8 (Linux) keeps bytes that are no UTF-8 as they are, both
  // ways, since they name files all the same.
  virtual std::string ansiToUtf8(std::string_view bytes) = 0;
  virtual std::string ansiFromUtf8(std::string_view text, bool* exact) = 0;
  // A clock value to seed a random generator with.
  virtual uint32_t timeOfDay() = 0;

  // Writes a text to standard output or (error) standard error, where the
  // system has a console (HostConventions::console); line ends as the
  // system has them. Nothing elsewhere.
  virtual void writeConsole(const std::string& text, bool error);

  // Windows Explorer's "Send to" menu: the user's Send To folder (ending
  // with the separator), or nothing where the system has none.
  virtual std::optional<std::string> sendToFolder();
  // Makes (or replaces) a shortcut file at path that starts program with
  // the arguments and shows description as its tip. False when it failed.
  virtual bool createShortcut(const std::string& path, const std::string& program,
                              const std::string& arguments, const std::string& description);
  // Deletes a file. False when it failed or there was none.
  virtual bool deleteFile(const std::string& path);

  // Conveniences built on the operations above.
  bool fileExists(const std::string& path) {
    auto a = attributes(path);
    return a && !(*a & kAttributeDirectory);
  }
  bool folderExists(const std::string& path) {
    auto a = attributes(path);
    return a && (*a & kAttributeDirectory);
  }
  // A text file as UTF-8: UTF-16 or UTF-8 by its byte-order mark, UTF-8 when
  // its bytes are UTF-8 with a multi-byte sequence, else the ANSI code page.
  // Where lines may end at a lone LF, such a LF becomes CR LF, so that one
  // line rule serves everywhere. Nothing when it cannot be opened.
  std::optional<std::string> readTextFile(const std::string& path);
};

#endif  // VANTOREL_PLATFORM_PLATFORM_H_

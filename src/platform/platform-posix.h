// A POSIX machine (Linux): every Platform operation done with the system's
// own calls on real files, and the screen (message boxes, dialogs, the work
// area) handed to a PosixScreen, which platform-fltk.cc draws with FLTK.
//
// Conventions: paths use "/"; the arguments come one by one; text files may
// end their lines at a lone LF; the editor is xdg-open; a player named by a
// bare name is looked up in PATH. There is no registry, no Windows or System
// folder and no short name: those ask for nothing and get nothing. The "code
// page" of names and texts is UTF-8, and names are bytes: bytes that are no
// UTF-8 (a name written in another encoding) are kept as they are, so that a
// name read from a list file or an old playlist names the same file.
//
// The program folder:
// - Portable mode: a VNTRL.INI beside the executable makes the executable's
//   folder the program folder, as on Windows.
// - Installed mode (otherwise): the program folder is the user's folder,
//   $XDG_CONFIG_HOME/vantorel/ (~/.config/vantorel/ by default). While it
//   holds no VNTRL.INI (the first run), what it lacks of VNTRL.INI,
//   VNTRL_Look.INI and the Language folder's files is copied there from the
//   shared data folder (<prefix>/share/vantorel/). Default.LNG is not copied,
//   so that the first run asks for the language. The playlists are written
//   there too.
// Inside the program folder, names are found whatever their case, as on
// Windows (Default.lng and Default.LNG are one file); every other path is
// taken exactly as it is written.
#ifndef VANTOREL_PLATFORM_PLATFORM_POSIX_H_
#define VANTOREL_PLATFORM_PLATFORM_POSIX_H_

#include <sys/types.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "text/command_line_quoting.h"

// Where message boxes and dialogs are shown.
struct PosixScreen {
  virtual ~PosixScreen() = default;
  virtual int messageBox(const std::string& text, const std::string& title, int style) = 0;
  virtual int runDialog(const DialogDescription& dialog, const DialogHandler& handler) = 0;
  virtual WorkArea workArea() = 0;
};

// What the layer takes from the process and its environment.
struct PosixEnvironment {
  std::string executable;              // the running program's file, absolute
  std::vector<std::string> arguments;  // without the program's own name
  std::string dataFolder;              // the shared data folder, ending in "/"
  std::string configHome;              // the user's configuration folder
  std::string searchPath;              // PATH

  // The running process: /proc/self/exe, the shared data folder at
  // dataFromBin relative to the executable's folder ("../share/vantorel"
  // for /usr/bin/vantorel), $XDG_CONFIG_HOME (an absolute one) or
  // $HOME/.config, and $PATH.
  static PosixEnvironment current(int argc, char** argv, const std::string& dataFromBin);
};

class PosixPlatform : public Platform {
 public:
  // The screen may be null: messages then go to standard error and every
  // dialog is closed at once.
  PosixPlatform(PosixEnvironment environment, PosixScreen* screen);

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
  std::optional<uint32_t> attributes(const std::string& path) override;
  bool clearAttributes(const std::string& path) override;
  bool copyFile(const std::string& from, const std::string& to) override;
  std::optional<std::string> readFile(const std::string& path) override;
  bool writeFile(const std::string& path, const std::string& bytes) override;
  bool writeFileInPieces(const std::string& path,
                         const std::function<void(const ContentSink&)>& produce) override;

  int messageBox(const std::string& text, const std::string& title, int style) override;
  int runDialog(const DialogDescription& dialog, const DialogHandler& handler) override;
  WorkArea workArea() override;

  bool startProcess(const std::string& commandLine, int showState) override;
  std::optional<std::string> shortPath(const std::string& path) override;

  std::string ansiToUtf8(std::string_view bytes) override;
  std::string ansiFromUtf8(std::string_view text, bool* exact) override;
  uint32_t timeOfDay() override;

  // Whether the program folder is the executable's own (portable mode).
  bool portable();

 private:
  // The path as the file system knows it: inside the program folder each
  // name that does not exist as written is matched without regard to case.
  std::string resolve(const std::string& path);
  std::string programFolder();
  // The entries listFolder gives, each with whether it is a folder;
  // *complete: whether the folder was listed to its end.
  std::vector<std::pair<std::string, bool>> listEntries(const std::string& mask, bool allEntries,
                                                        bool* complete);

  PosixEnvironment environment_;
  PosixScreen* screen_;
  std::optional<std::string> programFile_;
  bool portable_ = false;
  // The folders listed whole (device, inode) in this run: each is listed once.
  std::set<std::pair<dev_t, ino_t>> listedFolders_;
};

// The arguments that ask a player for a show state, where the player has
// such an option: mpv gets --window-minimized=yes for the minimised states
// and --window-maximized=yes for the maximised one. Empty otherwise.
std::vector<std::string> showStateArguments(const std::string& program, int showState);

// What a dialog gets where no screen can show it, and nobody can answer it:
// a click on its control 2 (its Cancel) where it has one, else the close
// command; so also a dialog that is shown again after a close (the language
// dialog) ends. A line on standard error says so.
int answerUnseen(const DialogDescription& dialog, const DialogHandler& handler);

// Orders names as Windows lists them on NTFS: by their UTF-16 code units,
// upper-cased; names that are alike then by their bytes.
bool namesInListingOrder(const std::string& a, const std::string& b);

// Whether a name matches a file mask ("*", "*.LNG", "?"), without regard to
// case.
bool matchesFileMask(const std::string& mask, const std::string& name);

#endif  // VANTOREL_PLATFORM_PLATFORM_POSIX_H_

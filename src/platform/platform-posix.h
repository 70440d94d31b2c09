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
//   $XDG_CONFIG_HOME/vantorel/ (~/.config/vantorel/ by default). Every run
//   copies there what it lacks of VNTRL_Look.INI and the Language folder's
//   files from the shared data folder (<prefix>/share/vantorel/), never over
//   a file of the user's, and then, once all of them are there, VNTRL.INI,
//   which marks a first run that was done. Default.LNG is not copied, so that
//   the first run asks for the language. The playlists are written there too.
//   Without HOME (or an absolute XDG_CONFIG_HOME), or where that folder cannot
//   be made or written, the run does not start (startProblem()).
// Inside the program folder, names are found whatever their case, as on
// Windows (Default.lng and Default.LNG are one file); every other path is
// taken exactly as it is written.
//
// A file is written whole and renamed over the old one, in the folder of the
// file that a symbolic link finally leads to (the link stays). The new file
// is made without a name (O_TMPFILE) where it can be, so that a killed run
// leaves nothing; where it gets one, the name is ".vntrl-tmp-" and 12 letters
// or digits, locked while the run writes it, and the next write into that
// folder removes such files that no run holds any more.
//
// A started player gets the standard streams on /dev/null, no other
// descriptor of the program, and every signal in its default handling.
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
  // Whether there is a display to show anything on.
  virtual bool available() = 0;
};

// What the layer takes from the process and its environment.
struct PosixEnvironment {
  std::string executable;              // the running program's file, absolute;
                                       // empty when it cannot be found
  std::string startedAs;               // the program's own name as started (argv[0])
  std::vector<std::string> arguments;  // without the program's own name
  std::string dataFolder;              // the shared data folder, ending in "/"
  std::string configHome;              // the user's configuration folder
  std::string searchPath;              // PATH
  bool german = false;                 // the messages before any language file
                                       // can be read are German

  // The running process: its file (findExecutable), the shared data folder at
  // dataFromBin relative to the executable's folder ("../share/vantorel" for
  // /usr/bin/vantorel), $XDG_CONFIG_HOME (an absolute one) or $HOME/.config,
  // $PATH, and the locale's language (germanLocale).
  static PosixEnvironment current(int argc, char** argv, const std::string& dataFromBin);
};

// The running program's file, resolved with realpath: the link
// /proc/self/exe (procExe, nothing where it could not be read), else the
// name it was started by: an absolute path as it is, one with a "/" taken
// from currentFolder, a bare name looked up in searchPath (absolute folders
// only, executable regular files only). Nothing when none leads to a file;
// the current folder is never taken for the program's own.
std::optional<std::string> findExecutable(const std::optional<std::string>& procExe,
                                          const std::string& startedAs,
                                          const std::string& searchPath,
                                          const std::string& currentFolder);

// Whether the locale's language is German, as the C library chooses the
// language of messages: LC_ALL, else LC_MESSAGES, else LANG, the first that
// is set and not empty (null: not set), German when it starts with "de".
bool germanLocale(const char* lcAll, const char* lcMessages, const char* lang);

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
  void forgetListedFolders() override { listedFolders_.clear(); }
  std::optional<uint32_t> attributes(const std::string& path) override;
  bool clearAttributes(const std::string& path) override;
  bool copyFile(const std::string& from, const std::string& to) override;
  std::optional<std::string> readFile(const std::string& path) override;
  bool writeFile(const std::string& path, const std::string& bytes) override;
  bool writeFileInPieces(const std::string& path, const ContentProducer& produce) override;

  int messageBox(const std::string& text, const std::string& title, int style) override;
  int runDialog(const DialogDescription& dialog, const DialogHandler& handler) override;
  WorkArea workArea() override;

  bool startProcess(const std::string& commandLine, int showState) override;
  std::optional<std::string> shortPath(const std::string& path) override;

  std::string ansiToUtf8(std::string_view bytes) override;
  std::string ansiFromUtf8(std::string_view text, bool* exact) override;
  uint32_t timeOfDay() override;
  void writeConsole(const std::string& text, bool error) override;

  // Whether the program folder is the executable's own (portable mode).
  bool portable();
  // Why a run cannot start, in English or German (no language file can be
  // read yet), or nothing: the program's own file cannot be found; or, in
  // installed mode, there is no folder for the user's files, or it cannot be
  // made or written. Settles the program folder first (see the top of this
  // file). Where there is such a problem, programFilePath() names a file in
  // a folder where nothing can be read or written.
  std::optional<std::string> startProblem();

 private:
  // Decides the program folder once; in installed mode makes the user's
  // folder and copies what it lacks of the shared files.
  void settleProgramFolder();
  // The problem of a user's folder that cannot be made or written.
  std::optional<std::string> settleUserFolder(const std::string& user);
  // The path as the file system knows it: inside the program folder each
  // name that does not exist as written is matched without regard to case.
  std::string resolve(const std::string& path);
  std::string programFolder();
  // Hands visit the entries listFolder gives, in their order, each with
  // whether it is a folder; true when the folder was listed to its end.
  bool listEntries(const std::string& mask, bool allEntries, const FolderVisitor& visit);

  PosixEnvironment environment_;
  PosixScreen* screen_;
  bool settled_ = false;
  std::string programFile_;
  std::optional<std::string> problem_;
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
bool matchesFileMask(std::string_view mask, std::string_view name);

#endif  // VANTOREL_PLATFORM_PLATFORM_POSIX_H_

#include "platform/platform-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "text/utf8.h"

extern char** environ;

namespace {

constexpr const char* kConfigurationFile = "VNTRL.INI";
constexpr const char* kLookFile = "VNTRL_Look.INI";
constexpr const char* kLanguageFolder = "Language";
constexpr const char* kUserFolderName = "vantorel";
// The name the program file has inside the user's folder in installed mode;
// only its folder counts.
constexpr const char* kProgramName = "vantorel";

// ---------------------------------------------------------------------------
// Names

// The upper-casing of NTFS's name comparison: one UTF-16 code unit at a
// time, by Unicode's simple mapping (surrogates stay as they are).
std::u16string foldedUnits(const std::string& name) {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  std::u16string units = utf16FromUtf8(name);
  for (char16_t& unit : units) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    if (unit < 0x80) {
      if (unit >= 'a' && unit <= 'z') unit = static_cast<char16_t>(unit - 'a' + 'A');
      continue;
    }
    if (!unicode) continue;
    const wint_t upper = towupper_l(static_cast<wint_t>(unit), unicode);
    if (upper <= 0xFFFF) unit = static_cast<char16_t>(upper);
  }
  return units;
}

bool matchUnits(const std::u16string& mask, size_t m, const std::u16string& name, size_t n) {
  while (m < mask.size()) {
    if (mask[m] == u'*') {
      while (m < mask.size() && mask[m] == u'*') ++m;
      if (m == mask.size()) return true;
      for (size_t k = n; k <= name.size(); ++k)
        if (matchUnits(mask, m, name, k)) return true;
      return false;
    }
    if (n == name.size()) return false;
    if (mask[m] != u'?' && mask[m] != name[n]) return false;
    ++m;
    ++n;
  }
  return n == name.size();
}

std::string folderOf(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
}

std::string nameOf(const std::string& path) {
  const size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string withSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  return folder;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// An entry of a folder listing, with its kind as the listing tells it
// (DT_UNKNOWN where the file system does not).
struct FolderEntry {
  std::string name;
  unsigned char type;
};

// Every entry in a folder but "." and "..", in no particular order; empty
// when the folder cannot be read. *complete (where asked) tells whether the
// folder was read to its end.
std::vector<FolderEntry> folderEntries(const std::string& folder, bool* complete = nullptr) {
  std::vector<FolderEntry> entries;
  if (complete) *complete = false;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return entries;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(dir);
    if (!entry) {
      if (complete) *complete = errno == 0;
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    entries.push_back({name, entry->d_type});
  }
  closedir(dir);
  return entries;
}

std::vector<std::string> folderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (FolderEntry& entry : folderEntries(folder)) names.push_back(std::move(entry.name));
  return names;
}

// The entry's kind (DT_DIR, DT_REG, ...), following a symbolic link: the
// listing's kind where it has one, else the file's own (DT_UNKNOWN when a
// link leads nowhere).
unsigned char entryKind(const std::string& folder, const FolderEntry& entry) {
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return entry.type;
  struct stat info;
  if (stat((folder + entry.name).c_str(), &info) != 0) return DT_UNKNOWN;
  return S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
}

// The entry of folder whose name is `name` without regard to case: the name
// itself when it exists as written, else the first such in listing order,
// or nothing.
std::optional<std::string> findCaseBlind(const std::string& folder, const std::string& name) {
  if (exists(folder + name)) return name;
  const std::u16string wanted = foldedUnits(name);
  std::optional<std::string> found;
  for (std::string& candidate : folderNames(folder))
    if (foldedUnits(candidate) == wanted && (!found || namesInListingOrder(candidate, *found)))
      found = std::move(candidate);
  return found;
}

// The supplementary groups of this process, read once.
const std::vector<gid_t>& ourGroups() {
  static const std::vector<gid_t> groups = [] {
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> list(count > 0 ? static_cast<size_t>(count) : 0);
    if (count > 0 && getgroups(count, list.data()) != count) list.clear();
    return list;
  }();
  return groups;
}

// The permission bit that says whether this process may write a file: that
// of the class it belongs to (owner, group or others), whoever it is; root
// included, so that a write-protected file stays protected as on Windows.
mode_t ourWriteBit(const struct stat& info) {
  static const uid_t user = geteuid();
  static const gid_t group = getegid();
  if (info.st_uid == user) return S_IWUSR;
  if (info.st_gid == group) return S_IWGRP;
  for (gid_t other : ourGroups())
    if (other == info.st_gid) return S_IWGRP;
  return S_IWOTH;
}

bool writableByUs(const struct stat& info) { return info.st_mode & ourWriteBit(info); }

// Creates a folder and the folders above it that are missing.
void makeFolders(const std::string& folder, mode_t mode) {
  for (size_t cut = folder.find('/', 1); cut != std::string::npos; cut = folder.find('/', cut + 1))
    mkdir(folder.substr(0, cut).c_str(), mode);
  mkdir(folder.c_str(), mode);
}

mode_t creationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// Whether a file may be replaced at path: no folder stands there and an
// existing file is not write-protected (Windows refuses to replace a
// read-only file).
bool replaceable(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
  return !S_ISDIR(info.st_mode) && writableByUs(info);
}

// Writes a whole file through a temporary file in the same folder, flushed to
// the disk once and renamed over the target: the old file stays as it was
// until the new one is complete. The new file keeps the old one's permission
// bits.
bool replaceFileWith(const std::string& path, const std::function<bool(int fd)>& write) {
  if (!replaceable(path)) return false;
  mode_t mode = creationMode();
  struct stat old;
  if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
  std::string temporary = folderOf(path) + "." + nameOf(path) + ".XXXXXX";
  const int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool replaceFile(const std::string& path, const std::string& bytes) {
  return replaceFileWith(path, [&](int fd) { return writeAll(fd, bytes.data(), bytes.size()); });
}

// The executable file a bare name stands for in PATH: absolute folders only
// (an empty or relative entry would mean the current folder, which is
// whatever folder the file manager shows), regular files that may be run.
std::optional<std::string> searchPath(const std::string& name, const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty() || folder[0] != '/') continue;
    const std::string candidate = withSeparator(folder) + name;
    if (isRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Quotes one argument so that the Windows C runtime's rules give it back.
std::string quotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// Starts argv detached from this process: in a session of its own, with the
// standard streams on /dev/null, and not waited for (an intermediate process
// that ends at once leaves it to init). False when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  int report[2];  // the started process's exec error, if any
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    execve(pointers[0], pointers.data(), environ);
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return forked && got == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Helpers with their own tests

int answerUnseen(const DialogDescription& dialog, const DialogHandler& handler) {
  std::fprintf(stderr, "vantorel: no display, the %s dialog cannot be shown\n",
               dialog.name.c_str());
  for (const DialogControl& control : dialog.controls) {
    if (!control.id || *control.id != 2 || control.kind == ControlKind::Label ||
        control.kind == ControlKind::DropDown)
      continue;
    if (std::optional<int> result = handler(DialogEvent{DialogEvent::Kind::Click, 2, {}}))
      return *result;
  }
  return handler(DialogEvent{DialogEvent::Kind::Close, 0, {}}).value_or(0);
}

bool namesInListingOrder(const std::string& a, const std::string& b) {
  const std::u16string fa = foldedUnits(a);
  const std::u16string fb = foldedUnits(b);
  if (fa != fb) return fa < fb;
  return a < b;
}

bool matchesFileMask(const std::string& mask, const std::string& name) {
  if (mask == "*" || mask == "*.*") return true;
  return matchUnits(foldedUnits(mask), 0, foldedUnits(name), 0);
}

std::vector<std::string> showStateArguments(const std::string& program, int showState) {
  if (nameOf(program) != "mpv") return {};
  switch (showState) {
    case 2:  // SW_SHOWMINIMIZED
    case kShowMinimize:
    case 7:  // SW_SHOWMINNOACTIVE
      return {"--window-minimized=yes"};
    case 3:  // SW_SHOWMAXIMIZED
      return {"--window-maximized=yes"};
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------
// The environment

PosixEnvironment PosixEnvironment::current(int argc, char** argv, const std::string& dataFromBin) {
  PosixEnvironment environment;
  std::string executable(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", &executable[0], executable.size());
  executable.resize(length > 0 ? static_cast<size_t>(length) : 0);
  environment.executable = executable;
  for (int i = 1; i < argc; ++i) environment.arguments.emplace_back(argv[i]);
  environment.dataFolder = withSeparator(folderOf(executable) + dataFromBin);
  const char* configHome = getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/') {
    environment.configHome = configHome;
  } else if (const char* home = getenv("HOME"); home && home[0] == '/') {
    environment.configHome = withSeparator(home) + ".config";
  }
  const char* path = getenv("PATH");
  environment.searchPath = path ? path : "/usr/local/bin:/usr/bin:/bin";
  return environment;
}

PosixPlatform::PosixPlatform(PosixEnvironment environment, PosixScreen* screen)
    : environment_(std::move(environment)), screen_(screen) {}

// ---------------------------------------------------------------------------
// Conventions, program folder

HostConventions PosixPlatform::conventions() { return HostConventions{'/', false, true, "xdg-open"}; }

std::vector<std::string> PosixPlatform::arguments() { return environment_.arguments; }

std::optional<std::string> PosixPlatform::findProgram(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (path.find('/') == std::string::npos) return searchPath(path, environment_.searchPath);
  if (!isRegularFile(path) || access(path.c_str(), X_OK) != 0) return std::nullopt;
  return path;
}

bool PosixPlatform::portable() {
  programFilePath();
  return portable_;
}

std::string PosixPlatform::programFilePath() {
  if (programFile_) return *programFile_;
  const std::string beside = folderOf(environment_.executable);
  if (!environment_.executable.empty() && findCaseBlind(beside, kConfigurationFile)) {
    portable_ = true;
    programFile_ = environment_.executable;
    return *programFile_;
  }
  if (environment_.configHome.empty()) {
    // Nowhere to keep the user's files: the executable's folder serves.
    programFile_ = environment_.executable;
    return *programFile_;
  }
  const std::string configHome = withSeparator(environment_.configHome);
  const std::string user = configHome + kUserFolderName + "/";
  programFile_ = user + kProgramName;
  makeFolders(user, 0700);
  if (findCaseBlind(user, kConfigurationFile)) return *programFile_;

  // The first run: the user's folder gets what it lacks of the shared files.
  const std::string& data = environment_.dataFolder;
  for (const char* name : {kLookFile, kConfigurationFile}) {
    if (findCaseBlind(user, name)) continue;
    if (std::optional<std::string> content = readFile(data + name))
      replaceFile(user + name, *content);
  }
  const std::string sharedLanguages = data + kLanguageFolder + "/";
  if (isDirectory(sharedLanguages)) {
    std::optional<std::string> existing = findCaseBlind(user, kLanguageFolder);
    const std::string languages = user + existing.value_or(kLanguageFolder) + "/";
    mkdir(languages.c_str(), 0755);
    for (const std::string& name : folderNames(sharedLanguages)) {
      if (!isRegularFile(sharedLanguages + name) || findCaseBlind(languages, name)) continue;
      if (std::optional<std::string> content = readFile(sharedLanguages + name))
        replaceFile(languages + name, *content);
    }
  }
  return *programFile_;
}

std::string PosixPlatform::programFolder() { return folderOf(programFilePath()); }

std::string PosixPlatform::resolve(const std::string& path) {
  const std::string folder = programFolder();
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return path;
  if (exists(path)) return path;
  std::string resolved = folder;
  size_t start = folder.size();
  while (start < path.size()) {
    size_t end = path.find('/', start);
    const bool last = end == std::string::npos;
    if (last) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    std::string found = name;
    if (!exists(resolved + name)) {
      std::optional<std::string> other = findCaseBlind(resolved, name);
      if (!other) return resolved + path.substr(end - name.size());
      found = *other;
    }
    resolved += found;
    if (!last) resolved += '/';
  }
  return resolved;
}

std::optional<std::string> PosixPlatform::readRegistryText(const std::string&,
                                                           const std::string&, RegistryView) {
  return std::nullopt;
}

std::optional<std::string> PosixPlatform::windowsFolder() { return std::nullopt; }
std::optional<std::string> PosixPlatform::systemFolder() { return std::nullopt; }

std::string PosixPlatform::commandLine() {
  std::string line = quotedArgument(environment_.executable);
  for (const std::string& argument : environment_.arguments) line += " " + quotedArgument(argument);
  return line;
}

// ---------------------------------------------------------------------------
// Files and folders

// The entries that listFolder gives, with whether each is a folder (told by
// the listing where it can, so that a walk asks nothing per file).
std::vector<std::pair<std::string, bool>> PosixPlatform::listEntries(const std::string& mask,
                                                                      bool allEntries,
                                                                      bool* complete) {
  std::vector<std::pair<std::string, bool>> listed;
  *complete = false;
  const size_t cut = mask.rfind('/');
  if (cut == std::string::npos) return listed;
  const std::string pattern = mask.substr(cut + 1);
  const std::string folder = resolve(mask.substr(0, cut + 1));
  if (pattern.empty()) return listed;
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return listed;
  // A folder reached again through a symbolic link (a loop, or two selected
  // names for one folder) is listed once.
  if (allEntries && !listedFolders_.insert({info.st_dev, info.st_ino}).second) {
    *complete = true;
    return listed;
  }
  // Each name is upper-cased once, then sorted by that and its bytes.
  struct Keyed {
    std::u16string key;
    std::string name;
    bool isFolder;
    bool operator<(const Keyed& other) const {
      return std::tie(key, name) < std::tie(other.key, other.name);
    }
  };
  std::vector<Keyed> keyed;
  for (FolderEntry& entry : folderEntries(folder, complete)) {
    if (!matchesFileMask(pattern, entry.name)) continue;
    bool isFolder = false;
    if (allEntries) {
      isFolder = entryKind(folder, entry) == DT_DIR;
    } else if (entry.name[0] == '.' || entryKind(folder, entry) != DT_REG) {
      continue;
    }
    keyed.push_back({foldedUnits(entry.name), std::move(entry.name), isFolder});
  }
  std::sort(keyed.begin(), keyed.end());
  listed.reserve(keyed.size());
  for (Keyed& entry : keyed) listed.emplace_back(std::move(entry.name), entry.isFolder);
  return listed;
}

std::vector<std::string> PosixPlatform::listFolder(const std::string& mask, bool allEntries) {
  std::vector<std::string> names;
  bool complete;
  for (auto& [name, isFolder] : listEntries(mask, allEntries, &complete))
    names.push_back(std::move(name));
  return names;
}

bool PosixPlatform::visitFolder(const std::string& mask, bool allEntries,
                                const FolderVisitor& visit) {
  bool complete;
  for (const auto& [name, isFolder] : listEntries(mask, allEntries, &complete))
    visit(name, isFolder);
  return complete;
}

std::optional<uint32_t> PosixPlatform::attributes(const std::string& path) {
  struct stat info;
  if (stat(resolve(path).c_str(), &info) != 0) return std::nullopt;
  uint32_t value = 0;
  if (S_ISDIR(info.st_mode)) value |= kAttributeDirectory;
  if (!writableByUs(info)) value |= kAttributeReadOnly;
  std::string name = nameOf(path);
  if (name.empty() && path.size() > 1) name = nameOf(path.substr(0, path.size() - 1));
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") value |= kAttributeHidden;
  return value;
}

bool PosixPlatform::clearAttributes(const std::string& path) {
  const std::string resolved = resolve(path);
  struct stat info;
  if (stat(resolved.c_str(), &info) != 0) return false;
  if (writableByUs(info)) return true;
  return chmod(resolved.c_str(), (info.st_mode & 07777) | ourWriteBit(info)) == 0;
}

bool PosixPlatform::copyFile(const std::string& from, const std::string& to) {
  std::optional<std::string> content = readFile(from);
  if (!content) return false;
  return replaceFile(resolve(to), *content);
}

std::optional<std::string> PosixPlatform::readFile(const std::string& path) {
  const int fd = open(resolve(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  std::string content;
  if (S_ISREG(info.st_mode) && info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(chunk, static_cast<size_t>(got));
  }
  close(fd);
  return content;
}

bool PosixPlatform::writeFile(const std::string& path, const std::string& bytes) {
  return replaceFile(resolve(path), bytes);
}

// Each piece goes to the temporary file as it comes, so a long playlist is
// never held whole; after a failed write the rest is not written.
bool PosixPlatform::writeFileInPieces(const std::string& path,
                                      const std::function<void(const ContentSink&)>& produce) {
  return replaceFileWith(resolve(path), [&](int fd) {
    bool ok = true;
    produce([&](std::string_view piece) {
      if (ok) ok = writeAll(fd, piece.data(), piece.size());
    });
    return ok;
  });
}

// ---------------------------------------------------------------------------
// Screen

int PosixPlatform::messageBox(const std::string& text, const std::string& title, int style) {
  if (screen_) return screen_->messageBox(text, title, style);
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  return (style & 0xF) == kStyleYesNo ? kButtonNo : kButtonOk;
}

int PosixPlatform::runDialog(const DialogDescription& dialog, const DialogHandler& handler) {
  if (screen_) return screen_->runDialog(dialog, handler);
  return answerUnseen(dialog, handler);
}

WorkArea PosixPlatform::workArea() {
  if (screen_) return screen_->workArea();
  return WorkArea{0, 0, 1024, 768};
}

// ---------------------------------------------------------------------------
// Processes, text, clock

bool PosixPlatform::startProcess(const std::string& commandLine, int showState) {
  std::vector<std::string> argv = splitWindowsCommandLine(commandLine);
  if (argv.empty() || argv[0].empty()) return false;
  std::optional<std::string> program = findProgram(argv[0]);
  if (!program) return false;
  argv[0] = *program;
  const std::vector<std::string> extra = showStateArguments(*program, showState);
  argv.insert(argv.begin() + 1, extra.begin(), extra.end());
  return spawnDetached(argv);
}

std::optional<std::string> PosixPlatform::shortPath(const std::string&) { return std::nullopt; }

// Names are bytes here: what is no UTF-8 stays as it is both ways, so that a
// file named in another encoding is found and written under its own name.
std::string PosixPlatform::ansiToUtf8(std::string_view bytes) { return std::string(bytes); }

std::string PosixPlatform::ansiFromUtf8(std::string_view text, bool* exact) {
  if (exact) *exact = true;
  return std::string(text);
}

uint32_t PosixPlatform::timeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return ((static_cast<uint32_t>(local.tm_hour) * 60u + static_cast<uint32_t>(local.tm_min)) * 60u +
          static_cast<uint32_t>(local.tm_sec)) * 1000u +
         static_cast<uint32_t>(now.tv_nsec / 1000000);
}

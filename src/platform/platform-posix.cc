#include "platform/platform-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

#include "text/text.h"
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

// The locale whose towupper_l maps all of Unicode, loaded at the first name
// beyond ASCII: loading it reads several files, which most runs never need.
locale_t unicodeLocale() {
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return unicode;
}

// The upper-casing of NTFS's name comparison: one UTF-16 code unit at a
// time, by Unicode's simple mapping (surrogates stay as they are).
void appendFoldedUnits(std::u16string& units, std::string_view name) {
  for (size_t i = 0; i < name.size();) {
    const unsigned char byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x80) {
      units.push_back(static_cast<char16_t>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte));
      ++i;
      continue;
    }
    // As utf16FromUtf8 gives it (ill-formed bytes as U+FFFD); a pair of
    // surrogates stays as it is.
    char32_t c = nextCharacter(name, i);
    if (c >= 0x10000) {
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
      continue;
    }
    if (const locale_t unicode = unicodeLocale()) {
      const wint_t upper = towupper_l(static_cast<wint_t>(c), unicode);
      if (upper <= 0xFFFF) c = static_cast<char32_t>(upper);
    }
    units.push_back(static_cast<char16_t>(c));
  }
}

std::u16string foldedUnits(std::string_view name) {
  std::u16string units;
  units.reserve(name.size());
  appendFoldedUnits(units, name);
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

// The whole content of a file, or nothing when it cannot be read or is a
// folder.
std::optional<std::string> readWholeFile(const std::string& path);

// An entry of a folder listing: where its name is in the listing's names,
// and its kind as the listing tells it (DT_UNKNOWN where the file system
// does not).
struct FolderEntry {
  uint32_t at;
  uint32_t length;
  unsigned char type;
};

// The entries of a folder, their names one after the other in one text,
// each ended by a NUL: a walk lists hundreds of thousands of names, which
// need not be kept one by one.
struct FolderListing {
  std::string names;
  std::vector<FolderEntry> entries;

  std::string_view name(const FolderEntry& entry) const {
    return std::string_view(names).substr(entry.at, entry.length);
  }
  const char* cName(const FolderEntry& entry) const { return names.c_str() + entry.at; }
};

// Every entry in the folder open as fd (which is closed) but "." and "..",
// in no particular order; none when the folder cannot be read. *complete
// (where asked) tells whether the folder was read to its end. The entries
// are read with getdents64 into a buffer on the stack: a walk lists
// thousands of folders, and a directory stream would allocate its own
// buffer for each.
FolderListing folderEntries(int fd, bool* complete = nullptr) {
  FolderListing listing;
  alignas(8) char buffer[32 * 1024];
  long got;
  while ((got = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      const size_t length = std::strlen(name);
      listing.entries.push_back({static_cast<uint32_t>(listing.names.size()),
                                 static_cast<uint32_t>(length), entry->d_type});
      listing.names.append(name, length + 1);
    }
  }
  if (complete) *complete = got == 0;
  close(fd);
  return listing;
}

// The folder opened for listing, or -1.
int openFolder(const std::string& folder) {
  return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderListing folderEntries(const std::string& folder, bool* complete = nullptr) {
  const int fd = openFolder(folder);
  if (fd < 0) {
    if (complete) *complete = false;
    return {};
  }
  return folderEntries(fd, complete);
}

std::vector<std::string> folderNames(const std::string& folder) {
  const FolderListing listing = folderEntries(folder);
  std::vector<std::string> names;
  names.reserve(listing.entries.size());
  for (const FolderEntry& entry : listing.entries) names.emplace_back(listing.name(entry));
  return names;
}

// The entry's kind (DT_DIR, DT_REG, ...), following a symbolic link: the
// listing's kind where it has one, else the file's own (DT_UNKNOWN when a
// link leads nowhere).
unsigned char entryKind(const std::string& folder, const FolderListing& listing,
                        const FolderEntry& entry) {
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return entry.type;
  struct stat info;
  if (stat((folder + listing.cName(entry)).c_str(), &info) != 0) return DT_UNKNOWN;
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

// Whether this process belongs to a group, as its own or a supplementary one.
bool inOurGroups(gid_t group) {
  if (group == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// The permission bit that says whether this process may write a file: that
// of the class it belongs to (owner, group or others), whoever it is; root
// included, so that a write-protected file stays protected as on Windows.
mode_t ourWriteBit(const struct stat& info) {
  if (info.st_uid == geteuid()) return S_IWUSR;
  return inOurGroups(info.st_gid) ? S_IWGRP : S_IWOTH;
}

bool writableByUs(const struct stat& info) { return info.st_mode & ourWriteBit(info); }

// Sets the permission bits of the file that pathFd (opened with O_PATH, no
// link) stands for: through /proc/self/fd, or where /proc is missing through
// the file opened again without following a link, when it is still the same
// regular file or folder.
bool changeModeOfOpened(int pathFd, const std::string& path, const struct stat& info,
                        mode_t mode) {
  if (chmod(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), mode) == 0) return true;
  if (errno != ENOENT || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat again;
  const bool ok = fstat(fd, &again) == 0 && again.st_dev == info.st_dev &&
                  again.st_ino == info.st_ino && fchmod(fd, mode) == 0;
  close(fd);
  return ok;
}

// Creates a folder and the folders above it that are missing: 0 when the
// folder is there then, else why not (the first error, or ENOTDIR where a
// file stands in its place).
int makeFolders(const std::string& folder, mode_t mode) {
  int error = 0;
  for (size_t cut = folder.find('/', 1);; cut = folder.find('/', cut + 1)) {
    const std::string part = folder.substr(0, cut);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST && error == 0) error = errno;
    if (cut == std::string::npos) break;
  }
  struct stat info;
  if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  return error != 0 ? error : errno;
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
// read-only file). Where not, errno says why.
bool replaceable(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT;
  errno = S_ISDIR(info.st_mode) ? EISDIR : writableByUs(info) ? 0 : EACCES;
  return errno == 0;
}

// The file that path finally names: each symbolic link followed (a relative
// target from the link's own folder), at most 40 as the system follows them;
// nothing beyond (errno ELOOP). The file need not exist.
std::optional<std::string> finalTarget(std::string path) {
  for (int links = 0; links <= 40; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), &target[0], target.size());
    if (length < 0) return std::nullopt;
    target.resize(static_cast<size_t>(length));
    path = target[0] == '/' ? target : folderOf(path) + target;
  }
  errno = ELOOP;
  return std::nullopt;
}

// The program's own temporary files are named ".vntrl-tmp-" and 12 letters
// or digits, short whatever the name of the file they become, and told
// apart from every other name when a later run removes those left behind.
constexpr std::string_view kTemporaryPrefix = ".vntrl-tmp-";
constexpr size_t kTemporaryLetters = 12;
constexpr std::string_view kTemporaryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string temporaryName() {
  unsigned char random[kTemporaryLetters];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                     static_cast<uint64_t>(getpid()) << 32 ^ static_cast<uint64_t>(now.tv_sec);
    for (unsigned char& byte : random) {
      mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(mixed >> 56);
    }
  }
  std::string name(kTemporaryPrefix);
  for (unsigned char byte : random) name += kTemporaryAlphabet[byte % kTemporaryAlphabet.size()];
  return name;
}

bool isTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryLetters ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix)
    return false;
  return name.find_first_not_of(kTemporaryAlphabet, kTemporaryPrefix.size()) == std::string::npos;
}

// Removes the temporary files that runs which ended before their rename left
// in folder. A run holds an exclusive lock on its temporary file while it
// writes and renames it, so only a file whose lock can be taken is removed,
// and only while its name still leads to the file that was locked.
void removeLeftTemporaries(const std::string& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const FolderListing listing = folderEntries(folder);
  for (const FolderEntry& entry : listing.entries) {
    const char* name = listing.cName(entry);
    if (!isTemporaryName(name)) continue;
    const int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat locked, named;
    if (fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino)
      unlinkat(dir, name, 0);
    close(fd);
  }
  close(dir);
}

// A temporary file being written, locked (see removeLeftTemporaries); its
// name is empty while it has none.
struct TemporaryFile {
  int fd = -1;
  std::string name;
};

// A new temporary file in folder: one without a name where the file system
// can make one (O_TMPFILE; a kill leaves nothing then) and /proc/self/fd can
// name it later, else one with a name of the program's own.
std::optional<TemporaryFile> createTemporary(const std::string& folder) {
  if (access("/proc/self/fd", X_OK) == 0) {
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      flock(fd, LOCK_EX);
      return TemporaryFile{fd, {}};
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::nullopt;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder + temporaryName();
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    // Another run may have taken it for a left one between its creation and
    // the lock, and removed it: then another name.
    flock(fd, LOCK_EX);
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_nlink > 0) return TemporaryFile{fd, std::move(name)};
    close(fd);
  }
  errno = EEXIST;
  return std::nullopt;
}

// Gives a temporary file without a name one in folder.
bool nameTemporary(TemporaryFile& file, const std::string& folder) {
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = folder + temporaryName();
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      file.name = std::move(name);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// The old file's owner and group for the new one, as far as this process
// may give them away: root both, another process the group where it belongs
// to it. Where it may not, the new file stays this process's own.
void keepOwnerAndGroup(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0)
    (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// Flushes a folder's entries (a rename in it) to the disk.
void syncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes a whole file through a temporary file in the folder of the file
// that path finally names (a symbolic link stays a link, and what it leads
// to is replaced), flushed to the disk once and renamed over that file, and
// the folder flushed: the old file stays as it was until the new one is
// complete, and a failed write leaves nothing behind. The new file keeps the
// old one's permission bits and, where permitted, its owner and group. On
// failure errno tells the first cause.
bool replaceFileWith(const std::string& path, const std::function<bool(int fd)>& write) {
  const std::optional<std::string> target = finalTarget(path);
  if (!target) return false;
  const std::string folder = folderOf(*target);
  removeLeftTemporaries(folder);
  std::optional<TemporaryFile> temporary = createTemporary(folder);
  if (!temporary) return false;
  int error = 0;
  const auto check = [&error](bool done) {
    if (!done && error == 0) error = errno != 0 ? errno : EIO;
    return done;
  };
  errno = 0;
  const int fd = temporary->fd;
  bool ok = check(write(fd));
  // Whether the old file may be replaced, and the owner and mode it hands
  // on, are asked only now: the content's maker may have made it writable.
  ok = ok && check(replaceable(*target));
  struct stat old;
  const bool hadOld = ok && stat(target->c_str(), &old) == 0;
  if (hadOld) keepOwnerAndGroup(fd, old);
  ok = ok && check(fchmod(fd, hadOld ? old.st_mode & 07777 : creationMode()) == 0) &&
       check(fsync(fd) == 0) &&
       (!temporary->name.empty() || check(nameTemporary(*temporary, folder))) &&
       check(rename(temporary->name.c_str(), target->c_str()) == 0);
  if (!ok && !temporary->name.empty()) unlink(temporary->name.c_str());
  if (ok) syncFolder(folder);
  close(fd);  // the lock goes with it, once the name is gone
  errno = error;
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

// Quotes one argument, where it needs quotes, so that the Windows C
// runtime's rules give it back.
std::string quotedArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  return commandLineQuoted(argument);
}

// Closes the descriptors first .. last (close_range where the kernel has it).
// Only calls that are safe between vfork and exec.
void closeDescriptors(unsigned first, unsigned last) {
  if (first > last) return;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  if (close_range(first, last, 0) == 0) return;
#elif defined(SYS_close_range)
  if (syscall(SYS_close_range, first, last, 0) == 0) return;
#endif
  // The descriptors that are open, from /proc/self/fd, read with getdents64
  // into a buffer on the stack (opendir would allocate).
  const int listing = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      const long got = syscall(SYS_getdents64, listing, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
        at += entry->d_reclen;
        unsigned fd = 0;
        const char* digit = entry->d_name;
        if (*digit < '0' || *digit > '9') continue;
        for (; *digit >= '0' && *digit <= '9'; ++digit) fd = fd * 10 + unsigned(*digit - '0');
        if (fd >= first && fd <= last && static_cast<int>(fd) != listing) close(static_cast<int>(fd));
      }
    }
    close(listing);
    return;
  }
  const long most = sysconf(_SC_OPEN_MAX);
  const unsigned end = most > 0 && static_cast<unsigned long>(most) <= last
                           ? static_cast<unsigned>(most) - 1
                           : std::min(last, 65535u);
  for (unsigned fd = first; fd <= end; ++fd) close(static_cast<int>(fd));
}

// In the started process just before exec: every descriptor above the
// standard streams closed but `keep` (the exec error report, closed by exec),
// every signal handled in the default way (an ignored signal would stay
// ignored through exec) and none blocked.
void cleanForExec(int keep) {
  if (keep > 2) {
    closeDescriptors(3, static_cast<unsigned>(keep) - 1);
    closeDescriptors(static_cast<unsigned>(keep) + 1, ~0U);
  } else {
    closeDescriptors(3, ~0U);
  }
  struct sigaction byDefault;
  std::memset(&byDefault, 0, sizeof byDefault);
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) sigaction(s, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Starts argv detached from this process: in a session of its own, with the
// standard streams on /dev/null and nothing else of this process (see
// cleanForExec), and not waited for: this process ends soon after, and the
// started one is left to init then. (An intermediate process that ends at
// once would hand it to init at once, for the price of a second process and
// a wait for the first one's end, in every run.) False when it could not be
// started, as the report pipe tells, which the exec closes.
//
// The started process borrows this one's memory until its exec (vfork): no
// page tables are copied and no page is copied on a write, which a fork of a
// process of this size pays for in every run. It runs meanwhile on this
// thread's stack and only makes calls that are safe there. Every signal is
// blocked around it, so that no handler of this process runs in it before
// cleanForExec has set them all back to the default. (posix_spawn would do
// the same, but its C library leaves the library's own internal signals
// ignored in the started program.)
bool spawnDetached(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  int report[2];  // the started process's exec error, if any
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  // The report must not be one of the standard streams, which the started
  // process gets anew (a program started with them closed gets low numbers).
  for (int& end : report) {
    if (end > 2) continue;
    const int moved = fcntl(end, F_DUPFD_CLOEXEC, 3);
    close(end);
    end = moved;
  }
  if (report[0] < 0 || report[1] < 0) {
    for (int end : report)
      if (end >= 0) close(end);
    return false;
  }
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t child = vfork();
  if (child == 0) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
    cleanForExec(report[1]);
    execve(pointers[0], pointers.data(), environ);
    const int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return false;
  }
  // The started process has made its exec, or failed and ended, by now.
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    // The exec failed: the child has ended, and is reaped.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  return got == 0;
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

bool matchesFileMask(std::string_view mask, std::string_view name) {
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

std::optional<std::string> findExecutable(const std::optional<std::string>& procExe,
                                          const std::string& startedAs,
                                          const std::string& searchPath,
                                          const std::string& currentFolder) {
  const auto resolved = [](const std::optional<std::string>& path) -> std::optional<std::string> {
    if (!path || path->empty()) return std::nullopt;
    char* real = realpath(path->c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string result = real;
    free(real);
    if (!isRegularFile(result)) return std::nullopt;
    return result;
  };
  if (std::optional<std::string> found = resolved(procExe)) return found;
  if (startedAs.empty()) return std::nullopt;
  if (startedAs[0] == '/') return resolved(startedAs);
  if (startedAs.find('/') != std::string::npos) {
    if (currentFolder.empty() || currentFolder[0] != '/') return std::nullopt;
    return resolved(withSeparator(currentFolder) + startedAs);
  }
  return resolved(::searchPath(startedAs, searchPath));
}

bool germanLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang})
    if (value && value[0] != '\0') return std::strncmp(value, "de", 2) == 0;
  return false;
}

PosixEnvironment PosixEnvironment::current(int argc, char** argv, const std::string& dataFromBin) {
  PosixEnvironment environment;
  const char* path = getenv("PATH");
  environment.searchPath = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::optional<std::string> procExe(std::in_place, PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", &(*procExe)[0], procExe->size());
  if (length > 0) procExe->resize(static_cast<size_t>(length));
  else procExe.reset();
  environment.startedAs = argc > 0 && argv[0] ? argv[0] : "";
  std::string currentFolder(PATH_MAX, '\0');
  if (!getcwd(&currentFolder[0], currentFolder.size())) currentFolder.clear();
  currentFolder.resize(std::strlen(currentFolder.c_str()));
  environment.executable =
      findExecutable(procExe, environment.startedAs, environment.searchPath, currentFolder)
          .value_or(std::string());
  for (int i = 1; i < argc; ++i) environment.arguments.emplace_back(argv[i]);
  if (!environment.executable.empty())
    environment.dataFolder = withSeparator(folderOf(environment.executable) + dataFromBin);
  const char* configHome = getenv("XDG_CONFIG_HOME");
  if (configHome && configHome[0] == '/') {
    environment.configHome = configHome;
  } else if (const char* home = getenv("HOME"); home && home[0] == '/') {
    environment.configHome = withSeparator(home) + ".config";
  }
  environment.german = germanLocale(getenv("LC_ALL"), getenv("LC_MESSAGES"), getenv("LANG"));
  return environment;
}

PosixPlatform::PosixPlatform(PosixEnvironment environment, PosixScreen* screen)
    : environment_(std::move(environment)), screen_(screen) {}

// ---------------------------------------------------------------------------
// Conventions, program folder

HostConventions PosixPlatform::conventions() {
  return HostConventions{'/', false, true, "xdg-open", true, false};
}

std::vector<std::string> PosixPlatform::arguments() { return environment_.arguments; }

std::optional<std::string> PosixPlatform::findProgram(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (path.find('/') == std::string::npos) return searchPath(path, environment_.searchPath);
  if (!isRegularFile(path) || access(path.c_str(), X_OK) != 0) return std::nullopt;
  return path;
}

namespace {

// The messages of a run that cannot start. No language file can be read
// then, so they are built in, in English and German; [^FOLDER^], [^REASON^]
// and [^NAME^] stand for the folder, the system's reason and argv[0].
struct BuiltInText {
  const char* english;
  const char* german;
};

constexpr BuiltInText kNoProgramFile = {
    "Vantorel cannot find its own program file: /proc/self/exe cannot be read, and the name "
    "it was started by (\"[^NAME^]\") leads to no program file.\n\n"
    "Start Vantorel by its full path.",
    "Vantorel findet seine eigene Programmdatei nicht: /proc/self/exe kann nicht gelesen "
    "werden, und der Name, mit dem es gestartet wurde (\"[^NAME^]\"), f\xC3\xBChrt zu keiner "
    "Programmdatei.\n\n"
    "Starten Sie Vantorel mit seinem vollst\xC3\xA4ndigen Pfad."};
constexpr BuiltInText kNoHome = {
    "Vantorel has no folder for your settings: HOME is not set (to an absolute path), "
    "and neither is XDG_CONFIG_HOME.\n\n"
    "Set HOME and start Vantorel again.",
    "Vantorel hat keinen Ordner f\xC3\xBCr Ihre Einstellungen: HOME ist nicht (auf einen "
    "absoluten Pfad) gesetzt, XDG_CONFIG_HOME auch nicht.\n\n"
    "Setzen Sie HOME und starten Sie Vantorel erneut."};
constexpr BuiltInText kCannotCreate = {
    "Vantorel cannot create the folder for your settings:\n[^FOLDER^]\n\n[^REASON^]",
    "Vantorel kann den Ordner f\xC3\xBCr Ihre Einstellungen nicht anlegen:\n[^FOLDER^]\n\n"
    "[^REASON^]"};
constexpr BuiltInText kCannotWrite = {
    "Vantorel cannot write into the folder for your settings:\n[^FOLDER^]\n\n[^REASON^]",
    "Vantorel kann nicht in den Ordner f\xC3\xBCr Ihre Einstellungen schreiben:\n[^FOLDER^]\n\n"
    "[^REASON^]"};

std::string builtInText(const BuiltInText& text, bool german, const std::string& folder = {},
                        int error = 0, const std::string& name = {}) {
  std::string out = german ? text.german : text.english;
  out = replaceAll(out, "[^FOLDER^]", folder);
  out = replaceAll(out, "[^REASON^]", error != 0 ? std::strerror(error) : "");
  return replaceAll(out, "[^NAME^]", name);
}

// How copying one of the shared files went.
enum class Copy { Done, Read, Write };

// Copies a shared file to a path in the user's folder where the folder has
// no file of that name (whatever its case). Read: the shared file could not
// be read; Write: the copy could not be written (errno says why).
Copy copyMissing(const std::string& from, const std::string& folder, const std::string& name) {
  if (findCaseBlind(folder, name)) return Copy::Done;
  std::optional<std::string> content = readWholeFile(from);
  if (!content) return Copy::Read;
  return replaceFile(folder + name, *content) ? Copy::Done : Copy::Write;
}

// Copies into the user's folder what it lacks of the shared files: the look
// file and the Language folder's files but Default.LNG (the first run's
// choice), never over a file of the user's; then, only once all of them are
// there, the configuration, the mark of a first run that was done, so that a
// run that ends half-way leaves the rest to the next. 0, or why a copy could
// not be written (errno) with *where the folder it went to.
int fillUserFolder(const std::string& user, const std::string& data, std::string* where) {
  bool complete = true;
  const auto copy = [&](const std::string& from, const std::string& folder,
                        const std::string& name) {
    const Copy result = copyMissing(from, folder, name);
    if (result == Copy::Read) complete = false;
    if (result != Copy::Write) return 0;
    *where = folder;
    return errno != 0 ? errno : EIO;
  };
  if (int error = copy(data + kLookFile, user, kLookFile)) return error;
  const std::string shared = data + kLanguageFolder + "/";
  if (isDirectory(shared)) {
    const std::string languages =
        user + findCaseBlind(user, kLanguageFolder).value_or(kLanguageFolder) + "/";
    if (mkdir(languages.c_str(), 0755) != 0 && errno != EEXIST) {
      *where = user;
      return errno;
    }
    for (const std::string& name : folderNames(shared)) {
      if (!isRegularFile(shared + name) || matchesFileMask("Default.LNG", name)) continue;
      if (int error = copy(shared + name, languages, name)) return error;
    }
  } else {
    complete = false;
  }
  if (!complete) return 0;
  return copy(data + kConfigurationFile, user, kConfigurationFile);
}

// Where a run that cannot start would find its program folder: below
// /dev/null, where nothing can be read or written.
constexpr const char* kNoProgramFolder = "/dev/null/vantorel";

}  // namespace

bool PosixPlatform::portable() {
  settleProgramFolder();
  return portable_;
}

std::string PosixPlatform::programFilePath() {
  settleProgramFolder();
  return programFile_;
}

std::optional<std::string> PosixPlatform::startProblem() {
  settleProgramFolder();
  return problem_;
}

void PosixPlatform::settleProgramFolder() {
  if (settled_) return;
  settled_ = true;
  programFile_ = kNoProgramFolder;
  const std::string& executable = environment_.executable;
  if (executable.empty()) {
    problem_ = builtInText(kNoProgramFile, environment_.german, {}, 0, environment_.startedAs);
    return;
  }
  if (findCaseBlind(folderOf(executable), kConfigurationFile)) {
    portable_ = true;
    programFile_ = executable;
    return;
  }
  if (environment_.configHome.empty()) {
    problem_ = builtInText(kNoHome, environment_.german);
    return;
  }
  const std::string user = withSeparator(environment_.configHome) + kUserFolderName + "/";
  problem_ = settleUserFolder(user);
  if (!problem_) programFile_ = user + kProgramName;
}

std::optional<std::string> PosixPlatform::settleUserFolder(const std::string& user) {
  const bool german = environment_.german;
  if (int error = makeFolders(user, 0700)) return builtInText(kCannotCreate, german, user, error);
  if (access(user.c_str(), W_OK | X_OK) != 0) return builtInText(kCannotWrite, german, user, errno);
  std::string where;
  if (int error = fillUserFolder(user, environment_.dataFolder, &where))
    return builtInText(kCannotWrite, german, where, error);
  return std::nullopt;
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
bool PosixPlatform::listEntries(const std::string& mask, bool allEntries,
                                const FolderVisitor& visit) {
  const size_t cut = mask.rfind('/');
  if (cut == std::string::npos) return false;
  const std::string pattern = mask.substr(cut + 1);
  const std::string folder = resolve(mask.substr(0, cut + 1));
  if (pattern.empty()) return false;
  // The folder is identified by the very file that is listed.
  const int fd = openFolder(folder);
  if (fd < 0) return false;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    close(fd);
    return false;
  }
  // A folder reached again through a symbolic link (a loop, or two selected
  // names for one folder) is listed once.
  if (allEntries && !listedFolders_.insert({info.st_dev, info.st_ino}).second) {
    close(fd);
    return true;
  }
  // Each name is upper-cased once, into one text of keys, then sorted by
  // that and its bytes; what is sorted is where the key is and the entry's
  // place, the names stay where the listing put them.
  struct Keyed {
    uint32_t keyAt;
    uint32_t keyLength;
    uint32_t entry;
    bool isFolder;
  };
  bool complete = false;
  const FolderListing listing = folderEntries(fd, &complete);
  std::u16string keys;
  keys.reserve(listing.names.size());
  std::vector<Keyed> keyed;
  keyed.reserve(listing.entries.size());
  for (uint32_t i = 0; i < listing.entries.size(); ++i) {
    const FolderEntry& entry = listing.entries[i];
    const std::string_view name = listing.name(entry);
    if (!matchesFileMask(pattern, name)) continue;
    bool isFolder = false;
    if (allEntries) {
      isFolder = entryKind(folder, listing, entry) == DT_DIR;
    } else if (name[0] == '.' || entryKind(folder, listing, entry) != DT_REG) {
      continue;
    }
    const size_t keyAt = keys.size();
    appendFoldedUnits(keys, name);
    keyed.push_back({static_cast<uint32_t>(keyAt), static_cast<uint32_t>(keys.size() - keyAt), i,
                     isFolder});
  }
  const std::u16string_view allKeys = keys;
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    const std::u16string_view keyA = allKeys.substr(a.keyAt, a.keyLength);
    const std::u16string_view keyB = allKeys.substr(b.keyAt, b.keyLength);
    if (const int order = keyA.compare(keyB)) return order < 0;
    return listing.name(listing.entries[a.entry]) < listing.name(listing.entries[b.entry]);
  });
  for (const Keyed& entry : keyed) visit(listing.name(listing.entries[entry.entry]), entry.isFolder);
  return complete;
}

std::vector<std::string> PosixPlatform::listFolder(const std::string& mask, bool allEntries) {
  std::vector<std::string> names;
  listEntries(mask, allEntries,
              [&names](std::string_view name, bool) { names.emplace_back(name); });
  return names;
}

bool PosixPlatform::visitFolder(const std::string& mask, bool allEntries,
                                const FolderVisitor& visit) {
  return listEntries(mask, allEntries, visit);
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

// Only the owner's write bit is added, and only to a file of this process's
// own user: a bit for the group or others would open the file to more people
// than its owner chose. A symbolic link is left alone (Linux cannot change a
// link's own permissions, and a change through it would reach whatever file
// it names); so is every other file that is not writable.
bool PosixPlatform::clearAttributes(const std::string& path) {
  const std::string resolved = resolve(path);
  // Opened without following a link, so that the file checked is the file
  // changed; O_PATH needs no permission to read it.
  const int fd = open(resolved.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && !S_ISLNK(info.st_mode);
  if (ok && !writableByUs(info)) {
    ok = info.st_uid == geteuid() &&
         changeModeOfOpened(fd, resolved, info, (info.st_mode & 07777) | S_IWUSR);
  }
  close(fd);
  return ok;
}

bool PosixPlatform::copyFile(const std::string& from, const std::string& to) {
  std::optional<std::string> content = readFile(from);
  if (!content) return false;
  return replaceFile(resolve(to), *content);
}

std::optional<std::string> PosixPlatform::readFile(const std::string& path) {
  return readWholeFile(resolve(path));
}

namespace {

std::optional<std::string> readWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return std::nullopt;
  }
  // Read straight into the text, sized by the file's size and one byte more,
  // so that the end shows without another allocation; a file that grows
  // meanwhile, or has no size (a pipe), makes it grow.
  std::string content;
  content.resize(S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1
                                                            : 4096);
  size_t used = 0;
  for (;;) {
    if (used == content.size()) content.resize(2 * content.size());
    const ssize_t got = read(fd, &content[used], content.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  close(fd);
  content.resize(used);
  return content;
}

}  // namespace

bool PosixPlatform::writeFile(const std::string& path, const std::string& bytes) {
  return replaceFile(resolve(path), bytes);
}

// Each piece goes to the temporary file as it comes, so a long playlist is
// never held whole; after a failed write the rest is not written.
bool PosixPlatform::writeFileInPieces(const std::string& path, const ContentProducer& produce) {
  return replaceFileWith(resolve(path), [&](int fd) {
    bool ok = true;
    // A long file goes to the disk while the rest is made: each MiB written
    // is handed to the disk at once, without waiting, so that the flush at
    // the end (replaceFileWith) has little left to wait for.
    constexpr off_t kEarlyFlush = off_t{1} << 20;
    off_t written = 0, handed = 0;
    const bool produced = produce([&](std::string_view piece) {
      if (!ok) return;
      ok = writeAll(fd, piece.data(), piece.size());
      written += static_cast<off_t>(piece.size());
#ifdef SYNC_FILE_RANGE_WRITE
      if (ok && written - handed >= kEarlyFlush) {
        sync_file_range(fd, handed, written - handed, SYNC_FILE_RANGE_WRITE);
        handed = written;
      }
#endif
    });
    return ok && produced;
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

// Message texts end their lines with CR LF; a terminal wants LF alone.
void PosixPlatform::writeConsole(const std::string& text, bool error) {
  std::string lines = text;
  lines.erase(std::remove(lines.begin(), lines.end(), '\r'), lines.end());
  while (!lines.empty() && lines.back() == ' ') lines.pop_back();
  if (lines.empty() || lines.back() != '\n') lines.push_back('\n');
  std::fputs(lines.c_str(), error ? stderr : stdout);
  std::fflush(error ? stderr : stdout);
}

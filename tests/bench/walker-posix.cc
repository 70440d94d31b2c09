// The floor of the direct run in scripts/bench-linux.sh: a minimal program
// that walks a folder tree with opendir / readdir and writes the playlist
// that the Linux sample configuration's [mpv] section makes of it, byte for
// byte, then starts the player as the program does. Nothing else: no
// configuration, no filter, no old playlist read back or kept.
//
//   walker FOLDER/ OUTPUT [CHILD ARG...]
//
// The order is the program's: the folders taken in level by level, each
// folder's entries sorted case-blind (each name's UTF-16 code units
// upper-cased one by one by Unicode's simple mapping, compared as numbers,
// equal keys by their bytes). The lines are "#EXTM3U", then for every file
// "#EXTINF:-1,NAME" and its file URI (the path's bytes, all but letters,
// digits, "-._~/" percent-encoded), each ended by CR LF. The output is
// written in place, without a temporary file or a flush to the disk.
//
// With CHILD, that program (searched in PATH) is started with the
// arguments given, in a session of its own with the standard streams on
// /dev/null, and not waited for.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The case-blind key of a UTF-8 name: UTF-16 code units, each outside the
// surrogates upper-cased where its upper case is one unit too.
std::u16string key(const std::string& name) {
  std::u16string units;
  units.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    char32_t point = c;
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    if (extra) point = c & (0x3F >> extra);
    ++i;
    for (; extra > 0 && i < name.size(); --extra, ++i)
      point = (point << 6) | (static_cast<unsigned char>(name[i]) & 0x3F);
    if (point >= 0x10000) {
      point -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
      continue;
    }
    if (point >= 0xD800 && point <= 0xDFFF) {
      units.push_back(static_cast<char16_t>(point));
      continue;
    }
    const wint_t upper = std::towupper(static_cast<wint_t>(point));
    units.push_back(static_cast<char16_t>(upper <= 0xFFFF ? upper : point));
  }
  return units;
}

struct Entry {
  std::u16string key;
  std::string name;
  bool folder;
};

// Output through a buffer of 256 KiB.
struct Output {
  int fd = -1;
  std::string buffer;
  bool ok = true;
  void flush() {
    size_t at = 0;
    while (at < buffer.size()) {
      const ssize_t wrote = write(fd, buffer.data() + at, buffer.size() - at);
      if (wrote <= 0) {
        ok = false;
        break;
      }
      at += static_cast<size_t>(wrote);
    }
    buffer.clear();
  }
  void file(const std::string& path, size_t nameAt) {
    static const char kDigits[] = "0123456789ABCDEF";
    buffer += "#EXTINF:-1,";
    buffer.append(path, nameAt, std::string::npos);
    buffer += "\r\nfile://";
    for (const char ch : path) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '.' || c == '_' || c == '~' || c == '/') {
        buffer += ch;
      } else {
        buffer += '%';
        buffer += kDigits[c >> 4];
        buffer += kDigits[c & 0xF];
      }
    }
    buffer += "\r\n";
    if (buffer.size() >= (1u << 18)) flush();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argv[1][0] == 0) return 2;
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Output output;
  output.fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output.fd < 0) return 1;
  output.buffer = "#EXTM3U\r\n";

  std::vector<std::string> folders{argv[1]};
  if (folders[0].back() != '/') folders[0] += '/';
  std::vector<Entry> entries;
  std::string path;
  for (size_t i = 0; i < folders.size(); ++i) {
    DIR* dir = opendir(folders[i].c_str());
    if (!dir) continue;
    entries.clear();
    while (const dirent* entry = readdir(dir)) {
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      bool folder = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        struct stat info;
        folder = stat((folders[i] + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      }
      entries.push_back({key(name), name, folder});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    for (const Entry& entry : entries) {
      path.assign(folders[i]).append(entry.name);
      if (entry.folder)
        folders.push_back(path + '/');
      else
        output.file(path, folders[i].size());
    }
  }
  output.flush();
  if (close(output.fd) != 0 || !output.ok) return 1;

  if (argc > 3) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd)
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child;
    if (posix_spawnp(&child, argv[3], &actions, &attributes, argv + 3, environ) != 0) return 1;
  }
  return 0;
}

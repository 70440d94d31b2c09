// The contract tests' fixture of the POSIX layer: a fresh folder below the
// system's temporary folder holds the scratch folder "scratch/" and, beside
// it, the user's configuration folder of the layer's installed mode; files
// are made and read with the system's calls.
#ifndef VANTOREL_PLATFORM_PLATFORM_CONTRACT_POSIX_H_
#define VANTOREL_PLATFORM_PLATFORM_CONTRACT_POSIX_H_

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/platform-posix.h"
#include "platform/platform_contract.h"

struct PosixContractLayer {
  static constexpr const char* kName = "Posix";
  static constexpr char kSeparator = '/';
  // Outside the program folder a name is taken as written; hidden files are
  // those whose names start with "."; there is no system attribute, and a
  // copy may replace a hidden file. Names are bytes.
  static constexpr ContractTraits kTraits = [] {
    ContractTraits traits;
    traits.caseBlindNames = false;
    traits.hiddenByName = true;
    traits.systemAttribute = false;
    traits.copyRefusesHiddenOrSystemTarget = false;
    traits.namesAreBytes = true;
    return traits;
  }();
  static const char* knownBreak(Promise) { return nullptr; }

  std::string root;  // ends with "/"
  std::unique_ptr<PosixPlatform> layer;

  PosixContractLayer() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vantorel-contract-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) ADD_FAILURE() << "no temporary folder: " << std::strerror(errno);
    root = pattern + "/";
    std::filesystem::create_directories(root + "scratch");
    newRun();
  }
  ~PosixContractLayer() {
    std::error_code ignored;
    namespace fs = std::filesystem;
    for (auto& entry : fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, ignored))
      if (!entry.is_symlink())
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }

  Platform& platform() { return *layer; }
  // The executable does not exist and has no VNTRL.INI beside it: the layer
  // is in installed mode, with its user's folder outside the scratch folder.
  void newRun() {
    PosixEnvironment environment;
    environment.executable = root + "bin/vantorel";
    environment.dataFolder = root + "share/vantorel/";
    environment.configHome = root + "config";
    environment.searchPath = "/usr/bin:/bin";
    layer = std::make_unique<PosixPlatform>(environment, nullptr);
  }

  std::string path(std::string_view relative) const {
    return root + "scratch/" + std::string(relative);
  }

  // Hidden entries get a "." before their names; read-only ones lose their
  // write permission. There is no system attribute.
  std::string putFile(std::string_view relative, std::string_view bytes, uint32_t attributes = 0) {
    const std::string made = hiddenIf(relative, attributes);
    if (attributes & kAttributeSystem) ADD_FAILURE() << "POSIX files have no system attribute";
    const std::string full = path(made);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary | std::ios::trunc) << bytes;
    chmod(full.c_str(), (attributes & kAttributeReadOnly) ? 0444 : 0644);
    return made;
  }
  std::string putFolder(std::string_view relative, uint32_t attributes = 0) {
    std::string made = hiddenIf(relative, attributes);
    std::filesystem::create_directories(path(made));
    if (attributes & kAttributeReadOnly) chmod(path(made).c_str(), 0555);
    return made;
  }
  std::string putProgram(std::string_view relative) {
    const std::string made = putFile(relative, "#!/bin/sh\nexit 0\n");
    chmod(path(made).c_str(), 0755);
    return made;
  }

  std::optional<std::string> bytesOf(std::string_view relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    struct stat info;
    if (!in || stat(path(relative).c_str(), &info) != 0 || S_ISDIR(info.st_mode))
      return std::nullopt;
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> entriesOf(std::string_view folder) const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path(folder).c_str())) {
      while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          names.emplace_back(entry->d_name);
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  int ansiCodePage() const { return 65001; }

  // No file of this process may grow past `bytes` while write runs
  // (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails instead of
  // ending the process); both are restored afterwards.
  std::optional<bool> withWritesLimitedTo(std::string_view, size_t bytes,
                                          const std::function<bool()>& write) {
    struct rlimit saved;
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return std::nullopt;
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit limited = saved;
    limited.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) {
      sigaction(SIGXFSZ, &previous, nullptr);
      return std::nullopt;
    }
    const bool ok = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    return ok;
  }
  // Without read permission, unless the tests run as root, who reads every
  // folder.
  bool makeUnlistable(std::string_view folder) {
    if (geteuid() == 0) return false;
    return chmod(path(folder).c_str(), 0) == 0;
  }
  bool giveShortName(std::string_view, const std::string&) { return false; }

  // A shell script at a path with spaces writes its arguments, each ended
  // by a NUL, to its own path with ".txt" added (through a temporary file
  // renamed into place, so that a record is read whole).
  std::string installArgumentRecorder() {
    const std::string made =
        putFile("my tools/record arguments",
                "#!/bin/sh\n"
                "printf '%s\\0' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.txt\"\n");
    chmod(path(made).c_str(), 0755);
    recorder_ = path(made);
    return recorder_;
  }
  std::optional<RecordedStart> awaitRecordedStart() {
    const std::string record = recorder_ + ".txt";
    for (int i = 0; i < 400 && access(record.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(record, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream content;
    content << in.rdbuf();
    unlink(record.c_str());
    RecordedStart start;
    const std::string bytes = content.str();
    for (size_t at = 0; at < bytes.size();) {
      const size_t end = bytes.find('\0', at);
      start.arguments.push_back(bytes.substr(at, end - at));
      at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return start;
  }

 private:
  std::string recorder_;

  static std::string hiddenIf(std::string_view relative, uint32_t attributes) {
    std::string made(relative);
    if (!(attributes & kAttributeHidden)) return made;
    const bool folder = !made.empty() && made.back() == '/';
    const size_t end = folder ? made.size() - 1 : made.size();
    const size_t cut = made.rfind('/', end == 0 ? 0 : end - 1);
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    if (made[start] != '.') made.insert(start, ".");
    return made;
  }
};

#endif  // VANTOREL_PLATFORM_PLATFORM_CONTRACT_POSIX_H_

// The real Windows machine: every Platform operation done with the Win32
// wide (UTF-16) API, and the modal dialogs drawn from their descriptions with
// plain windows and the system's standard controls. The program's UTF-8 texts
// are converted to UTF-16 at each call and back; the ANSI code page is used
// only where the interface asks for it (ansiToUtf8, ansiFromUtf8).
#ifndef VANTOREL_PLATFORM_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_PLATFORM_WIN32_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "platform/platform.h"

// The system functions a run finds at run time, where the system has them.
struct SystemFunctions;

// A folder's whole identity on the disk: how it was read, the volume serial
// number, the file id.
using FolderIdentity = std::tuple<int, uint64_t, uint64_t, uint64_t>;

// The folders listed whole in this run. Each is known first by its file
// index alone, which the system tells at little cost; only a folder whose
// index was met before is told apart by its whole identity, which on some
// systems (Wine) takes a round trip to the volume's manager.
struct ListedFolders {
  // Each index met, with the path of the first folder listed under it until
  // that folder's whole identity is among `identities`.
  std::map<uint64_t, std::optional<std::string>> firstByIndex;
  std::set<FolderIdentity> identities;
};

struct Win32Platform : Platform {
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
  void forgetListedFolders() override { listedFolders = {}; }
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
  std::optional<std::string> sendToFolder() override;
  bool createShortcut(const std::string& path, const std::string& program,
                      const std::string& arguments, const std::string& description) override;
  bool deleteFile(const std::string& path) override;

  // A folder reached again through a link or junction (a loop, or two
  // selected names for one folder) is listed once.
  ListedFolders listedFolders;

 private:
  // Whether the folder, open as handle, is one this run has listed already;
  // if not, it is taken as listed now.
  bool listedBefore(const std::string& folder, void* handle);
  // Lists the folder whole, as visitFolder(folder + "*", true, visit) does.
  bool visitWholeFolder(const std::string& folder, const FolderVisitor& visit);
  const SystemFunctions& system();
  std::shared_ptr<const SystemFunctions> system_;  // found at the first use
};

#endif  // VANTOREL_PLATFORM_PLATFORM_WIN32_H_

// The contract tests' fixture of the simulated Windows machine: the scratch
// folder is C:\Scratch\ of a fresh machine; files are made and read with the
// machine's own setup and inspection calls, which record no events.
#ifndef VANTOREL_PLATFORM_PLATFORM_CONTRACT_SIM_H_
#define VANTOREL_PLATFORM_PLATFORM_CONTRACT_SIM_H_

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform-sim.h"
#include "platform/platform_contract.h"
#include "text/command_line_quoting.h"

struct SimContractLayer {
  static constexpr const char* kName = "Simulator";
  static constexpr char kSeparator = '\\';
  // The machine lists a folder's entries in the order in which they were
  // made: scenarios set that order with their "files" list.
  static constexpr ContractTraits kTraits = [] {
    ContractTraits traits;
    traits.order = ListingOrder::Creation;
    return traits;
  }();
  static const char* knownBreak(Promise) { return nullptr; }

  SimPlatform sim;

  SimContractLayer() { sim.addFolder(path("")); }
  Platform& platform() { return sim; }
  void newRun() { sim.forgetListedFolders(); }

  std::string path(std::string_view relative) const {
    std::string out = "C:\\Scratch\\";
    for (char c : relative) out += c == '/' ? '\\' : c;
    return out;
  }
  std::string putFile(std::string_view relative, std::string_view bytes, uint32_t attributes = 0) {
    sim.addFile(path(relative), std::string(bytes), attributes);
    return std::string(relative);
  }
  std::string putFolder(std::string_view relative, uint32_t attributes = 0) {
    sim.addFolder(path(relative), attributes);
    return std::string(relative);
  }
  std::string putProgram(std::string_view relative) { return putFile(relative, "MZ"); }

  std::optional<std::string> bytesOf(std::string_view relative) const {
    return sim.fileContent(path(relative));
  }
  std::vector<std::string> entriesOf(std::string_view folder) const {
    std::vector<std::string> names = sim.folderEntries(path(folder));
    std::sort(names.begin(), names.end());
    return names;
  }

  int ansiCodePage() const { return sim.codePage; }

  // The folder's disk is full after `bytes` while write runs.
  std::optional<bool> withWritesLimitedTo(std::string_view folder, size_t bytes,
                                          const std::function<bool()>& write) {
    sim.setDiskFullAfter(path(folder), bytes);
    const bool ok = write();
    sim.setDiskFullAfter(path(folder), std::numeric_limits<size_t>::max());  // room again
    return ok;
  }
  bool makeUnlistable(std::string_view folder) {
    sim.setListingFailsAfter(path(folder), 0);
    return true;
  }
  bool giveShortName(std::string_view relative, const std::string& shortName) {
    sim.setShortName(path(relative), shortName);
    return true;
  }

  // The recorder is a file at a path with spaces; the arguments are those
  // that the Windows C runtime splits from the recorded command line.
  std::string installArgumentRecorder() {
    return path(putProgram("my tools/record arguments.exe"));
  }
  std::optional<RecordedStart> awaitRecordedStart() {
    for (auto event = sim.events.rbegin(); event != sim.events.rend(); ++event) {
      if (event->kind != SimEvent::Kind::Start) continue;
      if (!event->ok) return std::nullopt;
      std::vector<std::string> arguments = splitWindowsCommandLine(event->commandLine);
      arguments.erase(arguments.begin());
      return RecordedStart{event->commandLine, arguments, event->show};
    }
    return std::nullopt;
  }
};

#endif  // VANTOREL_PLATFORM_PLATFORM_CONTRACT_SIM_H_

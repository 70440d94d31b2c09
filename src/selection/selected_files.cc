#include "selection/selected_files.h"

#include <algorithm>
#include <utility>

#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/code_page.h"
#include "text/text.h"

std::optional<std::vector<std::string>> readListFile(RunState& run) {
  // Files named on the command line stand as the list file's lines would.
  if (run.namedFiles) return *run.namedFiles;
  Platform& platform = run.platform;
  if (!platform.fileExists(run.listFile)) {
    showMessage(run, messageText(messageTable(run), 18), kStyleInformation);
    return std::nullopt;
  }
  // A list file that cannot be opened reads as empty.
  std::vector<std::string> pending =
      splitLines(platform.readTextFile(run.listFile).value_or(std::string()));
  // The file managers of systems that hand the arguments over one by one put
  // a blank line between the lists of two panels: there a blank line is no
  // entry. On Windows every line is taken as it stands.
  if (!run.host.singleCommandLine)
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const std::string& line) { return line.empty(); }),
                  pending.end());
  if (pending.empty()) {
    showMessage(run, messageText(messageTable(run), 19), kStyleInformation);
    return std::nullopt;
  }
  return pending;
}

std::optional<std::string> entryExtension(std::string_view entry, const CodePage& codePage) {
  size_t dot = entry.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == entry.size()) return std::nullopt;
  return upperCase(trimSpaces(entry.substr(dot + 1)), codePage);
}

size_t takeSelectedFiles(RunState& run, const std::vector<std::string>& pending,
                         const std::string& filter, bool acceptEverything,
                         const std::function<void(const std::string&)>& onAccepted,
                         const FileTaker& take) {
  Platform& platform = run.platform;
  platform.forgetListedFolders();
  run.shortfalls.incompleteFolders = 0;
  run.shortfalls.firstIncompleteFolder.clear();
  size_t taken = 0;
  // A selected folder may come without its trailing "\" (the other file
  // manager of the family writes folders that way): it is expanded all the
  // same. Entries found by the walk below get their "\" as they are listed.
  const char separator = run.host.separator;
  // Hands on the file at path if it passes the filter (onAccepted is told
  // of it then).
  auto offer = [&](std::string_view path, size_t nameAt) {
    std::optional<std::string> extension = entryExtension(path, run.codePage);
    if (!acceptEverything) {
      // A plain substring search, so the filter MP3; also takes P3 and 3,
      // and a blank extension (searched for as ";" alone) passes any filter.
      if (!extension || filter.find(*extension + ';') == std::string::npos) return;
    }
    if (onAccepted) onAccepted(extension.value_or(std::string()));
    take(path, nameAt);
    ++taken;
  };
  // The selected entries in their order, then the folders level by level,
  // each folder's entries in the order the system lists them: the selected
  // files come before the files found in the selected folders, and the files
  // of a folder before those of the folders it holds. Each entry is visited
  // once.
  std::vector<std::string> folders;
  for (const std::string& entry : pending) {
    if (!entry.empty() && entry.back() != separator && platform.folderExists(entry))
      folders.push_back(entry + separator);
    else if (!entry.empty() && entry.back() == separator)
      folders.push_back(entry);
    else
      offer(entry, 0);
  }
  std::string path;
  for (size_t i = 0; i < folders.size(); ++i) {
    const std::string mask = folders[i] + '*';
    const std::string_view folder = std::string_view(mask).substr(0, mask.size() - 1);
    const bool complete = platform.visitFolder(mask, true, [&](std::string_view name, bool isFolder) {
      path.assign(folder).append(name);
      if (isFolder) {
        path.push_back(separator);
        folders.push_back(path);
      } else {
        offer(path, folder.size());
      }
    });
    // Files in it may be missing: the user hears of it before the player
    // starts.
    if (!complete && run.shortfalls.incompleteFolders++ == 0)
      run.shortfalls.firstIncompleteFolder = std::string(folder);
  }
  return taken;
}

void tellNoFiles(RunState& run, const std::string& filter) {
  showMessage(run,
              messageText(messageTable(run), 22,
                          {{"[^CHOSENPLAYER^]", run.runMode}, {"[^INI_FILTER^]", filter}}),
              kStyleInformation);
}

bool buildFileSet(RunState& run, const std::vector<std::string>& pending,
                  const std::string& filter, bool acceptEverything,
                  const std::function<void(const std::string&)>& onAccepted) {
  FileSet& fileSet = run.fileSet;
  fileSet.clear();
  const size_t taken = takeSelectedFiles(
      run, pending, filter, acceptEverything, onAccepted,
      [&fileSet](std::string_view path, size_t nameAt) {
        fileSet.add(path.substr(0, nameAt), path.substr(nameAt));
      });
  if (taken == 0) {
    tellNoFiles(run, filter);
    return false;
  }
  return true;
}

// The selected files: the list file the file manager writes, folders expanded
// level by level, and the filter that decides which files go into the
// playlist.
#ifndef VANTOREL_SELECTION_SELECTED_FILES_H_
#define VANTOREL_SELECTION_SELECTED_FILES_H_

#include <functional>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CodePage;
struct RunState;

// Reads the list file into the pending list, or takes the files named on the
// command line. Nothing when the run ended (message 18: no list file;
// message 19: no line).
std::optional<std::vector<std::string>> readListFile(RunState& run);

// Extension of an entry: the text after its last ".", spaces trimmed,
// upper-cased. Nothing when the entry has no "." or its last "." is its first
// or last character; an entry such as "a. " has the blank extension "".
std::optional<std::string> entryExtension(std::string_view entry, const CodePage& codePage);

// Told each file that passes the filter, in playlist order: its path, and
// where the name found in a listed folder begins in it (0 for a file
// selected itself, which is kept whole).
using FileTaker = std::function<void(std::string_view path, size_t nameAt)>;

// Goes through the pending list, its folders expanded, and hands every file
// that passes the filter to take. acceptEverything: the filter is an empty
// player filter, which takes every file. onAccepted is told the extension of
// every accepted file (the automatic decision counts them). Returns the
// number of files taken.
size_t takeSelectedFiles(RunState& run, const std::vector<std::string>& pending,
                         const std::string& filter, bool acceptEverything,
                         const std::function<void(const std::string&)>& onAccepted,
                         const FileTaker& take);

// Ends the run for want of files: message 22, whose "[^CHOSENPLAYER^]" is
// the run mode and "[^INI_FILTER^]" the filter.
void tellNoFiles(RunState& run, const std::string& filter);

// Fills run.fileSet with the files that takeSelectedFiles takes. False when
// there were none and the run ended (tellNoFiles).
[[nodiscard]] bool buildFileSet(RunState& run, const std::vector<std::string>& pending,
                                const std::string& filter, bool acceptEverything,
                                const std::function<void(const std::string&)>& onAccepted = {});

#endif  // VANTOREL_SELECTION_SELECTED_FILES_H_

// Reading back the entries of an existing playlist, so that new files can be
// added to it: the player's retrieval expressions find the entry in a line.
#ifndef VANTOREL_PLAYLIST_READ_BACK_H_
#define VANTOREL_PLAYLIST_READ_BACK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CodePage;
struct RunState;

// A line the expressions cannot cut: message 7 (the left expression finds
// nothing), 8 (the right one finds nothing), 9 (the entry would end before
// it begins) or 62 (the searches ran out of work, see below), and the line
// with its spaces trimmed.
struct ReadBackProblem {
  int message = 0;
  std::string line;
};

struct RetainedEntries {
  std::vector<std::string> entries;
  std::optional<ReadBackProblem> problem;  // set: reading stopped at that line
};

// The work that the searches of one old playlist may do together, in
// regular expression steps: a fixed part and a part per byte of the text.
// Sensible expressions need a few steps per byte; a mistyped one that needs
// far more stops the reading (message 62) instead of dropping lines or
// holding the run.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr long long kReadBackSteps = 100000000;
constexpr long long kReadBackStepsPerByte = 50;
#else
// Fuzz builds: the sanitizers make a step some 30 times slower, and an
// input has 1 s for two read-backs.
constexpr long long kReadBackSteps = 500000;
constexpr long long kReadBackStepsPerByte = 10;
#endif

// Cuts the entries out of the lines of an old playlist's text. An empty
// `regexp` retains every line; a line it does not match is skipped. Each
// expression is compiled once for the whole text.
RetainedEntries cutRetainedEntries(std::string_view fileText, const std::string& regexp,
                                   const std::string& left, const std::string& right,
                                   const CodePage& codePage);

// Reads the text of the old playlist file with the three expressions.
// Nothing when a line could not be cut: the run then ended with the
// configuration error report, and the file is unchanged.
std::optional<std::vector<std::string>> readBackPlaylist(RunState& run, std::string_view fileText,
                                                         const std::string& regexp,
                                                         const std::string& left,
                                                         const std::string& right);

#endif  // VANTOREL_PLAYLIST_READ_BACK_H_

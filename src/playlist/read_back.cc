#include "playlist/read_back.h"

#include "config/configuration_error.h"
#include "regex/regex.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/text.h"

RetainedEntries cutRetainedEntries(std::string_view fileText, const std::string& regexp,
                                   const std::string& left, const std::string& right,
                                   const CodePage& codePage) {
  const Regex entryPattern = compileRegex(regexp, codePage);
  const Regex leftPattern = compileRegex(left, codePage);
  const Regex rightPattern = compileRegex(right, codePage);

  // One budget for the whole text, so that a pattern that needs too much
  // work cannot hold the run for long however many lines there are.
  RegexBudget budget{kReadBackSteps + kReadBackStepsPerByte * static_cast<long long>(fileText.size())};
  RetainedEntries result;
  for (const std::string& fileLine : splitLines(fileText)) {
    std::string line = trimSpaces(fileLine);
    if (regexp.empty()) {
      result.entries.push_back(std::move(line));
      continue;
    }
    // A search that runs out of work has not found out whether the line
    // holds an entry: skipping it could drop one, so the reading stops and
    // the playlist stays as it is.
    const auto ranOut = [&]() {
      result.problem = ReadBackProblem{kMessageReadBackTooMuchWork, std::move(line)};
      return std::move(result);
    };
    RegexMatch match = regexSearch(entryPattern, line, 1, budget);
    if (budget.ranOut) return ranOut();
    if (match.position == 0) continue;  // not an entry line, e.g. a header

    // Positions are 1-based, as the search gives them.
    long long start = match.position;
    if (!left.empty()) {
      RegexMatch leftMatch = regexSearch(leftPattern, line, match.position, budget);
      if (budget.ranOut) return ranOut();
      if (leftMatch.position == 0) {
        result.problem = ReadBackProblem{7, std::move(line)};
        return result;
      }
      start = static_cast<long long>(leftMatch.position) + leftMatch.length;
    }
    long long end = static_cast<long long>(match.position) + match.length - 1;
    if (!right.empty()) {
      // A start behind the last character finds nothing.
      RegexMatch rightMatch = regexSearch(rightPattern, line, static_cast<int>(start), budget);
      if (budget.ranOut) return ranOut();
      if (rightMatch.position == 0) {
        result.problem = ReadBackProblem{8, std::move(line)};
        return result;
      }
      end = static_cast<long long>(rightMatch.position) - 1;
    }
    if (end - start + 1 <= 0) {
      result.problem = ReadBackProblem{9, std::move(line)};
      return result;
    }
    result.entries.push_back(trimSpaces(
        std::string_view(line).substr(static_cast<size_t>(start - 1),
                                      static_cast<size_t>(end - start + 1))));
  }
  return result;
}

std::optional<std::vector<std::string>> readBackPlaylist(RunState& run, std::string_view fileText,
                                                         const std::string& regexp,
                                                         const std::string& left,
                                                         const std::string& right) {
  RetainedEntries retained = cutRetainedEntries(fileText, regexp, left, right, run.codePage);
  if (retained.problem) {
    std::string text = messageText(messageTable(run), retained.problem->message,
                                   {{"[^CHOSENPLAYER^]", run.runMode},
                                    {"[^READER^]", retained.problem->line},
                                    {"[^RETRIEVEREGEXP^]", regexp},
                                    {"[^RETRIEVEREGEXLEFT^]", left},
                                    {"[^RETRIEVEREGEXRIGHT^]", right}});
    reportConfigurationError(run, text, kProgramTitle);
    return std::nullopt;
  }
  return std::move(retained.entries);
}

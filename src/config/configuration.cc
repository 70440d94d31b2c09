#include "config/configuration.h"

#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/code_page.h"
#include "text/text.h"

bool loadConfiguration(RunState& run) {
  const std::string path = run.folders.program + run.configurationName;
  Platform& platform = run.platform;
  // An empty name names the program folder itself, which passes as existing
  // (it holds the program) and yields no line, so message 6 follows.
  bool exists = run.configurationName.empty() ? platform.attributes(path).has_value()
                                              : platform.fileExists(path);
  if (!exists) {
    showMessage(run,
                messageText(messageTable(run), 2,
                            {{"[^VNTRL.INI^]", run.configurationName},
                             {"[^CURFOLDER^]", run.folders.program}}),
                kStyleInformation);
    return false;
  }
  std::optional<std::string> text =
      run.configurationName.empty() ? std::nullopt : platform.readTextFile(path);
  std::vector<std::string> lines = splitLines(text.value_or(std::string()));
  run.configurationLines.clear();
  run.configurationLines.reserve(lines.size());
  for (const std::string& line : lines) run.configurationLines.push_back(configurationLine(line));
  if (run.configurationLines.empty()) {
    showMessage(run, messageText(messageTable(run), 6), kStyleInformation);
    return false;
  }
  return true;
}

std::string configurationLine(std::string_view fileLine) {
  return trimSpaces(replaceAll(fileLine, "\t", ""));
}

bool isCommentLine(std::string_view line) { return !line.empty() && line[0] == ';'; }

bool isSectionHeader(std::string_view line) {
  return line.size() >= 3 && line.front() == '[' && line.back() == ']';
}

std::string sectionName(std::string_view header) {
  return trimSpaces(header.substr(1, header.size() - 2));
}

std::optional<KeyLine> splitKeyLine(std::string_view line) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == line.size())
    return std::nullopt;
  return KeyLine{upperCase(trimSpaces(line.substr(0, equals)), asciiCodePage()),
                 trimSpaces(line.substr(equals + 1))};
}

std::optional<std::vector<std::string>> readSection(const std::vector<std::string>& lines,
                                                    std::string_view upperName,
                                                    const CodePage& codePage) {
  std::optional<std::vector<std::string>> section;
  for (const std::string& line : lines) {
    if (isCommentLine(line)) continue;
    if (isSectionHeader(line)) {
      if (section) break;
      std::string name = upperCase(sectionName(line), codePage);
      if (!name.empty() && name == upperName) section.emplace();
      continue;
    }
    if (section) section->push_back(line);
  }
  return section;
}

#include "config/command_line.h"

#include "config/configuration.h"
#include "regex/regex.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/code_page.h"
#include "text/text.h"

std::string commandLineArguments(std::string_view line) {
  size_t pos = 0;
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    pos = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (pos < line.size() && static_cast<unsigned char>(line[pos]) > ' ') ++pos;
  }
  while (pos < line.size() && line[pos] == ' ') ++pos;
  return std::string(line.substr(pos));
}

std::optional<ParsedCommandLine> parseArguments(std::string_view arguments,
                                               const CodePage& codePage) {
  static const Regex shortForm = compileRegex("^[^:]+:[^/]+$", asciiCodePage());
  static const Regex longForm = compileRegex("^[^:]+:[^/]+/[^/]+$", asciiCodePage());

  std::string text = trimSpaces(arguments);
  std::string_view view(text);
  ParsedCommandLine parsed;
  size_t colon = view.find(':');
  if (regexMatchesAtStart(shortForm, view)) {
    parsed.listFile = trimSpaces(view.substr(colon + 1));
    parsed.configurationName = kDefaultConfigurationName;
  } else if (regexMatchesAtStart(longForm, view)) {
    size_t slash = view.rfind('/');
    parsed.listFile = trimSpaces(view.substr(colon + 1, slash - colon - 1));
    parsed.configurationName = trimSpaces(view.substr(slash + 1));
  } else {
    return std::nullopt;
  }
  parsed.runMode = upperCase(trimSpaces(view.substr(0, colon)), codePage);
  return parsed;
}

std::optional<ParsedCommandLine> parseSeparateArguments(const std::vector<std::string>& arguments,
                                                        const CodePage& codePage) {
  if (arguments.empty() || arguments.size() > 2) return std::nullopt;
  const std::string& first = arguments[0];
  const size_t colon = first.find(':');
  if (colon == std::string::npos) return std::nullopt;
  ParsedCommandLine parsed;
  parsed.runMode = upperCase(trimSpaces(std::string_view(first).substr(0, colon)), codePage);
  parsed.listFile = trimSpaces(std::string_view(first).substr(colon + 1));
  parsed.configurationName =
      arguments.size() == 2 ? trimSpaces(arguments[1]) : std::string(kDefaultConfigurationName);
  if (parsed.runMode.empty() || parsed.listFile.empty() || parsed.configurationName.empty())
    return std::nullopt;
  return parsed;
}

bool parseCommandLine(RunState& run) {
  std::string arguments;
  std::optional<ParsedCommandLine> parsed;
  if (run.host.singleCommandLine) {
    arguments = commandLineArguments(run.platform.commandLine());
    parsed = parseArguments(arguments, run.codePage);
  } else {
    const std::vector<std::string> separate = run.platform.arguments();
    for (const std::string& argument : separate)
      arguments += (arguments.empty() ? "" : " ") + argument;
    parsed = parseSeparateArguments(separate, run.codePage);
  }
  if (!parsed) {
    showMessage(run,
                messageText(run.messages, 1, {{"[^COMMANDLINE^]", trimSpaces(arguments)}}),
                kStyleInformation);
    return false;
  }
  run.runMode = parsed->runMode;
  run.listFile = parsed->listFile;
  run.configurationName = parsed->configurationName;
  return true;
}

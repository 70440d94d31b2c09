#include "config/command_line.h"

#include "config/configuration.h"
#include "regex/regex.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/code_page.h"
#include "text/command_line_quoting.h"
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

bool isOptionForm(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments[0].compare(0, 2, "--") == 0;
}

std::optional<ParsedCommandLine> parseOptions(const std::vector<std::string>& arguments,
                                              const CodePage& codePage, bool sendToMenu) {
  static const std::pair<std::string_view, CommandLineRequest> kAlone[] = {
      {"--help", CommandLineRequest::Help},
      {"--version", CommandLineRequest::Version},
      {"--install-send-to", CommandLineRequest::InstallSendTo},
      {"--uninstall-send-to", CommandLineRequest::UninstallSendTo}};
  ParsedCommandLine parsed;
  if (arguments.size() == 1) {
    for (const auto& [option, request] : kAlone) {
      const bool sendTo = request == CommandLineRequest::InstallSendTo ||
                          request == CommandLineRequest::UninstallSendTo;
      if (arguments[0] == option && (sendToMenu || !sendTo)) {
        parsed.request = request;
        return parsed;
      }
    }
  }
  bool files = false;
  parsed.configurationName = kDefaultConfigurationName;
  size_t i = 0;
  for (; i < arguments.size() && arguments[i].compare(0, 2, "--") == 0; ++i) {
    if (arguments[i] == "--files") {
      files = true;
    } else if (arguments[i] == "--config" && i + 1 < arguments.size() &&
               !trimSpaces(arguments[i + 1]).empty()) {
      parsed.configurationName = trimSpaces(arguments[++i]);
    } else {
      return std::nullopt;  // an unknown option, or --config without a name
    }
  }
  // MODE, then at least one file.
  if (!files || i + 1 >= arguments.size()) return std::nullopt;
  parsed.runMode = upperCase(trimSpaces(arguments[i]), codePage);
  if (parsed.runMode.empty()) return std::nullopt;
  parsed.files.emplace(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
  return parsed;
}

ProcessCommandLine readProcessCommandLine(RunState& run) {
  ProcessCommandLine result;
  std::vector<std::string> separate;
  if (run.host.singleCommandLine) {
    const std::string line = run.platform.commandLine();
    result.shown = trimSpaces(commandLineArguments(line));
    if (result.shown.compare(0, 2, "--") != 0) {
      result.parsed = parseArguments(result.shown, run.codePage);
      return result;
    }
    // The option form is split as every Windows program splits its line.
    separate = splitWindowsCommandLine(line);
    separate.erase(separate.begin());
  } else {
    separate = run.platform.arguments();
    for (const std::string& argument : separate)
      result.shown += (result.shown.empty() ? "" : " ") + argument;
    result.shown = trimSpaces(result.shown);
  }
  result.parsed = isOptionForm(separate)
                      ? parseOptions(separate, run.codePage, run.host.sendToMenu)
                      : parseSeparateArguments(separate, run.codePage);
  return result;
}

bool parseCommandLine(RunState& run) {
  ProcessCommandLine line = readProcessCommandLine(run);
  if (!line.parsed || line.parsed->request != CommandLineRequest::Run) {
    const std::string text = messageText(messageTable(run), 1, {{"[^COMMANDLINE^]", line.shown}});
    if (run.host.console) run.platform.writeConsole(text, true);
    showMessage(run, text, kStyleInformation);
    return false;
  }
  run.runMode = line.parsed->runMode;
  run.listFile = line.parsed->listFile;
  run.namedFiles = std::move(line.parsed->files);
  run.configurationName = line.parsed->configurationName;
  return true;
}

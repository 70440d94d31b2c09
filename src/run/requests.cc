#include "run/requests.h"

#include <string>

#include "config/command_line.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/text.h"

namespace {

// What the program prints when no language file has a usage text.
constexpr const char* kBuiltInUsage =
    "Usage: Vantorel RUNMODE:LISTFILE[/OTHER.INI] | --files [--config OTHER.INI] RUNMODE FILE... "
    "| --help | --version";

// The texts of the language in use, or of the shipped English file before
// the first run has chosen one.
MessageTable requestTexts(RunState& run) {
  Platform& platform = run.platform;
  const std::string& folder = run.folders.program;
  for (const std::string& name :
       {folder + "Default.LNG", folder + "Language" + run.host.separator + "English.LNG"}) {
    if (!platform.fileExists(name)) continue;
    if (std::optional<std::string> text = platform.readTextFile(name))
      return parseMessageTable(*text);
  }
  return MessageTable{};
}

std::string textOr(const MessageTable& table, int number, const Placeholders& placeholders,
                   const std::string& fallback) {
  std::string text = messageText(table, number, placeholders);
  return text.empty() ? fallback : text;
}

// On a console the answer is printed; elsewhere it is a message box.
void answer(RunState& run, const std::string& text) {
  if (run.host.console)
    run.platform.writeConsole(text, false);
  else
    showMessage(run, text, kStyleInformation);
}

void changeSendTo(RunState& run, const MessageTable& texts, bool install) {
  Platform& platform = run.platform;
  const std::optional<std::string> folder = platform.sendToFolder();
  const std::string shown = folder.value_or(std::string());
  const Placeholders where = {{"[^FOLDER^]", shown}};
  bool ok = folder.has_value();
  size_t removed = 0;
  if (folder) {
    const std::string program = platform.programFilePath();
    for (const SendToShortcut& shortcut : kSendToShortcuts) {
      const std::string path = *folder + shortcut.name + ".lnk";
      if (install)
        ok = platform.createShortcut(path, program, shortcut.arguments, shortcut.name) && ok;
      else if (platform.fileExists(path))
        platform.deleteFile(path) ? ++removed : (ok = false);
    }
  }
  if (!ok) {
    showMessage(run,
                textOr(texts, kMessageSendToFailed, where,
                       "The Send To menu could not be changed: " + shown),
                kStyleExclamation);
    return;
  }
  if (install)
    showMessage(run, textOr(texts, kMessageSendToInstalled, where, "Send To: " + shown),
                kStyleInformation);
  else
    showMessage(run,
                textOr(texts, kMessageSendToRemoved,
                       {{"[^NUMBER^]", decimal(static_cast<long long>(removed))},
                        {"[^FOLDER^]", shown}},
                       "Send To: " + shown),
                kStyleInformation);
}

}  // namespace

bool answerRequest(RunState& run) {
  const ProcessCommandLine line = readProcessCommandLine(run);
  if (!line.parsed || line.parsed->request == CommandLineRequest::Run) return false;
  const MessageTable texts = requestTexts(run);
  switch (line.parsed->request) {
    case CommandLineRequest::Help:
      answer(run, textOr(texts, kMessageUsage, {}, kBuiltInUsage));
      break;
    case CommandLineRequest::Version:
      answer(run, "Vantorel " VANTOREL_VERSION);
      break;
    case CommandLineRequest::InstallSendTo:
    case CommandLineRequest::UninstallSendTo:
      changeSendTo(run, texts, line.parsed->request == CommandLineRequest::InstallSendTo);
      break;
    case CommandLineRequest::Run:
      break;
  }
  return true;
}

#include "messages/message_table.h"

#include <cmath>

#include "platform/platform.h"
#include "run/run_state.h"
#include "text/text.h"
#include "text/utf8.h"

MessageTable parseMessageTable(std::string_view fileText) {
  MessageTable table;
  for (const std::string& line : splitLines(fileText)) {
    size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == line.size()) continue;
    double number = std::floor(readDecimal(std::string_view(line).substr(0, equals)));
    if (number < 1 || number > 100) continue;
    std::string text = trimLeadingSpaces(std::string_view(line).substr(equals + 1));
    table.texts[static_cast<size_t>(number) - 1] =
        cutAtCharacter(replaceAll(text, "\\n", "\r\n"), kMaxMessageLength);
  }
  return table;
}

void loadMessageTable(RunState& run) {
  std::optional<std::string> text = run.platform.readTextFile(run.folders.program + "Default.LNG");
  run.messages = parseMessageTable(text.value_or(std::string()));
}

const MessageTable& messageTable(RunState& run) {
  if (run.messagesDue) {
    run.messagesDue = false;
    loadMessageTable(run);
  }
  return run.messages;
}

std::string messageText(const MessageTable& table, int number, const Placeholders& placeholders) {
  if (number < 1 || number > 100) return std::string();
  std::string text = table.texts[static_cast<size_t>(number) - 1];
  for (const auto& [placeholder, value] : placeholders) text = replaceAll(text, placeholder, value);
  return text;
}

int showMessage(RunState& run, const std::string& text, int style, const std::string& title) {
  return run.platform.messageBox(cutAtCharacter(text, kMaxMessageLength), title, style);
}

// The choice of a language at the first run, when "Default.LNG" is missing.
#ifndef VANTOREL_MESSAGES_LANGUAGE_SELECTION_H_
#define VANTOREL_MESSAGES_LANGUAGE_SELECTION_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct RunState;

// Puts a "Default.lng" (and perhaps the look file) in place when the program
// folder has none. False when the run ended.
[[nodiscard]] bool selectLanguage(RunState& run);

// The language dialog listing these language names, sorted as the drop-down
// list sorts them (alphabetically, without regard to case).
DialogDescription describeLanguageDialog(const std::vector<std::string>& languages);

// The dialog's answer to one user action: an accepted entry is remembered in
// `selected` and keeps the dialog open; OK and Cancel end it with their
// identifiers, the close command with 0.
std::optional<int> handleLanguageEvent(const DialogEvent& event, std::string& selected);

#endif  // VANTOREL_MESSAGES_LANGUAGE_SELECTION_H_

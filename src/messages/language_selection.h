// The choice of a language at the first run, when "Default.LNG" is missing.
#ifndef VANTOREL_MESSAGES_LANGUAGE_SELECTION_H_
#define VANTOREL_MESSAGES_LANGUAGE_SELECTION_H_

struct RunState;

// Puts a "Default.lng" (and perhaps the look file) in place when the program
// folder has none. False when the run ended.
[[nodiscard]] bool selectLanguage(RunState& run);

#endif  // VANTOREL_MESSAGES_LANGUAGE_SELECTION_H_

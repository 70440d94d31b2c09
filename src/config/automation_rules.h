// The rule statements of the "AUTO DECISION" section, checked and turned into
// the rules the automatic decision applies.
#ifndef VANTOREL_CONFIG_AUTOMATION_RULES_H_
#define VANTOREL_CONFIG_AUTOMATION_RULES_H_

#include <string>
#include <vector>

struct RunState;

struct OnlyRule {
  std::string extensions;  // extension list, e.g. "MP3;WAV;"
  std::string player;      // upper-case player section name
};

struct AutomationRules {
  std::string basicFilter;  // empty: no SETBASICFILTER accepted
  std::string mixedPlayer;  // empty: no IFMIXED accepted
  std::vector<OnlyRule> onlyRules;
};

// Reads and checks the rules into run.rules. Switches the run mode to
// "[CHOOSE]" when no usable IFONLY rule remains. False when the run ended.
[[nodiscard]] bool loadAutomationRules(RunState& run);

#endif  // VANTOREL_CONFIG_AUTOMATION_RULES_H_

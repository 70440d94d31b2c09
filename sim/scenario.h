// Scenario files of vantorel-sim: a JSON object that describes a simulated
// Windows machine and the answers of its user.
#ifndef VANTOREL_SIM_SCENARIO_H_
#define VANTOREL_SIM_SCENARIO_H_

#include <memory>
#include <string_view>

#include "platform/platform-sim.h"

// Builds the machine and its script from the scenario text. Throws
// ScenarioError, saying why, for bad JSON, a duplicate or unknown key, a
// missing commandLine, a value of the wrong type or out of range, a text that
// the code page cannot hold, an unsupported code page, or a file list that
// contradicts itself.
std::unique_ptr<SimPlatform> loadScenario(std::string_view json);

#endif  // VANTOREL_SIM_SCENARIO_H_

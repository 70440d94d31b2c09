// One run of the program against the machine of a scenario.
#ifndef VANTOREL_SIM_SIMULATION_H_
#define VANTOREL_SIM_SIMULATION_H_

#include <ostream>
#include <string_view>

// Loads the scenario, runs the program and writes the transcript to `out` as
// things happen. An unusable scenario gets one line on `err`. Returns the exit
// status: 0 when the run went through, 2 when the scenario was unusable or
// answers were left over (the transcript is complete in that last case).
int simulate(std::string_view scenarioJson, std::ostream& out, std::ostream& err);

#endif  // VANTOREL_SIM_SIMULATION_H_

// vantorel-sim: runs the program once against the simulated Windows machine
// that a scenario file describes and prints the transcript of the run.
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "simulation.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: vantorel-sim SCENARIO.json   (- reads the scenario from standard input)"
              << std::endl;
    return 2;
  }
  const std::string name = argv[1];
  std::string scenario;
  if (name == "-") {
    scenario.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream file(name, std::ios::binary);
    if (!file) {
      std::cerr << "vantorel-sim: cannot read " << name << std::endl;
      return 2;
    }
    scenario.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  try {
    return simulate(scenario, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "vantorel-sim: the run failed: " << e.what() << std::endl;
    return 3;
  }
}

// The program's command line. The file managers' form is one argument: run
// mode, ":", list file, and optionally "/" and another main configuration
// file (on systems that hand the arguments over one by one, that file is a
// second argument). The option form names the selected files themselves, as
// programs that pass files as arguments do ("Send to", "Open with"):
//   --files [--config NAME] MODE FILE...
// and it answers --help, --version, --install-send-to and
// --uninstall-send-to.
#ifndef VANTOREL_CONFIG_COMMAND_LINE_H_
#define VANTOREL_CONFIG_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CodePage;
struct RunState;

constexpr const char* kAutoMode = "[AUTO]";
constexpr const char* kChooseMode = "[CHOOSE]";

// The process command line without the program's own name and the spaces
// after it.
std::string commandLineArguments(std::string_view processCommandLine);

// What a command line asks for: a run, or an answer without a run.
enum class CommandLineRequest { Run, Help, Version, InstallSendTo, UninstallSendTo };

struct ParsedCommandLine {
  std::string runMode;  // upper-cased
  std::string listFile;
  std::string configurationName;
  // The option form's selected files and folders, in the order given; the
  // list file is then unused.
  std::optional<std::vector<std::string>> files;
  CommandLineRequest request = CommandLineRequest::Run;
};

// Whether the arguments are in the option form: the first begins with "--".
bool isOptionForm(const std::vector<std::string>& arguments);
// Parses the option form (the arguments without the program's own name).
// Before MODE come --files and --config NAME, in any order; every argument
// after MODE is a file. --help, --version, --install-send-to and
// --uninstall-send-to stand alone, the last two only where the system has
// a Send To menu (sendToMenu). Nothing for an unknown option, a missing MODE
// or NAME, no file after MODE, or a MODE without --files.
std::optional<ParsedCommandLine> parseOptions(const std::vector<std::string>& arguments,
                                              const CodePage& codePage, bool sendToMenu);

// The command line of the running process in whichever form it has: parsed,
// and the text that a message about it shows. The first is nothing when it
// has no accepted form.
struct ProcessCommandLine {
  std::optional<ParsedCommandLine> parsed;
  std::string shown;
};
ProcessCommandLine readProcessCommandLine(RunState& run);
// Parses the argument text; nothing when it has neither accepted form.
std::optional<ParsedCommandLine> parseArguments(std::string_view arguments,
                                               const CodePage& codePage);

// The arguments of systems that hand them over one by one: the first is the
// run mode, ":" and the list file (everything after the first ":", paths
// there hold "/"); an optional second names another configuration file.
// Nothing when the first is missing or has no ":", or when more follow.
std::optional<ParsedCommandLine> parseSeparateArguments(const std::vector<std::string>& arguments,
                                                        const CodePage& codePage);

// Fills run mode, list file (or the named files) and configuration file
// name. False when the run ended with message 1 (where the system has a
// console, it is also written to standard error).
[[nodiscard]] bool parseCommandLine(RunState& run);

#endif  // VANTOREL_CONFIG_COMMAND_LINE_H_

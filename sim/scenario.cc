#include "scenario.h"

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/text.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kProgramFilesKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kFileManagerKey = "SOFTWARE\\Ghisler\\Total Commander";

[[noreturn]] void unusable(const std::string& where, const std::string& why) {
  throw ScenarioError{where + ": " + why};
}

const char* typeName(const Json& value) {
  if (value.is_number_integer()) return "an integer";
  if (value.is_number()) return "a number with a fraction";
  if (value.is_string()) return "a string";
  if (value.is_boolean()) return "a boolean";
  if (value.is_null()) return "null";
  if (value.is_array()) return "an array";
  return "an object";
}

[[noreturn]] void wrongType(const std::string& where, const Json& value, const char* wanted) {
  unusable(where, std::string("must be ") + wanted + ", not " + typeName(value));
}

// Every key of the object must be one of `known`.
void checkKeys(const Json& object, const std::string& where, const std::set<std::string>& known) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!known.count(it.key()))
      unusable(where.empty() ? "\"" + it.key() + "\"" : where + "." + it.key(), "unknown key");
}

std::string member(const std::string& where, const std::string& key) {
  return where.empty() ? key : where + "." + key;
}

std::string element(const std::string& where, size_t index) {
  return where + "[" + std::to_string(index) + "]";
}

// A JSON string as bytes of the machine's code page (a file's text).
std::string codePageText(const Json& value, const std::string& where, int codePage) {
  if (!value.is_string()) wrongType(where, value, "a string");
  bool exact = true;
  std::string bytes = utf8ToCodePage(codePage, value.get_ref<const std::string&>(), &exact);
  if (!exact)
    unusable(where, "holds a character that code page " + std::to_string(codePage) +
                        " cannot hold");
  return bytes;
}

// A JSON string that the system holds as Unicode: a path, a command line, a
// registry value, a drop-down entry.
std::string unicodeText(const Json& value, const std::string& where) {
  if (!value.is_string()) wrongType(where, value, "a string");
  return value.get<std::string>();
}

long long integer(const Json& value, const std::string& where, long long least, long long most) {
  if (!value.is_number_integer()) wrongType(where, value, "an integer");
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(most))
    unusable(where, "is out of range");
  const long long n = value.get<long long>();
  if (n < least || n > most) unusable(where, "is out of range");
  return n;
}

int intValue(const Json& value, const std::string& where) {
  return static_cast<int>(
      integer(value, where, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool boolean(const Json& value, const std::string& where) {
  if (!value.is_boolean()) wrongType(where, value, "a boolean");
  return value.get<bool>();
}

std::string hexBytes(const Json& value, const std::string& where) {
  if (!value.is_string()) wrongType(where, value, "a string");
  const std::string& digits = value.get_ref<const std::string&>();
  auto nibble = [&](char c) {
    const int digit = hexDigitValue(c);
    if (digit < 0) unusable(where, "holds a character that is no hexadecimal digit");
    return digit;
  };
  if (digits.size() % 2 != 0) unusable(where, "has an odd number of hexadecimal digits");
  std::string bytes;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes += static_cast<char>(nibble(digits[i]) * 16 + nibble(digits[i + 1]));
  return bytes;
}

// The JSON text as a tree. Bad JSON and a key that occurs twice in one object
// (which a JSON reader would otherwise settle silently) are refused.
Json parseJson(std::string_view text) {
  std::vector<std::set<std::string>> keysSeen;
  auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      keysSeen.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      keysSeen.pop_back();
    } else if (event == Json::parse_event_t::key) {
      const std::string& key = parsed.get_ref<const std::string&>();
      if (!keysSeen.back().insert(key).second)
        throw ScenarioError{"the key \"" + key + "\" occurs twice in one object"};
    }
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), callback);
  } catch (const Json::exception& e) {
    throw ScenarioError{std::string("bad JSON: ") + e.what()};
  }
}

std::optional<std::string> folderValue(const Json& value, const std::string& where) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) wrongType(where, value, "a string or null");
  return unicodeText(value, where);
}

void loadRegistry(const Json& registry, SimPlatform& sim) {
  const std::string where = "registry";
  if (!registry.is_object()) wrongType(where, registry, "an object");
  checkKeys(registry, where, {"ProgramFilesDir", "ProgramW6432Dir", "InstallDir"});
  const std::pair<const char*, const char*> values[] = {
      {"ProgramFilesDir", kProgramFilesKey},
      {"ProgramW6432Dir", kProgramFilesKey},
      {"InstallDir", kFileManagerKey}};
  for (const auto& [name, key] : values) {
    auto found = registry.find(name);
    if (found == registry.end() || found->is_null()) continue;
    const std::string at = member(where, name);
    if (!found->is_string()) wrongType(at, *found, "a string or null");
    sim.setRegistryText(key, name, unicodeText(*found, at));
  }
}

WorkArea workArea(const Json& value) {
  const std::string where = "workArea";
  if (!value.is_array() || value.size() != 4)
    unusable(where, "must be an array of four integers [left, top, right, bottom]");
  int n[4];
  for (size_t i = 0; i < 4; ++i) n[i] = intValue(value[i], element(where, i));
  return WorkArea{n[0], n[1], n[2], n[3]};
}

uint32_t attributeLetters(const Json& value, const std::string& where) {
  if (!value.is_string()) wrongType(where, value, "a string");
  uint32_t attributes = 0;
  for (char c : value.get_ref<const std::string&>()) {
    switch (c) {
      case 'R': attributes |= kAttributeReadOnly; break;
      case 'H': attributes |= kAttributeHidden; break;
      case 'S': attributes |= kAttributeSystem; break;
      case 'A': attributes |= kAttributeArchive; break;
      default: unusable(where, "may hold only the letters R, H, S and A");
    }
  }
  return attributes;
}

// The fault keys of a file or folder entry.
void faults(const Json& file, const std::string& where, bool folder, SimPlatform& sim,
            const std::string& path) {
  auto onlyFor = [&](const char* key, bool forFolders) {
    if (!file.contains(key)) return false;
    if (folder != forFolders)
      unusable(where, std::string("\"") + key + "\" applies to " +
                          (forFolders ? "folders, not to files" : "files, not to folders"));
    return true;
  };
  if (onlyFor("diskFullAfter", true))
    sim.setDiskFullAfter(path, static_cast<size_t>(integer(file["diskFullAfter"],
                                                           member(where, "diskFullAfter"), 0,
                                                           std::numeric_limits<int64_t>::max())));
  if (onlyFor("listingFailsAfter", true))
    sim.setListingFailsAfter(
        path, static_cast<size_t>(integer(file["listingFailsAfter"],
                                          member(where, "listingFailsAfter"), 0,
                                          std::numeric_limits<int64_t>::max())));
  if (onlyFor("copyFails", false) && boolean(file["copyFails"], member(where, "copyFails")))
    sim.setCopyFails(path);
  if (onlyFor("vanishes", false) && boolean(file["vanishes"], member(where, "vanishes")))
    sim.setVanishes(path);
}

void loadFiles(const Json& files, SimPlatform& sim) {
  if (!files.is_array()) wrongType("files", files, "an array");
  std::set<std::string> listed;
  for (size_t i = 0; i < files.size(); ++i) {
    const Json& file = files[i];
    const std::string where = element("files", i);
    if (!file.is_object()) wrongType(where, file, "an object");
    checkKeys(file, where,
              {"path", "text", "hex", "attributes", "unreadable", "denyWrite", "shortName",
               "diskFullAfter", "copyFails", "listingFailsAfter", "vanishes"});
    auto pathValue = file.find("path");
    if (pathValue == file.end()) unusable(where, "\"path\" is missing");
    const std::string path = unicodeText(*pathValue, member(where, "path"));
    const bool folder = !path.empty() && (path.back() == '\\' || path.back() == '/');

    std::optional<std::string> key = simPathKey(path);
    if (!key) unusable(member(where, "path"), "is not a full path with a drive letter");
    if (!listed.insert(*key).second) unusable(member(where, "path"), "is listed twice");

    const bool hasText = file.contains("text");
    const bool hasHex = file.contains("hex");
    if (hasText && hasHex) unusable(where, "has both \"text\" and \"hex\"");
    std::string content;
    if (hasText) content = codePageText(file["text"], member(where, "text"), sim.codePage);
    if (hasHex) content = hexBytes(file["hex"], member(where, "hex"));
    uint32_t attributes = 0;
    if (file.contains("attributes"))
      attributes = attributeLetters(file["attributes"], member(where, "attributes"));
    const bool unreadable =
        file.contains("unreadable") && boolean(file["unreadable"], member(where, "unreadable"));
    const bool denyWrite =
        file.contains("denyWrite") && boolean(file["denyWrite"], member(where, "denyWrite"));
    std::string shortName;
    if (file.contains("shortName")) {
      shortName = unicodeText(file["shortName"], member(where, "shortName"));
      if (shortName.empty() || shortName.find_first_of("\\/") != std::string::npos)
        unusable(member(where, "shortName"), "must be a single name");
    }

    try {
      if (folder) {
        if (hasText || hasHex) unusable(where, "a folder has no content");
        if (unreadable) unusable(where, "\"unreadable\" applies to files, not to folders");
        sim.addFolder(path, attributes);
        if (denyWrite) sim.setDenyWrite(path);
      } else {
        if (denyWrite) unusable(where, "\"denyWrite\" applies to folders, not to files");
        sim.addFile(path, content, attributes);
        if (unreadable) sim.setUnreadable(path);
      }
      if (!shortName.empty()) sim.setShortName(path, shortName);
      faults(file, where, folder, sim, path);
    } catch (const ScenarioError& e) {
      if (e.why.rfind(where, 0) == 0) throw;
      unusable(member(where, "path"), e.why);
    }
  }
}

SimAction action(const Json& value, const std::string& where) {
  if (!value.is_object()) wrongType(where, value, "an object");
  checkKeys(value, where, {"select", "click", "key", "close"});
  if (value.size() != 1)
    unusable(where, "must hold exactly one of \"select\", \"click\", \"key\", \"close\"");
  if (value.contains("select"))
    return SimAction::select(unicodeText(value["select"], member(where, "select")));
  if (value.contains("click"))
    return SimAction::click(intValue(value["click"], member(where, "click")));
  if (value.contains("key")) {
    const Json& key = value["key"];
    if (!key.is_string()) wrongType(member(where, "key"), key, "a string");
    if (key == "Enter") return SimAction::enter();
    if (key == "Escape") return SimAction::escape();
    unusable(member(where, "key"), "must be \"Enter\" or \"Escape\"");
  }
  if (!boolean(value["close"], member(where, "close")))
    unusable(member(where, "close"), "must be true");
  return SimAction::close();
}

void loadAnswers(const Json& answers, SimPlatform& sim) {
  if (!answers.is_array()) wrongType("answers", answers, "an array");
  for (size_t i = 0; i < answers.size(); ++i) {
    const Json& answer = answers[i];
    const std::string where = element("answers", i);
    if (!answer.is_object()) wrongType(where, answer, "an object");
    if (answer.contains("messagebox")) {
      checkKeys(answer, where, {"messagebox"});
      sim.answerMessageBox(intValue(answer["messagebox"], member(where, "messagebox")));
      continue;
    }
    checkKeys(answer, where, {"dialog", "actions"});
    if (!answer.contains("dialog"))
      unusable(where, "must hold \"messagebox\" or \"dialog\" with \"actions\"");
    const Json& name = answer["dialog"];
    if (!name.is_string()) wrongType(member(where, "dialog"), name, "a string");
    if (name != "language" && name != "choose" && name != "question")
      unusable(member(where, "dialog"), "must be \"language\", \"choose\" or \"question\"");
    if (!answer.contains("actions")) unusable(where, "\"actions\" is missing");
    const Json& actions = answer["actions"];
    const std::string at = member(where, "actions");
    if (!actions.is_array()) wrongType(at, actions, "an array");
    std::vector<SimAction> steps;
    for (size_t k = 0; k < actions.size(); ++k)
      steps.push_back(action(actions[k], element(at, k)));
    sim.answerDialog(name.get<std::string>(), std::move(steps));
  }
}

}  // namespace

std::unique_ptr<SimPlatform> loadScenario(std::string_view json) {
  const Json scenario = parseJson(json);
  if (!scenario.is_object()) throw ScenarioError{"the scenario must be a JSON object"};
  checkKeys(scenario, "",
            {"commandLine", "program", "codePage", "registry", "windowsFolder", "systemFolder",
             "sendToFolder", "workArea", "clock", "files", "answers"});

  int codePage = kDefaultCodePage;
  if (scenario.contains("codePage")) {
    codePage = static_cast<int>(integer(scenario["codePage"], "codePage", 0, 65535));
    if (!codePageSupported(codePage))
      unusable("codePage", std::to_string(codePage) +
                               " is not supported by the simulated machine (1250, 1251, 1252 and 65001 are)");
  }

  std::string program = kSimDefaultProgram;
  if (scenario.contains("program")) program = unicodeText(scenario["program"], "program");
  std::unique_ptr<SimPlatform> sim;
  try {
    sim = std::make_unique<SimPlatform>(program);
  } catch (const ScenarioError& e) {
    unusable("program", e.why);
  }
  sim->codePage = codePage;

  if (!scenario.contains("commandLine")) throw ScenarioError{"\"commandLine\" is missing"};
  sim->processCommandLine = unicodeText(scenario["commandLine"], "commandLine");

  if (scenario.contains("registry")) loadRegistry(scenario["registry"], *sim);
  if (scenario.contains("windowsFolder"))
    sim->windowsDirectory = folderValue(scenario["windowsFolder"], "windowsFolder");
  if (scenario.contains("systemFolder"))
    sim->systemDirectory = folderValue(scenario["systemFolder"], "systemFolder");
  if (scenario.contains("sendToFolder")) {
    sim->sendToDirectory = folderValue(scenario["sendToFolder"], "sendToFolder");
    std::optional<std::string>& folder = sim->sendToDirectory;
    if (folder && !folder->empty() && folder->back() != '\\') *folder += '\\';
  }
  if (scenario.contains("workArea")) sim->screenWorkArea = workArea(scenario["workArea"]);
  if (scenario.contains("clock"))
    sim->clock = static_cast<uint32_t>(
        integer(scenario["clock"], "clock", 0, std::numeric_limits<uint32_t>::max()));
  if (scenario.contains("files")) loadFiles(scenario["files"], *sim);
  if (scenario.contains("answers")) loadAnswers(scenario["answers"], *sim);
  return sim;
}

#include "config/automation_rules.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "config/command_line.h"
#include "config/configuration.h"
#include "config/configuration_error.h"
#include "regex/regex.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/code_page.h"
#include "text/text.h"
#include "text/utf8.h"

namespace {

// A named extension list; lives only while the statements are read.
struct Collection {
  std::string name;
  std::string extensions;
};

// The remainder of each statement must match its keyword's pattern from its
// first character to its end. They name no letter beyond A-Z, so the code
// page's own letters play no part in them.
struct StatementPatterns {
  Regex collection = compileRegex("^[A-Z0-9]+ *= *[A-Z0-9;]+$", asciiCodePage());
  Regex mergeInto = compileRegex("^[A-Z0-9]+=[A-Z0-9][A-Z0-9+]+[A-Z0-9]$", asciiCodePage());
  Regex setBasicFilter = compileRegex("^TO +[A-Z0-9]+$", asciiCodePage());
  Regex ifOnly = compileRegex("^[A-Z0-9]+ *THEN *\"[^\"]+\"$", asciiCodePage());
  Regex ifMixed = compileRegex("^THEN +\"[^\"]+\"$", asciiCodePage());
};

const StatementPatterns& patterns() {
  static const StatementPatterns compiled;
  return compiled;
}

// The collections in definition order, with an index by name so that a
// section with many statements is read in linear time. Names are unique: a
// second definition is refused before it is added.
struct CollectionTable {
  std::vector<Collection> entries;
  std::unordered_map<std::string, size_t> byName;

  const Collection* find(const std::string& name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &entries[it->second];
  }
  void add(std::string name, std::string extensions) {
    byName.emplace(name, entries.size());
    entries.push_back({std::move(name), std::move(extensions)});
  }
};

// The player name of an IFONLY or IFMIXED remainder: the text between the
// first double quote and the closing one at the end, spaces trimmed.
std::string quotedPlayer(const std::string& remainder) {
  size_t quote = remainder.find('"');
  if (quote == std::string::npos || quote + 1 >= remainder.size()) return std::string();
  return trimSpaces(std::string_view(remainder).substr(quote + 1, remainder.size() - quote - 2));
}

RuleFailure fail(int message, std::vector<std::string> details) {
  return RuleFailure{message, std::move(details)};
}

// The state that grows while the statements are read in order.
struct RuleReader {
  const CodePage& codePage;
  std::unordered_set<std::string> playerNames;
  CollectionTable collections;
  AutomationRules rules;

  bool isPlayerSection(const std::string& name) const { return playerNames.count(name) > 0; }

  std::optional<RuleFailure> collection(const std::string& statement,
                                        const std::string& remainder) {
    if (!regexMatchesAtStart(patterns().collection, remainder)) return fail(51, {statement});
    size_t equals = remainder.find('=');
    std::string name = trimSpaces(std::string_view(remainder).substr(0, equals));
    std::string list = trimSpaces(std::string_view(remainder).substr(equals + 1));
    if (list.empty() || list.back() != ';') list += ';';
    if (collections.find(name)) return fail(52, {name});
    collections.add(name, list);
    return std::nullopt;
  }

  std::optional<RuleFailure> mergeInto(const std::string& statement,
                                       const std::string& remainder) {
    const std::string joined = replaceAll(remainder, " ", "");
    if (!regexMatchesAtStart(patterns().mergeInto, joined)) return fail(51, {statement});
    size_t equals = joined.find('=');
    std::string name = joined.substr(0, equals);
    std::string expression = joined.substr(equals + 1);
    if (expression.find("++") != std::string::npos) return fail(51, {statement, "++"});
    if (collections.find(name)) return fail(52, {name});
    std::string list;
    size_t start = 0;
    for (;;) {
      size_t plus = expression.find('+', start);
      std::string part = expression.substr(start, plus == std::string::npos ? plus : plus - start);
      const Collection* source = collections.find(part);
      if (!source) return fail(53, {statement, part});
      list += source->extensions;
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
    collections.add(name, list);
    return std::nullopt;
  }

  std::optional<RuleFailure> setBasicFilter(const std::string& statement,
                                            const std::string& remainder) {
    if (!regexMatchesAtStart(patterns().setBasicFilter, remainder)) return fail(51, {statement});
    std::string name = remainder.substr(remainder.rfind(' ') + 1);
    const Collection* source = collections.find(name);
    if (!source) return fail(53, {statement, name});
    rules.basicFilter = source->extensions;
    return std::nullopt;
  }

  std::optional<RuleFailure> ifOnly(const std::string& statement, const std::string& remainder) {
    if (!regexMatchesAtStart(patterns().ifOnly, remainder)) return fail(51, {statement});
    // A name written against THEN passes the pattern and is looked up whole.
    std::string name = trimSpaces(std::string_view(remainder).substr(0, remainder.find(' ')));
    const Collection* source = collections.find(name);
    if (!source) return fail(53, {statement, name});
    std::string player = quotedPlayer(remainder);
    if (player.empty()) return fail(53, {statement});
    if (!isPlayerSection(player)) return fail(55, {statement, player});
    rules.onlyRules.push_back({source->extensions, player});
    return std::nullopt;
  }

  std::optional<RuleFailure> ifMixed(const std::string& statement, const std::string& remainder) {
    if (!regexMatchesAtStart(patterns().ifMixed, remainder)) return fail(51, {statement});
    std::string player = quotedPlayer(remainder);
    if (player.empty()) return fail(53, {statement});
    if (!isPlayerSection(player)) return fail(55, {statement, player});
    rules.mixedPlayer = player;
    return std::nullopt;
  }

  std::optional<RuleFailure> statement(const std::string& line) {
    const std::string statement = upperCase(line, codePage);
    size_t space = statement.find(' ');
    if (space == std::string::npos) return fail(50, {statement});
    const std::string keyword = trimSpaces(std::string_view(statement).substr(0, space));
    const std::string remainder = trimSpaces(std::string_view(statement).substr(space + 1));
    if (keyword == "COLLECTION") return collection(statement, remainder);
    if (keyword == "MERGEINTO") return mergeInto(statement, remainder);
    if (keyword == "SETBASICFILTER") return setBasicFilter(statement, remainder);
    if (keyword == "IFONLY") return ifOnly(statement, remainder);
    if (keyword == "IFMIXED") return ifMixed(statement, remainder);
    return fail(50, {keyword});
  }
};

}  // namespace

std::vector<std::string> playerSectionNames(const std::vector<std::string>& lines,
                                            const CodePage& codePage) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    if (isCommentLine(line) || !isSectionHeader(line)) continue;
    std::string name = upperCase(sectionName(line), codePage);
    if (!name.empty() && name != kRulesSectionName) names.push_back(name);
  }
  return names;
}

std::vector<std::string> ruleStatements(const std::vector<std::string>& lines,
                                        const CodePage& codePage) {
  std::vector<std::string> statements =
      readSection(lines, kRulesSectionName, codePage).value_or(std::vector<std::string>());
  statements.erase(std::remove(statements.begin(), statements.end(), std::string()),
                   statements.end());
  return statements;
}

ParsedRules parseRuleStatements(const std::vector<std::string>& statements,
                                const std::vector<std::string>& playerNames,
                                const CodePage& codePage) {
  RuleReader reader{codePage, {playerNames.begin(), playerNames.end()}, {}, {}};
  ParsedRules parsed;
  for (const std::string& statement : statements) {
    parsed.failure = reader.statement(statement);
    if (parsed.failure) {
      // A refused statement drops every IFONLY rule; the basic filter and the
      // mixed player read so far stay.
      reader.rules.onlyRules.clear();
      break;
    }
  }
  parsed.rules = std::move(reader.rules);
  return parsed;
}

std::string titleCase(std::string_view text, const CodePage& codePage) {
  std::string out;
  out.reserve(text.size());
  bool afterLetter = false;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t c = nextCharacter(text, i);
    if (!isLetterCharacter(c, codePage)) {
      out.append(text.substr(start, i - start));
      afterLetter = false;
      continue;
    }
    appendUtf8(out, afterLetter ? lowerCaseCharacter(c, codePage) : upperCaseCharacter(c, codePage));
    afterLetter = true;
  }
  return out;
}

std::string ruleFailureText(const MessageTable& messages, const RuleFailure& failure,
                            const CodePage& codePage) {
  std::string text = messageText(messages, failure.message);
  for (const std::string& detail : failure.details)
    text += "\r\n\r\n" + titleCase(detail, codePage);
  return text;
}

bool loadAutomationRules(RunState& run) {
  const std::vector<std::string> playerNames =
      playerSectionNames(run.configurationLines, run.codePage);
  if (playerNames.empty()) {
    reportConfigurationError(run, messageText(messageTable(run), 3), kProgramTitle);
    return false;
  }

  ParsedRules parsed = parseRuleStatements(ruleStatements(run.configurationLines, run.codePage),
                                           playerNames, run.codePage);
  if (parsed.failure)
    showMessage(run, ruleFailureText(messageTable(run), *parsed.failure, run.codePage),
                kStyleInformation, kAutomationTitle);
  run.rules = std::move(parsed.rules);

  if (run.rules.basicFilter.empty()) {
    reportConfigurationError(run, messageText(messageTable(run), 56), kAutomationTitle);
    return false;
  }
  if (run.rules.mixedPlayer.empty()) {
    reportConfigurationError(run, messageText(messageTable(run), 57), kAutomationTitle);
    return false;
  }
  if (run.rules.onlyRules.empty()) run.runMode = kChooseMode;
  return true;
}

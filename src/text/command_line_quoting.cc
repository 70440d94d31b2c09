#include "text/command_line_quoting.h"

std::string commandLineEscaped(std::string_view text, bool quoteFollows) {
  std::string out;
  out.reserve(text.size());
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(quoteFollows ? backslashes * 2 : backslashes, '\\');
  return out;
}

std::string commandLineQuoted(std::string_view text) {
  return "\"" + commandLineEscaped(text, true) + "\"";
}

std::string replaceInCommandLine(std::string_view line, std::string_view placeholder,
                                 std::string_view value) {
  if (placeholder.empty()) return std::string(line);
  std::string out;
  size_t start = 0;
  for (size_t at; (at = line.find(placeholder, start)) != std::string_view::npos;) {
    out.append(line.substr(start, at - start));
    start = at + placeholder.size();
    out += commandLineEscaped(value, start < line.size() && line[start] == '"');
  }
  out.append(line.substr(start));
  return out;
}

std::vector<std::string> splitWindowsCommandLine(const std::string& line) {
  std::vector<std::string> arguments;
  size_t i = 0;
  const size_t n = line.size();
  // The program's name.
  std::string program;
  if (i < n && line[i] == '"') {
    ++i;
    while (i < n && line[i] != '"') program += line[i++];
    if (i < n) ++i;
  } else {
    while (i < n && line[i] != ' ' && line[i] != '\t') program += line[i++];
  }
  arguments.push_back(program);
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string argument;
    bool quoted = false;
    while (i < n) {
      const char c = line[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t backslashes = 0;
        while (i < n && line[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (i < n && line[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          argument += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += c;
      ++i;
    }
    arguments.push_back(argument);
  }
  return arguments;
}

// Build tool of the Linux program: copies a text file of the Windows
// distribution as UTF-8. A file that is UTF-8 already stays as it is; any
// other is read in the Windows code page 1252 that the shipped language and
// look files are written in. Line ends are kept.
//
// With a third file, a language file's texts that differ on Linux: each of
// its "number=text" lines replaces the line of the same number (the texts
// that explain the command line speak of the Linux file managers there).
//
//   to-utf8 FROM TO [LINUX-TEXTS]
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "text/utf8.h"
#include "text/windows_code_pages.h"

namespace {

bool readUtf8(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "to-utf8: cannot read " << path << "\n";
    return false;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  if (!isValidUtf8(out)) out = codePageToUtf8(1252, out);
  return true;
}

// The number of a "number=text" line, or -1.
int lineNumber(const std::string& line) {
  const size_t equals = line.find('=');
  if (equals == 0 || equals == std::string::npos || equals > 3) return -1;
  for (size_t i = 0; i < equals; ++i)
    if (line[i] < '0' || line[i] > '9') return -1;
  return std::stoi(line.substr(0, equals));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: to-utf8 FROM TO [LINUX-TEXTS]\n";
    return 2;
  }
  std::string text;
  if (!readUtf8(argv[1], text)) return 1;
  if (argc == 4) {
    std::string overlay;
    if (!readUtf8(argv[3], overlay)) return 1;
    std::map<int, std::string> replacements;
    std::istringstream lines(overlay);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (lineNumber(line) >= 0) replacements[lineNumber(line)] = line;
    }
    std::string merged;
    std::istringstream source(text);
    for (std::string line; std::getline(source, line);) {
      const bool crlf = !line.empty() && line.back() == '\r';
      if (crlf) line.pop_back();
      auto found = replacements.find(lineNumber(line));
      if (found != replacements.end()) {
        line = found->second;
        replacements.erase(found);
      }
      merged += line + (crlf ? "\r\n" : "\n");
    }
    for (const auto& [number, line] : replacements) merged += line + "\r\n";
    text = merged;
  }
  std::ofstream(argv[2], std::ios::binary) << text;
  return 0;
}

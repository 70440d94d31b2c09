#include "playlist/line_templates.h"

#include <utility>

#include "playlist/entry_forms.h"
#include "text/text.h"

namespace {

// A name as a line can hold it: a line break (which only Linux names can
// hold) would end the line and give the player a wrong entry, so each
// becomes "?". Names without one are handed back as they are.
std::string_view oneLine(std::string_view name, std::string& scratch) {
  if (name.find_first_of("\r\n") == std::string_view::npos) return name;
  scratch.assign(name);
  for (char& c : scratch)
    if (c == '\r' || c == '\n') c = '?';
  return scratch;
}

// The name part of a verbatim entry: after its last "/" (a URI's
// separator) or the system's separator.
std::string_view verbatimNamePart(std::string_view entry, char separator) {
  const size_t cut = entry.find_last_of(separator == '/' ? std::string_view("/")
                                                         : std::string_view("/\\"));
  return cut == std::string_view::npos ? entry : entry.substr(cut + 1);
}

}  // namespace

std::string_view fileNamePart(std::string_view entry, char separator) {
  size_t slash = entry.rfind(separator);
  return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}

std::string outerLineText(std::string_view lineTemplate, size_t total) {
  std::string text = replaceAll(lineTemplate, "$NUMBEROFFILES_", decimal(static_cast<long long>(total)));
  text = replaceAll(text, "$TAB_", "\t");
  return replaceAll(text, "$CRLF_", kLineBreak);
}

std::string codeLineText(std::string_view lineTemplate, std::string_view uriEntry,
                         size_t counter, size_t total, const CodeLineStyle& style) {
  std::string scratch;
  const std::string_view entry = oneLine(uriEntry, scratch);
  std::string text;
  if (style.verbatim) {
    text = replaceAll(lineTemplate, "$FULLFILENAME_", entry);
    text = replaceAll(text, "$FILENAME_", verbatimNamePart(entry, style.separator));
  } else if (style.xmlEscape) {
    text = replaceAll(lineTemplate, "$FULLFILENAME_", xmlEscaped(entry));
    text = replaceAll(text, "$FILENAME_", xmlEscaped(fileNamePart(entry, style.separator)));
  } else {
    text = replaceAll(lineTemplate, "$FULLFILENAME_", entry);
    text = replaceAll(text, "$FILENAME_", fileNamePart(entry, style.separator));
  }
  // A URI holds no character that XML would have to escape.
  if (lineTemplate.find("$FILEURI_") != std::string_view::npos)
    text = replaceAll(text, "$FILEURI_",
                      style.verbatim ? std::string(uriEntry) : fileUri(uriEntry, style.separator));
  text = replaceAll(text, "$COUNTER_", decimal(static_cast<long long>(counter)));
  text = replaceAll(text, "$NUMBEROFFILES_", decimal(static_cast<long long>(total)));
  text = replaceAll(text, "$CRLF_", kLineBreak);
  return replaceAll(text, "$TAB_", "\t");
}

CodeLineParts codeLineParts(std::string_view lineTemplate) {
  using Kind = CodeLineParts::Kind;
  static const std::pair<std::string_view, Kind> kVariables[] = {
      {"$FULLFILENAME_", Kind::FullFileName}, {"$FILENAME_", Kind::FileName},
      {"$FILEURI_", Kind::FileUri},           {"$COUNTER_", Kind::Counter},
      {"$NUMBEROFFILES_", Kind::NumberOfFiles}, {"$CRLF_", Kind::CrLf},
      {"$TAB_", Kind::Tab}};
  CodeLineParts result;
  size_t literal = 0;
  size_t at = 0;
  while ((at = lineTemplate.find('$', at)) != std::string_view::npos) {
    const std::pair<std::string_view, Kind>* variable = nullptr;
    for (const auto& candidate : kVariables)
      if (lineTemplate.compare(at, candidate.first.size(), candidate.first) == 0)
        variable = &candidate;
    if (!variable) {
      result.exact = false;
      return result;
    }
    if (at > literal)
      result.parts.push_back({Kind::Text, lineTemplate.substr(literal, at - literal)});
    result.parts.push_back({variable->second, {}});
    at += variable->first.size();
    literal = at;
  }
  if (literal < lineTemplate.size())
    result.parts.push_back({Kind::Text, lineTemplate.substr(literal)});
  return result;
}

void appendCodeLine(std::string& out, const CodeLineParts& parts, std::string_view entry,
                    size_t counter, std::string_view total, const CodeLineStyle& style) {
  using Kind = CodeLineParts::Kind;
  // The file URI takes the name as it is; the variables that write it as
  // text take it on one line.
  const std::string_view uriEntry = entry;
  std::string scratch;
  entry = oneLine(entry, scratch);
  for (const CodeLineParts::Part& part : parts.parts) {
    switch (part.kind) {
      case Kind::Text:
        out.append(part.text);
        break;
      case Kind::FullFileName:
        if (style.xmlEscape && !style.verbatim)
          out.append(xmlEscaped(entry));
        else
          out.append(entry);
        break;
      case Kind::FileName:
        if (style.verbatim)
          out.append(verbatimNamePart(entry, style.separator));
        else if (style.xmlEscape)
          out.append(xmlEscaped(fileNamePart(entry, style.separator)));
        else
          out.append(fileNamePart(entry, style.separator));
        break;
      case Kind::FileUri:
        if (style.verbatim)
          out.append(uriEntry);
        else
          out.append(fileUri(uriEntry, style.separator));
        break;
      case Kind::Counter:
        out.append(decimal(static_cast<long long>(counter)));
        break;
      case Kind::NumberOfFiles:
        out.append(total);
        break;
      case Kind::CrLf:
        out.append(kLineBreak);
        break;
      case Kind::Tab:
        out.push_back('\t');
        break;
    }
  }
}

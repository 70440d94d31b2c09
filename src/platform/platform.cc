/*
 * Default behaviour for a Platform: reading text, visiting folders and writing in pieces are built
 * on the simpler readFile, listFolder, attributes and writeFile, while the optional system
 * features do nothing or report that they are unavailable.
 */
#include "platform/platform.h"

#include "text/text_file.h"

std::optional<std::string> Platform::readTextFile(const std::string& path) {
  std::optional<std::string> bytes = readFile(path);
  if (!bytes) return std::nullopt;
  std::string text =
      decodeTextFile(*bytes, [this](std::string_view raw) { return ansiToUtf8(raw); });
  if (!conventions().lineFeedEndsLines || text.find('\n') == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a bare line feed gains a carriage return: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

bool Platform::visitFolder(const std::string& mask, bool allEntries, const FolderVisitor& visit) {
  // Without a separator in the mask, npos + 1 wraps to 0 and the folder is empty.
  const std::string folder = mask.substr(0, mask.find_last_of("\\/") + 1);
  for (const std::string& name : listFolder(mask, allEntries)) {
    // An entry whose attributes can't be read is still visited, as a non-folder.
    const std::optional<uint32_t> found = attributes(folder + name);
    visit(name, found && (*found & kAttributeDirectory));
  }
  return true;
}

bool Platform::writeFileInPieces(const std::string& path, const ContentProducer& produce) {
  std::string bytes;
  // The pieces are gathered in memory first, so a producer that fails leaves the file at path
  // untouched.
  if (!produce([&bytes](std::string_view piece) { bytes.append(piece); })) return false;
  return writeFile(path, bytes);
}

void Platform::writeConsole(const std::string&, bool) {}

std::optional<std::string> Platform::sendToFolder() { return std::nullopt; }

bool Platform::createShortcut(const std::string&, const std::string&, const std::string&,
                              const std::string&) {
  return false;
}

bool Platform::deleteFile(const std::string&) { return false; }

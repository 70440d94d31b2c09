#include "platform/platform-sim.h"

#include <algorithm>

#include "text/command_line_quoting.h"
#include "text/utf8.h"

namespace {

// The file system's comparison form of a character: its upper-case letter,
// as NTFS compares names, for the letters of Latin (with the Latin
// Extended-A and -B and Latin Extended Additional blocks that Central
// European, Romanian, Pinyin and Vietnamese names use), Greek with its
// accents, Cyrillic with its supplement, Armenian and the fullwidth Latin
// forms. As on NTFS, a letter whose capital is ASCII or whose pairing is not
// one to one stays as it is: dotless i, long s, the micro sign, final sigma,
// sharp s, kra, n preceded by an apostrophe and the title-case digraphs.
char32_t foldNameCharacter(char32_t c) {
  // Blocks where capital and small letter alternate: the capital on an even
  // value, or on an odd one.
  const auto evenCapital = [](char32_t x) { return (x % 2 == 1) ? x - 1 : x; };
  const auto oddCapital = [](char32_t x) { return (x % 2 == 0) ? x - 1 : x; };
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs its letters upper, lower; from U+0139 to U+0148
    // and from U+0179 to U+017E the lower letter stands second as well, but on
    // an even value.
    const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return shifted ? oddCapital(c) : evenCapital(c);
  }
  // Latin Extended-B: the small digraphs dž, lj, nj and dz (their title-case
  // forms stay), the letters with a caron (capital on odd values), and the
  // pairs from U+01DE on, Romanian's comma-below letters among them.
  if (c == 0x1C6 || c == 0x1C9 || c == 0x1CC) return c - 2;
  if (c == 0x1F3) return 0x1F1;
  if (c >= 0x1CD && c <= 0x1DC) return oddCapital(c);
  if ((c >= 0x1DE && c <= 0x1EF) || c == 0x1F5 || (c >= 0x1F8 && c <= 0x21F) ||
      (c >= 0x222 && c <= 0x233))
    return evenCapital(c);
  // Greek: the vowels with tonos and dialytika, then the plain small letters.
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
  if (c == 0x3CA || c == 0x3CB) return c - 0x20;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  // Cyrillic and its supplement.
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489)) {
    if (c >= 0x4C1 && c <= 0x4CE) return oddCapital(c);
    if (c == 0x4CF) return 0x4C0;
    return evenCapital(c);
  }
  if (c >= 0x500 && c <= 0x50F) return evenCapital(c);
  // Armenian.
  if (c >= 0x561 && c <= 0x586) return c - 0x30;
  // Latin Extended Additional (Vietnamese and others).
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EF9)) return evenCapital(c);
  // Fullwidth Latin.
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
  return c;
}

std::u32string foldedCharacters(std::string_view name) {
  std::u32string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) out += foldNameCharacter(nextCharacter(name, i));
  return out;
}

std::string foldName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const unsigned char b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {  // the common case, without decoding
      out += static_cast<char>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      ++i;
    } else {
      appendUtf8(out, foldNameCharacter(nextCharacter(name, i)));
    }
  }
  return out;
}

std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// ---------------------------------------------------------------------------
// Paths.

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Characters that no file name may hold.
bool isForbiddenInName(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
         c == '*';
}

struct ParsedPath {
  std::string drive;               // "C:"
  std::vector<std::string> names;  // the names below the drive's root
  bool trailingSeparator = false;  // the path ends with "\": it must be a folder
};

// A full path as Windows reads it: a drive letter, ":", then names separated
// by "\" or "/"; doubled separators, "." and ".." resolved, trailing dots and
// spaces of every name dropped. Nothing for relative, UNC and malformed
// paths and names with characters that a file name cannot hold.
std::optional<ParsedPath> parsePath(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const char letter = path[0];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
  if (path.size() > 2 && !isSeparator(path[2])) return std::nullopt;
  ParsedPath parsed;
  parsed.drive = asciiUpper(path.substr(0, 2));  // "C:"
  size_t i = 2;
  while (i < path.size()) {
    while (i < path.size() && isSeparator(path[i])) ++i;
    const size_t start = i;
    while (i < path.size() && !isSeparator(path[i])) ++i;
    std::string name(path.substr(start, i - start));
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!parsed.names.empty()) parsed.names.pop_back();
      continue;
    }
    if (std::any_of(name.begin(), name.end(), isForbiddenInName)) return std::nullopt;
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) continue;
    parsed.names.push_back(name);
  }
  parsed.trailingSeparator = !parsed.names.empty() && isSeparator(path.back());
  return parsed;
}

std::string keyOf(const ParsedPath& parsed, size_t nameCount) {
  std::string key = parsed.drive;
  for (size_t i = 0; i < nameCount; ++i) key += "\\" + foldName(parsed.names[i]);
  return key;
}

std::string keyOf(const ParsedPath& parsed) { return keyOf(parsed, parsed.names.size()); }

// Matches a name against a mask of "*" (any run of characters) and "?" (one
// character), without regard to case. "*.*" matches every name, as "*".
bool matchesMask(std::string_view mask, std::string_view name) {
  if (mask == "*.*" || mask == "*") return true;
  const std::u32string m = foldedCharacters(mask);
  const std::u32string n = foldedCharacters(name);
  size_t mi = 0, ni = 0;
  size_t starMask = std::string::npos, starName = 0;
  while (ni < n.size()) {
    if (mi < m.size() && (m[mi] == '?' || m[mi] == n[ni])) {
      ++mi, ++ni;
    } else if (mi < m.size() && m[mi] == '*') {
      starMask = mi++;
      starName = ni;
    } else if (starMask != std::string::npos) {
      mi = starMask + 1;
      ni = ++starName;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  return mi == m.size();
}

// The buttons of a message box style, the first being the one that closes an
// unanswered box.
std::vector<int> buttonsOf(int style) {
  switch (style & 0xF) {
    case 1: return {1, 2};         // OK, Cancel
    case 2: return {3, 4, 5};      // Abort, Retry, Ignore
    case 3: return {6, 7, 2};      // Yes, No, Cancel
    case 4: return {6, 7};         // Yes, No
    case 5: return {4, 2};         // Retry, Cancel
    case 6: return {2, 10, 11};    // Cancel, Try Again, Continue
    default: return {1};           // OK
  }
}

// How errors name an answer: by its index in the scenario's "answers".
std::string answerName(int index) { return "answers[" + std::to_string(index) + "]"; }

constexpr uint32_t kChangeableAttributes =
    kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive;

}  // namespace

// ---------------------------------------------------------------------------

std::optional<std::string> simPathKey(std::string_view path) {
  std::optional<ParsedPath> parsed = parsePath(path);
  if (!parsed) return std::nullopt;
  return keyOf(*parsed);
}

// ---------------------------------------------------------------------------
// Setting up the machine.

SimPlatform::SimPlatform(const std::string& programPath) : programPath_(programPath) {
  std::optional<ParsedPath> parsed = parsePath(programPath);
  if (!parsed || parsed->names.empty() || parsed->trailingSeparator)
    throw ScenarioError{"the program path \"" + programPath +
                        "\" is not the full path of a file"};
  addFile(programPath);
}

SimPlatform::Entry& SimPlatform::ensureEntry(const std::string& path, bool folder) {
  std::optional<ParsedPath> parsed = parsePath(path);
  const std::string shown = "\"" + path + "\"";
  if (!parsed) throw ScenarioError{shown + " is not a full path with a drive letter"};
  if (!folder && (parsed->names.empty() || parsed->trailingSeparator))
    throw ScenarioError{shown + " names a folder, not a file"};

  std::string key = parsed->drive;
  Entry* entry = &entries_[key];  // the drive's root folder
  entry->folder = true;
  entry->attributes |= kAttributeDirectory;
  entry->name = key + "\\";
  for (size_t i = 0; i < parsed->names.size(); ++i) {
    const bool last = i + 1 == parsed->names.size();
    const bool wantFolder = !last || folder;
    const std::string parentKey = key;
    key += "\\" + foldName(parsed->names[i]);
    auto found = entries_.find(key);
    if (found == entries_.end()) {
      Entry created;
      created.name = parsed->names[i];
      created.folder = wantFolder;
      created.attributes = wantFolder ? uint32_t{kAttributeDirectory} : 0u;
      found = entries_.emplace(key, created).first;
      children_[parentKey].push_back(key);
    } else if (found->second.folder != wantFolder) {
      throw ScenarioError{shown + ": \"" + found->second.name +
                          "\" is " + (found->second.folder ? "a folder" : "a file") +
                          " already"};
    }
    entry = &found->second;
  }
  return *entry;
}

void SimPlatform::addFile(const std::string& path, const std::string& content,
                          uint32_t attributes) {
  Entry& entry = ensureEntry(path, false);
  entry.content = content;
  entry.attributes = attributes & kChangeableAttributes;
}

void SimPlatform::addFolder(const std::string& path, uint32_t attributes) {
  Entry& entry = ensureEntry(path, true);
  entry.attributes = (attributes & kChangeableAttributes) | kAttributeDirectory;
}

void SimPlatform::setUnreadable(const std::string& path, bool unreadable) {
  Entry* entry = find(path);
  if (!entry || entry->folder)
    throw ScenarioError{"\"" + path + "\" is no file"};
  entry->unreadable = unreadable;
}

void SimPlatform::setDenyWrite(const std::string& folder, bool denyWrite) {
  Entry* entry = find(folder);
  if (!entry || !entry->folder)
    throw ScenarioError{"\"" + folder + "\" is no folder"};
  entry->denyWrite = denyWrite;
}

SimPlatform::Entry& SimPlatform::existingEntry(const std::string& path, bool folder,
                                               const char* what) {
  Entry* entry = find(path);
  if (!entry || entry->folder != folder)
    throw ScenarioError{"\"" + path + "\" is no " + what};
  return *entry;
}

void SimPlatform::setShortName(const std::string& path, const std::string& shortName) {
  Entry* entry = find(path);
  if (!entry) throw ScenarioError{"\"" + path + "\" does not exist"};
  entry->shortName = shortName;
}

void SimPlatform::setDiskFullAfter(const std::string& folder, size_t bytes) {
  existingEntry(folder, true, "folder").diskFullAfter = bytes;
}

void SimPlatform::setCopyFails(const std::string& path) {
  existingEntry(path, false, "file").copyFails = true;
}

void SimPlatform::setListingFailsAfter(const std::string& folder, size_t entries) {
  existingEntry(folder, true, "folder").listingFailsAfter = entries;
}

void SimPlatform::setVanishes(const std::string& path) {
  existingEntry(path, false, "file").vanishes = true;
}

void SimPlatform::setRegistryText(const std::string& key, const std::string& value,
                                  const std::string& text) {
  setRegistryBytes(key, value, text + std::string(1, '\0'));
}

void SimPlatform::setRegistryBytes(const std::string& key, const std::string& value,
                                   const std::string& bytes) {
  registry_[{asciiUpper(key), asciiUpper(value)}] = bytes;
}

void SimPlatform::removeRegistryValue(const std::string& key, const std::string& value) {
  registry_.erase({asciiUpper(key), asciiUpper(value)});
}

// ---------------------------------------------------------------------------
// Looking at the machine.

const SimPlatform::Entry* SimPlatform::find(std::string_view path) const {
  std::optional<ParsedPath> parsed = parsePath(path);
  if (!parsed) return nullptr;
  auto found = entries_.find(keyOf(*parsed));
  if (found == entries_.end()) return nullptr;
  if (parsed->trailingSeparator && !found->second.folder) return nullptr;
  if (found->second.gone()) return nullptr;  // vanished since a listing named it
  return &found->second;
}

SimPlatform::Entry* SimPlatform::find(std::string_view path) {
  return const_cast<Entry*>(static_cast<const SimPlatform*>(this)->find(path));
}

std::optional<std::string> SimPlatform::fileContent(const std::string& path) const {
  const Entry* entry = find(path);
  if (!entry || entry->folder) return std::nullopt;
  return entry->content;
}

std::optional<uint32_t> SimPlatform::attributesOf(const std::string& path) const {
  const Entry* entry = find(path);
  if (!entry) return std::nullopt;
  return entry->attributes;
}

std::vector<std::string> SimPlatform::folderEntries(const std::string& folder) const {
  std::vector<std::string> names;
  std::optional<ParsedPath> parsed = parsePath(folder);
  if (!parsed) return names;
  auto children = children_.find(keyOf(*parsed));
  if (children == children_.end()) return names;
  for (const std::string& key : children->second) names.push_back(entries_.at(key).name);
  return names;
}

// ---------------------------------------------------------------------------
// Platform: system values.

std::string SimPlatform::programFilePath() { return programPath_; }

std::optional<std::string> SimPlatform::readRegistryText(const std::string& key,
                                                         const std::string& value,
                                                         RegistryView /*view*/) {
  // One registry serves both views: the values the program reads stand alike
  // in both on 64-bit Windows, and 32-bit Windows has no ProgramW6432Dir in
  // either.
  auto found = registry_.find({asciiUpper(key), asciiUpper(value)});
  if (found == registry_.end()) return std::nullopt;
  // The program reads into a buffer of 260 UTF-16 code units; a longer value
  // does not fit.
  if (utf16FromUtf8(found->second).size() > kRegistryTextSize) return std::nullopt;
  return found->second;
}

std::optional<std::string> SimPlatform::windowsFolder() { return windowsDirectory; }
std::optional<std::string> SimPlatform::systemFolder() { return systemDirectory; }
std::string SimPlatform::commandLine() { return processCommandLine; }
WorkArea SimPlatform::workArea() { return screenWorkArea; }
uint32_t SimPlatform::timeOfDay() { return clock; }

std::string SimPlatform::ansiToUtf8(std::string_view bytes) { return codePageToUtf8(codePage, bytes); }

std::string SimPlatform::ansiFromUtf8(std::string_view text, bool* exact) {
  return utf8ToCodePage(codePage, text, exact);
}

std::optional<std::string> SimPlatform::shortPath(const std::string& path) {
  std::optional<ParsedPath> parsed = parsePath(path);
  if (!parsed || !find(path)) return std::nullopt;
  std::string key = parsed->drive;
  std::string shortForm = parsed->drive;
  for (const std::string& name : parsed->names) {
    key += "\\" + foldName(name);
    const std::string& shortName = entries_.at(key).shortName;
    if (shortName.empty()) return std::nullopt;
    shortForm += "\\" + shortName;
  }
  if (parsed->trailingSeparator) shortForm += "\\";
  return shortForm;
}

// ---------------------------------------------------------------------------
// Platform: files.

std::vector<std::string> SimPlatform::listFolder(const std::string& mask, bool allEntries) {
  std::vector<std::string> names;
  SimPlatform::visitFolder(mask, allEntries, [&names](std::string_view name, bool) {
    names.emplace_back(name);
  });
  return names;
}

// As the real layers do, a listing of all entries of a folder that this run
// has listed whole already (under whatever spelling and mask) names nothing
// and is complete. A mask matches an entry by its long name or by its short
// name, where it has one, as Windows matches them ("*.LNG" finds
// "Notes.LNGX" whose short name is "NOTES~1.LNG"). Every entry named is
// marked as listed, which makes a vanishing file vanish.
bool SimPlatform::visitFolder(const std::string& mask, bool allEntries,
                              const FolderVisitor& visit) {
  const size_t cut = mask.find_last_of("\\/");
  if (cut == std::string::npos) return false;
  const std::string pattern = mask.substr(cut + 1);
  if (pattern.empty()) return false;
  std::optional<ParsedPath> parsed = parsePath(std::string_view(mask).substr(0, cut + 1));
  if (!parsed) return false;
  const std::string key = keyOf(*parsed);
  auto folder = entries_.find(key);
  if (folder == entries_.end() || !folder->second.folder) return false;
  if (allEntries && !listedFolders_.insert(key).second) return true;
  auto children = children_.find(key);
  if (children == children_.end()) return true;  // an empty folder
  const size_t limit = folder->second.listingFailsAfter.value_or(children->second.size());
  size_t listed = 0;
  for (const std::string& childKey : children->second) {
    if (listed >= limit) return false;  // the listing fails here
    Entry& entry = entries_.at(childKey);
    const bool special = entry.folder || (entry.attributes & (kAttributeHidden | kAttributeSystem));
    if (special && !allEntries) continue;
    if (!matchesMask(pattern, entry.name) &&
        (entry.shortName.empty() || !matchesMask(pattern, entry.shortName)))
      continue;
    ++listed;
    entry.listed = true;
    visit(entry.name, entry.folder);
  }
  return true;
}

std::optional<uint32_t> SimPlatform::attributes(const std::string& path) {
  return attributesOf(path);
}

bool SimPlatform::clearAttributes(const std::string& path) {
  Entry* entry = find(path);
  if (entry) entry->attributes &= kAttributeDirectory;
  SimEvent event;
  event.kind = SimEvent::Kind::ClearAttributes;
  event.path = path;
  event.ok = entry != nullptr;
  record(std::move(event));
  return entry != nullptr;
}

std::optional<std::string> SimPlatform::readFile(const std::string& path) {
  const Entry* entry = find(path);
  if (!entry || entry->folder || entry->unreadable) return std::nullopt;
  return entry->content;
}

// Whether a file may be created or replaced at path: its folder exists and
// is not write-protected, and no folder or read-only file stands there. A
// copy (which creates the target over the old one) also fails over a hidden
// or system file; a write replaces the old file by a new one, which works for
// those. A file that cannot be opened for reading can still be replaced. A
// file of `size` bytes does not fit a folder whose disk is full before that.
bool SimPlatform::canReplace(std::string_view path, bool overHiddenOrSystem, size_t size,
                             std::string* key) const {
  std::optional<ParsedPath> parsed = parsePath(path);
  if (!parsed || parsed->names.empty() || parsed->trailingSeparator) return false;
  auto folder = entries_.find(keyOf(*parsed, parsed->names.size() - 1));
  if (folder == entries_.end() || !folder->second.folder || folder->second.denyWrite) return false;
  if (folder->second.diskFullAfter && size > *folder->second.diskFullAfter) return false;
  *key = keyOf(*parsed);
  auto existing = entries_.find(*key);
  if (existing == entries_.end() || existing->second.gone()) return true;
  const Entry& entry = existing->second;
  uint32_t refused = kAttributeReadOnly;
  if (!overHiddenOrSystem) refused |= kAttributeHidden | kAttributeSystem;
  return !entry.folder && !(entry.attributes & refused);
}

bool SimPlatform::writeFile(const std::string& path, const std::string& bytes) {
  std::string key;
  const bool ok = canReplace(path, true, bytes.size(), &key);
  if (ok) {
    Entry& entry = ensureEntry(path, false);
    entry.content = bytes;
    entry.attributes = kAttributeArchive;  // a new file, whatever the old one had
    entry.unreadable = false;
    entry.vanishes = false;  // a file that had vanished from here is replaced
  }
  SimEvent event;
  event.kind = SimEvent::Kind::Write;
  event.path = path;
  event.bytes = bytes;
  event.ok = ok;
  record(std::move(event));
  return ok;
}

bool SimPlatform::copyFile(const std::string& from, const std::string& to) {
  const Entry* source = find(from);
  std::string key;
  bool ok = source && !source->folder && !source->unreadable && !source->copyFails &&
            canReplace(to, false, source->content.size(), &key) && *simPathKey(from) != key;
  if (ok) {
    const std::string content = source->content;
    const uint32_t attributes = source->attributes | kAttributeArchive;
    Entry& target = ensureEntry(to, false);
    target.content = content;
    target.attributes = attributes;
    target.unreadable = false;
    target.vanishes = false;
  }
  SimEvent event;
  event.kind = SimEvent::Kind::Copy;
  event.from = from;
  event.to = to;
  event.ok = ok;
  record(std::move(event));
  return ok;
}

// ---------------------------------------------------------------------------
// Platform: processes.

// Whether the program that a command line names exists: a full path must
// name a file; a bare name (".exe" added when it has no extension) is looked
// up in the program folder, the System folder and the Windows folder.
bool SimPlatform::programExists(const std::string& name) const {
  if (name.empty()) return false;
  auto isFile = [this](const std::string& path) {
    const Entry* entry = find(path);
    return entry && !entry->folder;
  };
  if (parsePath(name)) return isFile(name);
  if (name.find(':') != std::string::npos || isSeparator(name[0])) return false;
  std::string bare = name;
  if (bare.find_first_of("\\/.") == std::string::npos) bare += ".exe";
  std::vector<std::string> folders{programPath_.substr(0, programPath_.find_last_of("\\/") + 1)};
  if (systemDirectory) folders.push_back(*systemDirectory);
  if (windowsDirectory) folders.push_back(*windowsDirectory);
  for (std::string folder : folders) {
    if (folder.empty()) continue;
    if (!isSeparator(folder.back())) folder += "\\";
    if (isFile(folder + bare)) return true;
  }
  return false;
}

bool SimPlatform::startProcess(const std::string& commandLine, int showState) {
  const bool started = programExists(splitWindowsCommandLine(commandLine).front());
  SimEvent event;
  event.kind = SimEvent::Kind::Start;
  event.commandLine = commandLine;
  event.show = showState;
  event.ok = started;
  record(std::move(event));
  return started;
}

// ---------------------------------------------------------------------------
// Platform: the user.

void SimPlatform::record(SimEvent event) {
  events.push_back(std::move(event));
  if (onEvent) onEvent(events.back());
}

void SimPlatform::countUnanswered(int& count, int limit) {
  if (++count > limit)
    throw ScenarioError{"the run goes on showing message boxes and dialogs after the last answer (" +
                        std::to_string(limit) + " closed unanswered)"};
}

int SimPlatform::messageBox(const std::string& text, const std::string& title, int style) {
  const std::vector<int> buttons = buttonsOf(style);
  SimEvent event;
  event.kind = SimEvent::Kind::MessageBox;
  event.text = text;
  event.title = title;
  event.style = style;
  if (answers.empty()) {
    countUnanswered(unansweredMessageBoxes_, unansweredMessageBoxLimit);
    event.button = buttons.front();
    event.unanswered = true;
  } else {
    const SimAnswer& answer = answers.front();
    const std::string which = answerName(answersTaken_);
    if (answer.kind != SimAnswer::Kind::MessageBox)
      throw ScenarioError{which + " is for the dialog \"" + answer.dialog +
                          "\", but a message box is shown"};
    if (std::find(buttons.begin(), buttons.end(), answer.button) == buttons.end())
      throw ScenarioError{which + ": the message box (style " + std::to_string(style) +
                          ") has no button " + std::to_string(answer.button)};
    event.button = answer.button;
    answers.pop_front();
    ++answersTaken_;
  }
  const int button = event.button;
  record(std::move(event));
  return button;
}

int SimPlatform::runDialog(const DialogDescription& dialog, const DialogHandler& handler) {
  const std::vector<DialogControl>& controls = dialog.controls;
  std::vector<bool> checked;
  for (const DialogControl& control : controls) checked.push_back(control.checked);

  auto finish = [&](int result, bool unanswered) {
    SimEvent event;
    event.kind = SimEvent::Kind::Dialog;
    event.dialog = dialog;
    event.dialog.options = nullptr;  // the choices are copied below
    event.result = result;
    for (const auto& [value, name] : dialog.resultNames)
      if (value == result) {
        event.resultName = name;
        break;
      }
    if (dialog.options) event.options = *dialog.options;
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].kind == ControlKind::Radio && checked[i] && controls[i].id)
        event.checkedRadios.push_back(*controls[i].id);
    event.unanswered = unanswered;
    record(std::move(event));
    return result;
  };

  if (answers.empty()) {
    countUnanswered(unansweredDialogs_, unansweredDialogLimit);
    std::optional<int> result = handler(DialogEvent{DialogEvent::Kind::Close, 0, {}});
    if (!result)
      throw ScenarioError{"the dialog \"" + dialog.name +
                          "\" stays open after the system close command, and no answer is left"};
    return finish(*result, true);
  }

  const SimAnswer answer = answers.front();
  const std::string which = answerName(answersTaken_);
  if (answer.kind != SimAnswer::Kind::Dialog)
    throw ScenarioError{which + " is for a message box, but the dialog \"" + dialog.name +
                        "\" is shown"};
  if (answer.dialog != dialog.name)
    throw ScenarioError{which + " is for the dialog \"" + answer.dialog + "\", but the dialog \"" +
                        dialog.name + "\" is shown"};
  answers.pop_front();
  ++answersTaken_;

  auto indexOf = [&](int id) -> std::optional<size_t> {
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].id == id) return i;
    return std::nullopt;
  };
  auto isButton = [&](size_t i) {
    ControlKind kind = controls[i].kind;
    return kind == ControlKind::Button || kind == ControlKind::DefaultButton ||
           kind == ControlKind::Radio;
  };
  auto click = [&](size_t i) -> std::optional<int> {
    if (!isButton(i)) return std::nullopt;  // labels, frames and lists send no click
    if (controls[i].kind == ControlKind::Radio) {
      // An automatic radio button checks itself and unchecks the others of
      // its group: from the control that starts the group to the next one.
      size_t first = i;
      while (first > 0 && !controls[first].groupStart) --first;
      size_t end = i + 1;
      while (end < controls.size() && !controls[end].groupStart) ++end;
      for (size_t k = first; k < end; ++k)
        if (controls[k].kind == ControlKind::Radio) checked[k] = false;
      checked[i] = true;
    }
    return handler(DialogEvent{DialogEvent::Kind::Click, *controls[i].id, {}});
  };

  for (size_t step = 0; step < answer.actions.size(); ++step) {
    const SimAction& action = answer.actions[step];
    const std::string where = which + ", action " + std::to_string(step + 1);
    std::optional<int> result;
    switch (action.kind) {
      case SimAction::Kind::Select: {
        auto list = std::find_if(controls.begin(), controls.end(), [](const DialogControl& c) {
          return c.kind == ControlKind::DropDown;
        });
        if (list == controls.end())
          throw ScenarioError{where + ": the dialog \"" + dialog.name + "\" has no drop-down list"};
        if (std::find(list->items.begin(), list->items.end(), action.text) == list->items.end())
          throw ScenarioError{where + ": the drop-down list has no entry \"" +
                              action.text + "\""};
        result = handler(DialogEvent{DialogEvent::Kind::Select, list->id.value_or(0), action.text});
        break;
      }
      case SimAction::Kind::Click: {
        std::optional<size_t> index = indexOf(action.id);
        if (!index)
          throw ScenarioError{where + ": the dialog \"" + dialog.name + "\" has no control " +
                              std::to_string(action.id)};
        result = click(*index);
        break;
      }
      case SimAction::Kind::Enter: {
        std::optional<size_t> target;
        for (size_t i = 0; i < controls.size() && !target; ++i)
          if (controls[i].kind == ControlKind::DefaultButton && controls[i].id) target = i;
        if (!target) target = indexOf(1);
        if (target) result = click(*target);
        break;
      }
      case SimAction::Kind::Escape:
        if (std::optional<size_t> cancel = indexOf(2)) result = click(*cancel);
        break;
      case SimAction::Kind::Close:
        result = handler(DialogEvent{DialogEvent::Kind::Close, 0, {}});
        break;
    }
    if (result) {
      const size_t left = answer.actions.size() - step - 1;
      if (left > 0)
        throw ScenarioError{where + " ended the dialog \"" + dialog.name + "\", but " +
                            std::to_string(left) + " more action" + (left > 1 ? "s are" : " is") +
                            " left"};
      return finish(*result, false);
    }
  }
  throw ScenarioError{which + ": the dialog \"" + dialog.name +
                      "\" is still open after the last action"};
}

// ---------------------------------------------------------------------------
// Windows conventions: one command line, backslashes, Notepad; a player is
// named by its full path.

HostConventions SimPlatform::conventions() { return host; }

std::vector<std::string> SimPlatform::arguments() { return {}; }

std::optional<std::string> SimPlatform::findProgram(const std::string& path) {
  if (!fileExists(path)) return std::nullopt;
  return path;
}

// ---------------------------------------------------------------------------
// Platform: the Send To menu. A shortcut is an empty file at its path; the
// event tells what it starts.

// The folder is made where it is missing, as Windows makes a known folder
// that is asked for.
std::optional<std::string> SimPlatform::sendToFolder() {
  if (sendToDirectory && simPathKey(*sendToDirectory) && !find(*sendToDirectory))
    ensureEntry(*sendToDirectory, true);
  return sendToDirectory;
}

bool SimPlatform::createShortcut(const std::string& path, const std::string& program,
                                 const std::string& arguments, const std::string& description) {
  std::string key;
  const bool ok = canReplace(path, false, 0, &key);
  if (ok) {
    Entry& entry = ensureEntry(path, false);
    entry.content.clear();
    entry.attributes = kAttributeArchive;
    entry.unreadable = false;
  }
  SimEvent event;
  event.kind = SimEvent::Kind::Shortcut;
  event.path = path;
  event.to = program;
  event.commandLine = arguments;
  event.text = description;
  event.ok = ok;
  record(std::move(event));
  return ok;
}

bool SimPlatform::deleteFile(const std::string& path) {
  const std::optional<std::string> key = simPathKey(path);
  Entry* entry = find(path);
  bool ok = key && entry && !entry->folder && !(entry->attributes & kAttributeReadOnly);
  if (ok) {
    const std::string parent = key->substr(0, key->rfind('\\'));
    std::vector<std::string>& siblings = children_[parent];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), *key), siblings.end());
    entries_.erase(*key);
  }
  SimEvent event;
  event.kind = SimEvent::Kind::Delete;
  event.path = path;
  event.ok = ok;
  record(std::move(event));
  return ok;
}

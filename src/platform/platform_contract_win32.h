// The contract tests' fixture of the Win32 layer: the scratch folder is a
// fresh folder in the system's temporary folder; files are made and read with
// the wide API directly. The argument recorder is record_arguments.exe, built
// beside the test program, copied into the scratch folder.
#ifndef VANTOREL_PLATFORM_PLATFORM_CONTRACT_WIN32_H_
#define VANTOREL_PLATFORM_PLATFORM_CONTRACT_WIN32_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform-win32.h"
#include "platform/platform_contract.h"
#include "text/utf8.h"

// Whether the program runs under Wine, whose ntdll tells its version.
inline bool runningUnderWine() {
  // GetModuleHandleW adds no reference to the module, so there is nothing to release here.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Callers name files relative to root, in UTF-8 with "/" between names; path() turns such a name
// into a full Windows path, and the put functions hand the relative name back unchanged. A step
// that fails while building the fixture is recorded as a test failure rather than thrown.
struct Win32ContractLayer {
  static constexpr const char* kName = "Win32";
  static constexpr char kSeparator = '\\';
  static constexpr ContractTraits kTraits = ContractTraits();  // Windows is the model

  // The layer keeps every promise, also under Wine, where these tests run.
  static const char* knownBreak(Promise) { return nullptr; }

  // Stays empty when the constructor gives up early, which the destructor checks.
  std::wstring root;  // ends with "\"
  std::unique_ptr<Win32Platform> layer;

  Win32ContractLayer() {
    wchar_t temporary[MAX_PATH];
    wchar_t name[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, temporary) || !GetTempFileNameW(temporary, L"vct", 0, name)) {
      ADD_FAILURE() << "no temporary folder";
      return;
    }
    // GetTempFileNameW with 0 as its number reserves the unique name by creating an empty file,
    // and CreateDirectoryW fails while a file of that name exists.
    DeleteFileW(name);
    if (!CreateDirectoryW(name, nullptr)) ADD_FAILURE() << "no scratch folder";
    root = std::wstring(name) + L"\\";
    newRun();
  }
  ~Win32ContractLayer() {
    layer.reset();
    // removeTree adds its own backslash, so the one that ends root is cut off. With an empty root
    // it would search "\*", the top of the current drive, hence the check.
    if (!root.empty()) removeTree(root.substr(0, root.size() - 1));
  }

  Platform& platform() { return *layer; }
  // Replaces only the platform object; the scratch folder and its files carry over to the next
  // run. The new object is built before the old one is destroyed.
  void newRun() { layer = std::make_unique<Win32Platform>(); }

  // "a/b.txt" becomes root followed by "a\b.txt"; an empty name gives root itself, with its final
  // backslash.
  std::string path(std::string_view relative) const {
    std::string out = narrow(root);
    for (char c : relative) out += c == '/' ? '\\' : c;
    return out;
  }
  // Makes missing parent folders and replaces the content of an existing file. The relative name
  // is returned even after a failure.
  std::string putFile(std::string_view relative, std::string_view bytes, uint32_t attributes = 0) {
    const std::wstring full = wide(path(relative));
    makeFoldersAbove(full);
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "cannot make " << path(relative);
      return std::string(relative);
    }
    DWORD written = 0;
    if (!bytes.empty())
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (attributes) SetFileAttributesW(full.c_str(), attributes);
    return std::string(relative);
  }
  std::string putFolder(std::string_view relative, uint32_t attributes = 0) {
    std::wstring full = wide(path(relative));
    // Without its final backslash "a/b/" names the folder b itself, so makeFoldersAbove makes only
    // a and the call below makes b.
    if (!full.empty() && full.back() == L'\\') full.pop_back();
    makeFoldersAbove(full);
    // The result is not checked: a folder that already exists is kept, and the attributes are
    // still applied to it.
    CreateDirectoryW(full.c_str(), nullptr);
    if (attributes) SetFileAttributesW(full.c_str(), attributes);
    return std::string(relative);
  }
  std::string putProgram(std::string_view relative) { return putFile(relative, "MZ"); }

  // Nothing means the file could not be opened; an empty file gives an empty string. Sharing for
  // writing lets the read succeed while another handle has the file open to write.
  std::optional<std::string> bytesOf(std::string_view relative) const {
    HANDLE file =
        CreateFileW(wide(path(relative)).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string content;
    char chunk[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, which ends the loop.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
      content.append(chunk, got);
    CloseHandle(file);
    return content;
  }
  // Names of files and subfolders alike, without their paths; a folder that cannot be searched
  // gives an empty list.
  std::vector<std::string> entriesOf(std::string_view folder) const {
    std::vector<std::string> names;
    std::wstring mask = wide(path(folder));
    if (!mask.empty() && mask.back() != L'\\') mask += L'\\';
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((mask + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // The search order depends on the file system; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  int ansiCodePage() const { return static_cast<int>(GetACP()); }

  std::optional<bool> withWritesLimitedTo(std::string_view, size_t, const std::function<bool()>&) {
    return std::nullopt;  // no disk to fill here
  }
  bool makeUnlistable(std::string_view) { return false; }
  bool giveShortName(std::string_view, const std::string&) { return false; }

  // record_arguments.exe writes GetCommandLineW() and its C runtime's argv to
  // its own path with ".txt" added.
  std::string installArgumentRecorder() {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring source(self, length);
    // "C:\out\tests.exe" gives "C:\out\record_arguments.exe"; the + 1 keeps the backslash.
    source = source.substr(0, source.rfind(L'\\') + 1) + L"record_arguments.exe";
    // Both the folder and the file name hold a space, so an unquoted command line would split
    // inside the path.
    recorder_ = path("my tools/record arguments.exe");
    makeFoldersAbove(wide(recorder_));
    if (!CopyFileW(source.c_str(), wide(recorder_).c_str(), FALSE))
      ADD_FAILURE() << "record_arguments.exe is missing beside the test program";
    return recorder_;
  }
  std::optional<RecordedStart> awaitRecordedStart() {
    const std::wstring record = wide(recorder_ + ".txt");
    // Waits at most 600 times 50 ms, 30 seconds, for the record to appear.
    for (int i = 0; i < 600 && GetFileAttributesW(record.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
      Sleep(50);
    HANDLE file = CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    // Otherwise the next wait would find this record at once and report an old start.
    DeleteFileW(record.c_str());
    // The command line, then argv[0], argv[1]...: each ended by a NUL.
    std::vector<std::string> items;
    // "r x", "r" and "x", each with its NUL, give three items. A last item without a NUL runs to
    // the end of the bytes.
    for (size_t at = 0; at < bytes.size();) {
      const size_t end = bytes.find('\0', at);
      items.push_back(bytes.substr(at, end - at));
      at = end == std::string::npos ? bytes.size() : end + 1;
    }
    // The command line and argv[0] must both be there, which also keeps begin() + 2 within the
    // list; exactly two items mean a start without arguments.
    if (items.size() < 2) return std::nullopt;
    RecordedStart start;
    start.commandLine = items[0];
    start.arguments.assign(items.begin() + 2, items.end());
    return start;
  }

 private:
  std::string recorder_;

  // wchar_t is 16 bits wide on Windows, so UTF-16 units are copied one to one, surrogate pairs
  // included.
  static std::wstring wide(const std::string& text) {
    const std::u16string units = utf16FromUtf8(text);
    return std::wstring(units.begin(), units.end());
  }
  static std::string narrow(const std::wstring& units) {
    return utf8FromUtf16(std::u16string(units.begin(), units.end()));
  }
  // full must begin with root. For "a\b\c.txt" below it, this makes a, then a\b, and leaves the
  // last name to the caller. Calls for folders that already exist fail harmlessly.
  void makeFoldersAbove(const std::wstring& full) const {
    for (size_t cut = full.find(L'\\', root.size()); cut != std::wstring::npos;
         cut = full.find(L'\\', cut + 1))
      CreateDirectoryW(full.substr(0, cut).c_str(), nullptr);
  }
  // Removes a folder and everything in it; a file still held by a process
  // that is ending (the recorder) is tried again for a while.
  static void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring full = folder + L"\\" + name;
        // DeleteFileW refuses a read-only file, and tests may have set that attribute. The folder
        // check below uses the attributes the search returned, so this reset does not affect it.
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          removeTree(full);
        } else {
          // Up to 100 tries 50 ms apart, about 5 seconds for each file.
          for (int i = 0; i < 100 && !DeleteFileW(full.c_str()); ++i) Sleep(50);
        }
      } while (FindNextFileW(search, &entry));
      // An open search handle would keep the folder from being removed below.
      FindClose(search);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
  }
};

#endif  // VANTOREL_PLATFORM_PLATFORM_CONTRACT_WIN32_H_

// The argument recorder of the platform contract tests on Windows: writes the
// command line that the system handed over (GetCommandLineW) and the
// arguments that its C runtime split from it (wmain's argv), as UTF-8, each
// ended by a NUL, to its own path with ".txt" added. The record is written
// to a temporary file first and renamed into place, so that a test waiting
// for it reads it whole.
#include <windows.h>

#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], length, nullptr, nullptr);
  return out;  // with its terminating NUL
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::string record = utf8(GetCommandLineW());
  if (record.empty()) record.push_back('\0');
  for (int i = 0; i < argc; ++i) {
    const std::string argument = utf8(argv[i]);
    record += argument.empty() ? std::string(1, '\0') : argument;
  }
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  const std::wstring target = std::wstring(self, length) + L".txt";
  const std::wstring temporary = target + L".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
      written == record.size();
  CloseHandle(file);
  if (!ok || !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary.c_str());
    return 1;
  }
  return 0;
}

// A stand-in media player for the end-to-end tests. It records how it was
// started in a file beside itself (its own path plus ".out") and ends:
//   line 1: the wShowWindow of its start-up information
//   line 2: the dwFlags of its start-up information
//   then:   its whole command line as GetCommandLineA gives it
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char self[MAX_PATH * 4];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length == 0 || length >= sizeof self) return 1;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  std::string record = std::to_string(startup.wShowWindow) + "\r\n" +
                       std::to_string(startup.dwFlags) + "\r\n" + GetCommandLineA();
  std::string out = std::string(self, length) + ".out";
  std::string temporary = out + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  BOOL ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(file);
  // Renamed into place, so a reader never sees a half-written record.
  if (!ok || !MoveFileExA(temporary.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
  return 0;
}

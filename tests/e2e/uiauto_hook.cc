// The part of uiauto that runs inside the program under test. A window's
// font cannot be read from another process (a font handle means nothing
// there, and Wine answers WM_GETFONT from another process with 0), so uiauto
// installs this message hook on the program's thread and posts it a request;
// the hook reads the fonts of the window and its controls with WM_GETFONT and
// GetObject and hands them back through shared memory.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const wchar_t* text) {
  char buffer[256];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n - 1)) : std::string();
}

// One line per window: its handle, then the font's LOGFONT fields, or "-"
// when the window has no font of its own.
std::string fontLine(HWND window) {
  char head[32];
  std::snprintf(head, sizeof head, "%llu", static_cast<unsigned long long>(
                                               reinterpret_cast<UINT_PTR>(window)));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  LOGFONTW f{};
  if (!font || !GetObjectW(font, sizeof f, &f)) return std::string(head) + "\t-\n";
  char fields[256];
  std::snprintf(fields, sizeof fields, "\t%ld\t%ld\t%ld\t%ld\t%ld\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t",
                f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic,
                f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                f.lfQuality, f.lfPitchAndFamily);
  return std::string(head) + fields + utf8(f.lfFaceName) + "\n";
}

void answer(HWND top, DWORD requester) {
  std::string text = fontLine(top);
  for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    text += fontLine(child);
  char name[64];
  std::snprintf(name, sizeof name, "uiauto-fonts-%lu", requester);
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
  if (!mapping) return;
  if (char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0))) {
    lstrcpynA(view, text.c_str(), 65536);
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
  std::snprintf(name, sizeof name, "uiauto-fonts-ready-%lu", requester);
  if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, name)) {
    SetEvent(ready);
    CloseHandle(ready);
  }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK uiautoFontHook(int code, WPARAM wParam,
                                                                 LPARAM lParam) {
  static const UINT request = RegisterWindowMessageA("uiauto-fonts");
  auto* message = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && message->message == request) {
    answer(message->hwnd, static_cast<DWORD>(message->wParam));
    message->message = WM_NULL;  // the program never sees the request
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

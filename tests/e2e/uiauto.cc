// UI automation for the end-to-end tests: starts the program, finds its
// windows, reads every control of a window and acts on it as a user would.
//
// It reads one command per line from standard input (UTF-8, fields separated
// by tabs) and answers each with one JSON object on a line of its own, with
// "ok" true or false. Commands:
//
//   start CMDLINE              start a process from this whole command line
//   window CLASS [TITLE [MS]]  wait for a visible top-level window of the
//                              started process ("*": any class, empty: any
//                              title); it becomes the current window
//   find CLASS TITLEPART [MS]  the same for any process, by part of the title
//   windows                    the started process's visible top-level windows
//   dump                       the current window and all its controls
//   messagebox                 the current window read as a message box
//   click ID                   BM_CLICK on control ID of the current window
//   select ID TEXT             pick the drop-down entry TEXT and report it
//                              accepted (CB_SELECTSTRING + CBN_SELENDOK)
//   key NAME                   post a key press (enter, escape, tab) to the
//                              control that has the keyboard focus
//   input NAME                 the same key through SendInput
//   altf4                      Alt+F4 posted to the focused control
//   sysclose                   the system close command (WM_SYSCOMMAND)
//   close                      WM_CLOSE to the current window
//   gone [MS]                  wait until the current window is destroyed
//   exit [MS]                  wait for the started process to end
//   workarea                   the desktop work area (SPI_GETWORKAREA)
//   system                     code page, screen DPI, system colours, the
//                              folders and registry values the program reads
//   attributes PATH            GetFileAttributes of a path (null: none)
//   shortpath PATH             GetShortPathName of a path (null: it fails)
//   shortcut PATH              what a shortcut file starts: its target path,
//                              arguments, working folder and description
//   sendto                     the user's Send To folder
//   setattributes PATH VALUE   SetFileAttributes
//   version PATH               FileVersion and ProductName of a program file
//   list MASK                  FindFirstFile/FindNextFile names, in order
//   setregistry KEY VALUE TEXT a text value below HKEY_LOCAL_MACHINE, in
//                              the view 32-bit programs see
//   sleep MS
//   kill                       end the started process
//   quit
//
// At the end of its input it ends a started process that is still running.
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDefaultTimeout = 20000;

// ---------------------------------------------------------------------------
// Text and JSON

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string quote(const std::wstring& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned c = static_cast<unsigned>(text[i]);
    char buffer[8];
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    }
  }
  return out + "\"";
}

std::string quote(const std::string& ascii) {
  return quote(std::wstring(ascii.begin(), ascii.end()));
}

std::string number(long long value) { return std::to_string(value); }

std::string rectJson(const RECT& r) {
  return "[" + number(r.left) + "," + number(r.top) + "," + number(r.right - r.left) + "," +
         number(r.bottom - r.top) + "]";
}

std::wstring windowText(HWND window) {
  // WM_GETTEXT goes through the message queue of the window's own thread.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return std::wstring();
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

std::wstring className(HWND window) {
  wchar_t name[256];
  int n = GetClassNameW(window, name, 256);
  return std::wstring(name, n > 0 ? static_cast<size_t>(n) : 0);
}

// ---------------------------------------------------------------------------
// Windows

struct Session {
  PROCESS_INFORMATION child{};
  bool started = false;
  HWND current = nullptr;
};

struct Search {
  DWORD processId;  // 0: any process
  std::wstring className;  // "*": any
  std::wstring title;
  bool titlePart;
  std::vector<HWND> found;
};

BOOL CALLBACK collectTopLevel(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  if (!IsWindowVisible(window)) return TRUE;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (search->processId && processId != search->processId) return TRUE;
  if (search->className != L"*" && lstrcmpiW(className(window).c_str(),
                                             search->className.c_str()) != 0)
    return TRUE;
  std::wstring title = windowText(window);
  if (search->titlePart ? title.find(search->title) == std::wstring::npos
                        : (!search->title.empty() && title != search->title))
    return TRUE;
  search->found.push_back(window);
  return TRUE;
}

HWND waitForWindow(Search search, DWORD timeout) {
  DWORD start = GetTickCount();
  for (;;) {
    search.found.clear();
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&search));
    if (!search.found.empty()) return search.found.front();
    if (GetTickCount() - start > timeout) return nullptr;
    Sleep(50);
  }
}

std::vector<HWND> children(HWND parent) {
  std::vector<HWND> list;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    list.push_back(child);
  return list;
}

HWND focusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (!GetGUIThreadInfo(thread, &info)) return nullptr;
  return info.hwndFocus;
}

// Fonts of a window and its controls, read inside the window's own process
// by uiauto_hook.dll (see there), as JSON objects by window.
using Fonts = std::map<HWND, std::string>;

Fonts fontsOf(HWND top) {
  Fonts fonts;
  static HMODULE hookModule = [] {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return LoadLibraryW((folder + L"uiauto_hook.dll").c_str());
  }();
  if (!hookModule) return fonts;
  auto procedure = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(hookModule, "uiautoFontHook")));
  const DWORD self = GetCurrentProcessId();
  const std::string mappingName = "uiauto-fonts-" + number(self);
  const std::string readyName = "uiauto-fonts-ready-" + number(self);
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 65536,
                                      mappingName.c_str());
  HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, readyName.c_str());
  char* view = mapping ? static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0))
                       : nullptr;
  HHOOK hook = nullptr;
  if (procedure && view && ready) {
    view[0] = '\0';
    hook = SetWindowsHookExW(WH_GETMESSAGE, procedure, hookModule,
                             GetWindowThreadProcessId(top, nullptr));
  }
  if (hook && PostMessageW(top, RegisterWindowMessageA("uiauto-fonts"), self, 0) &&
      WaitForSingleObject(ready, 5000) == WAIT_OBJECT_0) {
    std::string text(view);
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      std::string line = text.substr(pos, end - pos);
      pos = end == std::string::npos ? text.size() : end + 1;
      std::vector<std::string> f;
      for (size_t at = 0;;) {
        size_t tab = line.find('\t', at);
        f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
      }
      HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(f[0])));
      if (f.size() < 15) {
        fonts[window] = "null";
        continue;
      }
      const char* names[] = {"height", "width", "escapement", "orientation", "weight",
                             "italic", "underline", "strikeOut", "charSet", "outPrecision",
                             "clipPrecision", "quality", "pitchAndFamily"};
      std::string json = "{\"face\":" + quote(widen(f[14]));
      for (int i = 0; i < 13; ++i) json += ",\"" + std::string(names[i]) + "\":" + f[1 + i];
      fonts[window] = json + "}";
    }
  }
  if (hook) UnhookWindowsHookEx(hook);
  if (view) UnmapViewOfFile(view);
  if (mapping) CloseHandle(mapping);
  if (ready) CloseHandle(ready);
  return fonts;
}

std::string fontJson(const Fonts& fonts, HWND window) {
  auto found = fonts.find(window);
  return found == fonts.end() ? "\"unknown\"" : found->second;
}

// A control's identifier; the common "no identifier" values read as null.
std::string idJson(HWND control) {
  int id = GetDlgCtrlID(control);
  if (id == -1 || id == 0xFFFF) return "null";
  return number(id);
}

std::string controlJson(const Fonts& fonts, HWND parent, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  const std::wstring cls = className(control);
  LONG style = GetWindowLongW(control, GWL_STYLE);
  std::string json = "{\"class\":" + quote(cls) + ",\"id\":" + idJson(control) +
                     ",\"text\":" + quote(windowText(control)) + ",\"rect\":" + rectJson(r) +
                     ",\"style\":" + number(static_cast<unsigned long>(style)) +
                     ",\"exStyle\":" +
                     number(static_cast<unsigned long>(GetWindowLongW(control, GWL_EXSTYLE))) +
                     ",\"visible\":" + (IsWindowVisible(control) ? "true" : "false") +
                     ",\"font\":" + fontJson(fonts, control);
  if (lstrcmpiW(cls.c_str(), L"Button") == 0) {
    json += ",\"checked\":" + number(SendMessageW(control, BM_GETCHECK, 0, 0));
  }
  if (lstrcmpiW(cls.c_str(), L"ComboBox") == 0) {
    RECT dropped{};
    SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&dropped), 2);
    json += ",\"dropped\":" + rectJson(dropped);
    json += ",\"selection\":" + number(SendMessageW(control, CB_GETCURSEL, 0, 0));
    LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
    json += ",\"items\":[";
    for (LRESULT i = 0; i < count; ++i) {
      LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      std::wstring item(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
      LRESULT got = SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                 reinterpret_cast<LPARAM>(&item[0]));
      item.resize(got < 0 ? 0 : static_cast<size_t>(got));
      json += (i ? "," : "") + quote(item);
    }
    json += "]";
  }
  return json + "}";
}

std::string windowJson(HWND window) {
  const Fonts fonts = fontsOf(window);
  RECT client, frame;
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  std::string json = "\"class\":" + quote(className(window)) +
                     ",\"title\":" + quote(windowText(window)) +
                     ",\"pid\":" + number(processId) + ",\"client\":[" + number(client.right) +
                     "," + number(client.bottom) + "],\"clientOrigin\":[" + number(origin.x) +
                     "," + number(origin.y) + "],\"windowRect\":" + rectJson(frame) +
                     ",\"style\":" +
                     number(static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE))) +
                     ",\"exStyle\":" +
                     number(static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE))) +
                     ",\"owner\":" + (GetWindow(window, GW_OWNER) ? "true" : "false") +
                     ",\"font\":" + fontJson(fonts, window);
  HWND focus = focusOf(window);
  json += ",\"focus\":" + (focus && IsChild(window, focus) ? idJson(focus) : std::string("null"));
  json += ",\"controls\":[";
  bool first = true;
  for (HWND control : children(window)) {
    json += (first ? "" : ",") + controlJson(fonts, window, control);
    first = false;
  }
  return json + "]";
}

// A message box: its title, its text, its visible buttons and its icon.
std::string messageBoxJson(HWND box) {
  std::wstring text;
  std::string icon = "null";
  std::string buttons;
  for (HWND control : children(box)) {
    if (!IsWindowVisible(control)) continue;
    std::wstring cls = className(control);
    LONG style = GetWindowLongW(control, GWL_STYLE);
    if (lstrcmpiW(cls.c_str(), L"Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        HICON shown = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
        if (!shown) continue;  // the place of the icon, empty
        icon = "\"other\"";
        if (shown == LoadIconA(nullptr, IDI_INFORMATION)) icon = "\"information\"";
        if (shown == LoadIconA(nullptr, IDI_EXCLAMATION)) icon = "\"exclamation\"";
        if (shown == LoadIconA(nullptr, IDI_QUESTION)) icon = "\"question\"";
        if (shown == LoadIconA(nullptr, IDI_ERROR)) icon = "\"error\"";
      } else {
        text += windowText(control);
      }
    } else if (lstrcmpiW(cls.c_str(), L"Button") == 0) {
      buttons += (buttons.empty() ? "" : ",") + std::string("{\"id\":") + idJson(control) +
                 ",\"text\":" + quote(windowText(control)) + "}";
    }
  }
  return "\"title\":" + quote(windowText(box)) + ",\"text\":" + quote(text) +
         ",\"icon\":" + icon + ",\"buttons\":[" + buttons + "]";
}

void postKey(HWND target, WORD key, bool system) {
  UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16) | (system ? (1 << 29) : 0);
  LPARAM up = down | (static_cast<LPARAM>(1) << 30) | (static_cast<LPARAM>(1) << 31);
  PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
  PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, key, up);
}

bool keyByName(const std::string& name, WORD* key) {
  if (name == "enter") *key = VK_RETURN;
  else if (name == "escape") *key = VK_ESCAPE;
  else if (name == "tab") *key = VK_TAB;
  else if (name == "space") *key = VK_SPACE;
  else if (name == "down") *key = VK_DOWN;
  else if (name == "up") *key = VK_UP;
  else return false;
  return true;
}

// ---------------------------------------------------------------------------
// Commands

DWORD timeoutArgument(const std::vector<std::string>& args, size_t index) {
  return args.size() > index ? static_cast<DWORD>(std::stoul(args[index])) : kDefaultTimeout;
}

std::string fail(const std::string& command, const std::string& why) {
  return "{\"ok\":false,\"cmd\":" + quote(command) + ",\"error\":" + quote(why) + "}";
}

std::string succeed(const std::string& command, const std::string& rest = std::string()) {
  return "{\"ok\":true,\"cmd\":" + quote(command) + (rest.empty() ? "" : "," + rest) + "}";
}

HWND controlOf(Session& session, const std::string& id) {
  if (!session.current) return nullptr;
  return GetDlgItem(session.current, std::stoi(id));
}

std::string run(Session& session, const std::vector<std::string>& args) {
  const std::string& command = args[0];
  auto need = [&](size_t count) { return args.size() >= count + 1; };

  if (command == "start") {
    if (!need(1)) return fail(command, "no command line");
    std::wstring line = widen(args[1]);
    // An optional second argument is the current folder of the new process.
    std::wstring folder = need(2) ? widen(args[2]) : std::wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &session.child))
      return fail(command, "CreateProcess failed: " + number(GetLastError()));
    session.started = true;
    WaitForInputIdle(session.child.hProcess, 5000);
    return succeed(command, "\"pid\":" + number(session.child.dwProcessId));
  }
  if (command == "window" || command == "find") {
    if (!need(1)) return fail(command, "no class");
    Search search{};
    search.className = widen(args[1]);
    search.title = need(2) ? widen(args[2]) : std::wstring();
    search.titlePart = command == "find";
    if (command == "window") {
      if (!session.started) return fail(command, "nothing started");
      search.processId = session.child.dwProcessId;
    }
    HWND found = waitForWindow(search, timeoutArgument(args, 3));
    if (!found) return fail(command, "no such window");
    session.current = found;
    return succeed(command, windowJson(found));
  }
  if (command == "windows") {
    if (!session.started) return fail(command, "nothing started");
    Search search{session.child.dwProcessId, L"*", L"", false, {}};
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&search));
    std::string list;
    for (HWND w : search.found)
      list += (list.empty() ? "" : ",") + std::string("{\"class\":") + quote(className(w)) +
              ",\"title\":" + quote(windowText(w)) + "}";
    return succeed(command, "\"windows\":[" + list + "]");
  }
  if (command == "dump") {
    if (!session.current || !IsWindow(session.current)) return fail(command, "no window");
    return succeed(command, windowJson(session.current));
  }
  if (command == "messagebox") {
    if (!session.current || !IsWindow(session.current)) return fail(command, "no window");
    return succeed(command, messageBoxJson(session.current));
  }
  if (command == "click") {
    if (!need(1)) return fail(command, "no id");
    HWND control = controlOf(session, args[1]);
    if (!control) return fail(command, "no control " + args[1]);
    PostMessageW(control, BM_CLICK, 0, 0);
    return succeed(command);
  }
  if (command == "select") {
    if (!need(2)) return fail(command, "no id or text");
    HWND list = controlOf(session, args[1]);
    if (!list) return fail(command, "no control " + args[1]);
    std::wstring wanted = widen(args[2]);
    LRESULT index = SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(wanted.c_str()));
    if (index == CB_ERR) return fail(command, "no such entry");
    wchar_t got[1024] = {0};
    if (SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) < 1024)
      SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(got));
    if (wanted != got) return fail(command, "selected another entry");
    PostMessageW(session.current, WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(list)), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(list));
    return succeed(command, "\"index\":" + number(index));
  }
  if (command == "key" || command == "input") {
    WORD key = 0;
    if (!need(1) || !keyByName(args[1], &key)) return fail(command, "unknown key");
    if (!session.current) return fail(command, "no window");
    if (command == "key") {
      HWND focus = focusOf(session.current);
      if (!focus) focus = session.current;
      postKey(focus, key, false);
      return succeed(command, "\"to\":" + idJson(focus));
    }
    SetForegroundWindow(session.current);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    UINT sent = SendInput(2, input, sizeof(INPUT));
    return sent == 2 ? succeed(command) : fail(command, "SendInput failed");
  }
  if (command == "altf4") {
    if (!session.current) return fail(command, "no window");
    HWND focus = focusOf(session.current);
    postKey(focus ? focus : session.current, VK_F4, true);
    return succeed(command);
  }
  if (command == "sysclose" || command == "close") {
    if (!session.current) return fail(command, "no window");
    if (command == "sysclose")
      PostMessageW(session.current, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
      PostMessageW(session.current, WM_CLOSE, 0, 0);
    return succeed(command);
  }
  if (command == "gone") {
    DWORD start = GetTickCount();
    DWORD timeout = timeoutArgument(args, 1);
    while (session.current && IsWindow(session.current)) {
      if (GetTickCount() - start > timeout) return fail(command, "still there");
      Sleep(50);
    }
    session.current = nullptr;
    return succeed(command);
  }
  if (command == "exit") {
    if (!session.started) return fail(command, "nothing started");
    if (WaitForSingleObject(session.child.hProcess, timeoutArgument(args, 1)) != WAIT_OBJECT_0)
      return fail(command, "still running");
    DWORD code = 0;
    GetExitCodeProcess(session.child.hProcess, &code);
    return succeed(command, "\"code\":" + number(code));
  }
  if (command == "workarea") {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return succeed(command, "\"workArea\":[" + number(area.left) + "," + number(area.top) + "," +
                                number(area.right) + "," + number(area.bottom) + "]");
  }
  if (command == "system") {
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    wchar_t windows[MAX_PATH] = {0}, system[MAX_PATH] = {0};
    GetWindowsDirectoryW(windows, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    auto registry = [](const wchar_t* key, const wchar_t* value) -> std::string {
      HKEY handle;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_32KEY, &handle))
        return "null";
      wchar_t data[1024] = {0};
      DWORD size = sizeof data - sizeof(wchar_t);
      LONG status = RegQueryValueExW(handle, value, nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(data), &size);
      RegCloseKey(handle);
      return status ? "null" : quote(std::wstring(data));
    };
    return succeed(
        command,
        "\"acp\":" + number(GetACP()) + ",\"dpi\":" + number(dpi) + ",\"workArea\":[" +
            number(area.left) + "," + number(area.top) + "," + number(area.right) + "," +
            number(area.bottom) + "],\"face3d\":" + number(GetSysColor(COLOR_3DFACE)) +
            ",\"windowText\":" + number(GetSysColor(COLOR_WINDOWTEXT)) +
            ",\"windowsFolder\":" + quote(std::wstring(windows)) +
            ",\"systemFolder\":" + quote(std::wstring(system)) + ",\"programFilesDir\":" +
            registry(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"ProgramFilesDir") +
            ",\"installDir\":" + registry(L"SOFTWARE\\Ghisler\\Total Commander", L"InstallDir"));
  }
  if (command == "attributes") {
    if (!need(1)) return fail(command, "no path");
    DWORD value = GetFileAttributesW(widen(args[1]).c_str());
    return succeed(command, "\"attributes\":" +
                                (value == INVALID_FILE_ATTRIBUTES ? std::string("null")
                                                                  : number(value)));
  }
  if (command == "shortpath") {
    if (!need(1)) return fail(command, "no path");
    std::wstring path = widen(args[1]);
    DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    std::wstring shortPath(size, L'\0');
    DWORD length = size ? GetShortPathNameW(path.c_str(), &shortPath[0], size) : 0;
    if (length == 0 || length >= size) return succeed(command, "\"path\":null");
    shortPath.resize(length);
    return succeed(command, "\"path\":" + quote(shortPath));
  }
  if (command == "shortcut") {
    if (!need(1)) return fail(command, "no path");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    std::string json;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(widen(args[1]).c_str(), STGM_READ))) {
      wchar_t target[MAX_PATH] = L"", arguments[INFOTIPSIZE] = L"", folder[MAX_PATH] = L"",
              description[INFOTIPSIZE] = L"";
      link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
      link->GetArguments(arguments, INFOTIPSIZE);
      link->GetWorkingDirectory(folder, MAX_PATH);
      link->GetDescription(description, INFOTIPSIZE);
      json = "\"target\":" + quote(target) + ",\"arguments\":" + quote(arguments) +
             ",\"folder\":" + quote(folder) + ",\"description\":" + quote(description);
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return json.empty() ? fail(command, "cannot read the shortcut") : succeed(command, json);
  }
  if (command == "sendto") {
    PWSTR path = nullptr;
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_SendTo, 0, nullptr, &path));
    std::string json = found ? "\"path\":" + quote(path) : std::string("\"path\":null");
    CoTaskMemFree(path);
    return succeed(command, json);
  }
  if (command == "setattributes") {
    if (!need(2)) return fail(command, "no path or value");
    if (!SetFileAttributesW(widen(args[1]).c_str(), static_cast<DWORD>(std::stoul(args[2]))))
      return fail(command, "SetFileAttributes failed: " + number(GetLastError()));
    return succeed(command);
  }
  if (command == "version") {
    if (!need(1)) return fail(command, "no path");
    std::wstring path = widen(args[1]);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> data(size ? size : 1);
    if (!size || !GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
      return fail(command, "no version information");
    auto field = [&](const wchar_t* name) -> std::string {
      struct Translation { WORD language, codePage; }* translations = nullptr;
      UINT length = 0;
      if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translations), &length) || length < 4)
        return "null";
      wchar_t query[128];
      swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations->language,
               translations->codePage, name);
      wchar_t* value = nullptr;
      if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&value), &length))
        return "null";
      return quote(std::wstring(value));
    };
    return succeed(command, "\"fileVersion\":" + field(L"FileVersion") +
                                ",\"productName\":" + field(L"ProductName"));
  }
  if (command == "list") {
    if (!need(1)) return fail(command, "no mask");
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(widen(args[1]).c_str(), &entry);
    std::string names;
    if (search != INVALID_HANDLE_VALUE) {
      do {
        names += (names.empty() ? "" : ",") + quote(std::wstring(entry.cFileName));
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    return succeed(command, "\"names\":[" + names + "]");
  }
  if (command == "setregistry") {
    if (!need(3)) return fail(command, "no key, value or text");
    HKEY handle;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, widen(args[1]).c_str(), 0, nullptr, 0,
                        KEY_WRITE | KEY_WOW64_32KEY, nullptr, &handle, nullptr))
      return fail(command, "cannot create the key");
    std::wstring text = widen(args[3]);
    LONG status = RegSetValueExW(handle, widen(args[2]).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status ? fail(command, "cannot set the value") : succeed(command);
  }
  if (command == "sleep") {
    Sleep(timeoutArgument(args, 1));
    return succeed(command);
  }
  if (command == "kill") {
    if (session.started && WaitForSingleObject(session.child.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(session.child.hProcess, 1);
    return succeed(command);
  }
  return fail(command, "unknown command");
}

bool readLine(HANDLE input, std::string* line) {
  line->clear();
  for (;;) {
    char c;
    DWORD got = 0;
    if (!ReadFile(input, &c, 1, &got, nullptr) || got == 0) return !line->empty();
    if (c == '\n') return true;
    if (c != '\r') *line += c;
  }
}

void writeLine(HANDLE output, const std::string& text) {
  std::string line = text + "\n";
  DWORD written = 0;
  WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  FlushFileBuffers(output);
}

}  // namespace

int main() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  Session session;
  std::string line;
  while (readLine(input, &line)) {
    std::vector<std::string> args;
    size_t start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      args.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (args[0].empty()) continue;
    if (args[0] == "quit") break;
    std::string answer;
    try {
      answer = run(session, args);
    } catch (const std::exception& error) {
      answer = fail(args[0], error.what());
    }
    writeLine(output, answer);
  }
  if (session.started) {
    if (WaitForSingleObject(session.child.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(session.child.hProcess, 1);
    CloseHandle(session.child.hThread);
    CloseHandle(session.child.hProcess);
  }
  return 0;
}

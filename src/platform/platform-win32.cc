#include "platform/platform-win32.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <delayimp.h>
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "text/utf8.h"

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide calls take UTF-16 code units");
static_assert(kFontFaceLength == LF_FACESIZE - 1, "a face name and its NUL fill LOGFONT's field");

// Registry texts are read into a zero-filled buffer of this many UTF-16 code
// units.
constexpr DWORD kRegistryBufferUnits = kRegistryTextSize;
// The longest path the system handles, in UTF-16 code units.
constexpr size_t kLongestPath = 32768;

constexpr const wchar_t* kDialogClassName = L"VantorelDialog";

// The program's UTF-8 texts as the UTF-16 of the wide calls, and back. These
// are the only conversions between the two forms in this layer.
std::wstring wide(std::string_view text) {
  const std::u16string units = utf16FromUtf8(text);
  return std::wstring(units.begin(), units.end());
}

// Appends the UTF-8 of UTF-16 units as utf8FromUtf16 gives it (a surrogate
// without its partner becomes U+FFFD), ASCII taken over unit by unit.
void appendUtf8(std::string& out, const wchar_t* units, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    char32_t c = units[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacementCharacter;
    }
    ::appendUtf8(out, c);
  }
}

std::string utf8(const wchar_t* units, size_t length) {
  std::string out;
  out.reserve(length);
  appendUtf8(out, units, length);
  return out;
}

std::string utf8(const std::wstring& units) { return utf8(units.data(), units.size()); }

// The folder part of a path, with its trailing separator; "." when the path
// names no folder.
std::string folderOf(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return ".\\";
  return path.substr(0, cut + 1);
}

// A path as the file functions take it at any length. Up to MAX_PATH - 1
// units it stays as it is; a longer full path (a drive's or a share's) gets
// the extended-length form ("\\?\C:\...", "\\?\UNC\server\share\..."),
// normalised first, since that form takes the path literally. The system's
// own limit of 32,767 units still holds: beyond it the call fails.
std::wstring filePath(const std::string& path) {
  std::wstring units = wide(path);
  if (units.size() < MAX_PATH || units.compare(0, 4, L"\\\\?\\") == 0) return units;
  const DWORD needed = GetFullPathNameW(units.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return units;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(units.c_str(), needed, &full[0], nullptr);
  if (length == 0 || length >= needed) return units;
  full.resize(length);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return units;
}

// The temporary files of the safe replace are named "~VNTRL", eight
// hexadecimal digits and ".tmp", in the folder of the file they replace.
constexpr wchar_t kTemporaryPrefix[] = L"~VNTRL";
constexpr size_t kTemporaryDigits = 8;
constexpr wchar_t kTemporaryExtension[] = L".tmp";

bool isTemporaryName(const wchar_t* name) {
  const size_t prefix = wcslen(kTemporaryPrefix);
  if (wcslen(name) != prefix + kTemporaryDigits + wcslen(kTemporaryExtension) ||
      _wcsnicmp(name, kTemporaryPrefix, prefix) != 0 ||
      _wcsicmp(name + prefix + kTemporaryDigits, kTemporaryExtension) != 0)
    return false;
  for (size_t i = prefix; i < prefix + kTemporaryDigits; ++i)
    if (!iswxdigit(name[i])) return false;
  return true;
}

// Removes the temporary files that runs which were killed while writing left
// in a folder: the program's own names only, and only files that nobody has
// open (a run holds its temporary file open until it has been renamed, and
// a file open elsewhere cannot be opened without sharing).
void removeLeftTemporaries(const std::string& folder) {
  WIN32_FIND_DATAW entry;
  const std::wstring mask = std::wstring(kTemporaryPrefix) + L"*" + kTemporaryExtension;
  HANDLE search = FindFirstFileW(filePath(folder + utf8(mask)).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!isTemporaryName(entry.cFileName)) continue;
    HANDLE left = CreateFileW(filePath(folder + utf8(entry.cFileName, wcslen(entry.cFileName))).c_str(),
                              DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (left != INVALID_HANDLE_VALUE) CloseHandle(left);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

// Creates a new temporary file in the folder, open for writing and shared
// for nothing but deleting (that is, renaming), and sets its path in the
// form the file functions take. INVALID_HANDLE_VALUE when none can be made.
HANDLE createTemporary(const std::string& folder, std::wstring& path) {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  uint64_t state = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                   static_cast<uint64_t>(counter.QuadPart) ^ GetTickCount64();
  for (int attempt = 0; attempt < 64; ++attempt) {
    // splitmix64 steps: names that differ between runs and attempts.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    wchar_t digits[kTemporaryDigits + 1];
    swprintf(digits, kTemporaryDigits + 1, L"%08X", static_cast<unsigned>(z));
    path = filePath(folder + utf8(std::wstring(kTemporaryPrefix) + digits + kTemporaryExtension));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// The desktop work area; the whole screen when the system does not tell it.
RECT desktopWorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return area;
}

// The Windows or System folder. A folder longer than the first buffer makes
// the call tell the size it needs, and it is asked again with that size.
std::optional<std::string> systemDirectory(UINT(WINAPI* query)(LPWSTR, UINT)) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UINT length = query(&buffer[0], static_cast<UINT>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return utf8(buffer.data(), length);
    buffer.assign(length, L'\0');  // length counts the terminating NUL here
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Dialogs

// One dialog on the screen: its description, the handler that decides when it
// ends, and the window resources it owns until it closes.
struct DialogWindow {
  const DialogDescription* description = nullptr;
  const DialogHandler* handler = nullptr;
  HWND window = nullptr;
  std::vector<HWND> controls;  // beside description->controls
  struct OwnedFont {
    Font font;
    HFONT handle;
  };
  std::vector<OwnedFont> fonts;
  struct OwnedBrush {
    COLORREF color;
    HBRUSH handle;
  };
  std::vector<OwnedBrush> brushes;
  HFONT font = nullptr;  // the window's font, which every control gets by default
  HWND lastFocus = nullptr;
  bool ended = false;      // the handler gave a result
  bool destroyed = false;  // the window is gone
  int result = 0;
};

int screenPixelsPerInchY() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// A face name as LOGFONT holds it: at most kFontFaceLength UTF-16 code units,
// never ending in half of a surrogate pair.
std::wstring fontFace(const std::string& face) {
  std::wstring units = wide(face);
  if (units.size() > kFontFaceLength) {
    units.resize(kFontFaceLength);
    if (units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
  }
  return units;
}

HFONT createFont(const Font& font) {
  const std::wstring face = fontFace(font.face);
  if (font.points <= 0 && font.cellHeight > 0) {
    // A character cell height in logical units, with the fixed attributes the
    // choose box's buttons have always used.
    return CreateFontW(font.cellHeight, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_STROKE_PRECIS, CLIP_STROKE_PRECIS, DRAFT_QUALITY,
                       FF_ROMAN | VARIABLE_PITCH, face.c_str());
  }
  // A point size: the negative height asks for that character height.
  int height = -MulDiv(font.points, screenPixelsPerInchY(), 72);
  return CreateFontW(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     face.c_str());
}

HFONT fontFor(DialogWindow& dialog, const Font& font) {
  for (const auto& owned : dialog.fonts)
    if (owned.font == font) return owned.handle;
  HFONT handle = createFont(font);
  if (handle) dialog.fonts.push_back({font, handle});
  return handle;
}

HBRUSH brushFor(DialogWindow& dialog, COLORREF color) {
  for (const auto& owned : dialog.brushes)
    if (owned.color == color) return owned.handle;
  HBRUSH handle = CreateSolidBrush(color);
  if (handle) dialog.brushes.push_back({color, handle});
  return handle;
}

HBRUSH windowBrush(DialogWindow& dialog) {
  const auto& background = dialog.description->background;
  if (background) return brushFor(dialog, *background);
  return GetSysColorBrush(COLOR_3DFACE);
}

const DialogControl* controlById(const DialogWindow& dialog, int id) {
  for (const DialogControl& control : dialog.description->controls)
    if (control.id && *control.id == id) return &control;
  return nullptr;
}

const DialogControl* controlByWindow(const DialogWindow& dialog, HWND window) {
  for (size_t i = 0; i < dialog.controls.size(); ++i)
    if (dialog.controls[i] == window) return &dialog.description->controls[i];
  return nullptr;
}

bool isPushButton(const DialogControl& control) {
  return control.kind == ControlKind::Button || control.kind == ControlKind::DefaultButton;
}

std::optional<int> defaultButtonId(const DialogWindow& dialog) {
  for (const DialogControl& control : dialog.description->controls)
    if (control.kind == ControlKind::DefaultButton && control.id) return *control.id;
  return std::nullopt;
}

// Hands an event to the dialog's logic; a result ends the dialog.
void deliver(DialogWindow& dialog, const DialogEvent& event) {
  if (dialog.ended || dialog.destroyed) return;
  std::optional<int> result = (*dialog.handler)(event);
  if (!result) return;
  dialog.ended = true;
  dialog.result = *result;
  if (!dialog.destroyed) DestroyWindow(dialog.window);
}

void deliverClose(DialogWindow& dialog) {
  DialogEvent event;
  event.kind = DialogEvent::Kind::Close;
  deliver(dialog, event);
}

void onCommand(DialogWindow& dialog, WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<short>(LOWORD(wParam));
  const int code = HIWORD(wParam);
  // Enter without a default button and Escape arrive as commands for the
  // identifiers 1 and 2 whether or not such a control exists: only an
  // existing control counts.
  const DialogControl* control = controlById(dialog, id);
  if (!control) return;
  if (control->kind == ControlKind::DropDown) {
    if (code != CBN_SELENDOK) return;
    HWND list = lParam ? reinterpret_cast<HWND>(lParam) : GetDlgItem(dialog.window, id);
    LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return;
    LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                  reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
    DialogEvent event;
    event.kind = DialogEvent::Kind::Select;
    event.id = id;
    event.text = utf8(text);
    deliver(dialog, event);
    return;
  }
  if (code != BN_CLICKED || control->kind == ControlKind::Label) return;
  DialogEvent event;
  event.kind = DialogEvent::Kind::Click;
  event.id = id;
  deliver(dialog, event);
}

// Colours of labels, group boxes, option buttons and the areas around push
// buttons: the control's own colours, else the window's, else the system's.
LRESULT onControlColour(DialogWindow& dialog, UINT message, HDC dc, HWND controlWindow) {
  const DialogDescription& description = *dialog.description;
  const DialogControl* control = controlByWindow(dialog, controlWindow);
  std::optional<uint32_t> text = description.textColor;
  std::optional<uint32_t> background = description.background;
  if (control && control->textColor) text = control->textColor;
  if (control && control->background) background = control->background;
  if (!text && !background) return DefWindowProcW(dialog.window, message,
                                                  reinterpret_cast<WPARAM>(dc),
                                                  reinterpret_cast<LPARAM>(controlWindow));
  SetTextColor(dc, text ? static_cast<COLORREF>(*text) : GetSysColor(COLOR_WINDOWTEXT));
  if (!background) {
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
  }
  SetBkColor(dc, static_cast<COLORREF>(*background));
  return reinterpret_cast<LRESULT>(brushFor(dialog, static_cast<COLORREF>(*background)));
}

HWND firstTabStop(HWND window) { return GetNextDlgTabItem(window, nullptr, FALSE); }

// The control that gets the focus back: the one that had it last, else the
// first tab stop.
HWND focusToRestore(const DialogWindow& dialog) {
  if (dialog.lastFocus && IsWindow(dialog.lastFocus)) return dialog.lastFocus;
  return firstTabStop(dialog.window);
}

LRESULT CALLBACK dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* dialog = static_cast<DialogWindow*>(create->lpCreateParams);
    dialog->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(dialog));
    return DefWindowProcW(window, message, wParam, lParam);
  }
  auto* dialog = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!dialog) return DefWindowProcW(window, message, wParam, lParam);

  switch (message) {
    case WM_COMMAND:
      onCommand(*dialog, wParam, lParam);
      return 0;
    case DM_GETDEFID: {
      // Enter presses the push button that has the focus, else the default
      // button; with neither the system falls back to identifier 1.
      HWND focus = GetFocus();
      if (focus && IsChild(window, focus)) {
        const DialogControl* control = controlByWindow(*dialog, focus);
        if (control && control->id && isPushButton(*control))
          return MAKELRESULT(*control->id, DC_HASDEFID);
      }
      if (std::optional<int> id = defaultButtonId(*dialog)) return MAKELRESULT(*id, DC_HASDEFID);
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        deliverClose(*dialog);
        return 0;
      }
      break;
    case WM_CLOSE:
      deliverClose(*dialog);
      return 0;
    case WM_SETFONT:
      dialog->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(dialog->font);
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, windowBrush(*dialog));
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      return onControlColour(*dialog, message, reinterpret_cast<HDC>(wParam),
                             reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
      // Keep the keyboard focus on a control across deactivation, as a dialog
      // box does.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window, focus)) dialog->lastFocus = focus;
      } else if (!HIWORD(wParam)) {
        if (HWND focus = focusToRestore(*dialog)) {
          SetFocus(focus);
          return 0;
        }
      }
      break;
    case WM_SETFOCUS:
      if (HWND focus = focusToRestore(*dialog)) SetFocus(focus);
      return 0;
    case WM_DESTROY:
      dialog->destroyed = true;
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerDialogClass(HINSTANCE instance) {
  WNDCLASSW existing{};
  if (GetClassInfoW(instance, kDialogClassName, &existing)) return true;
  WNDCLASSW windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = dialogProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;  // painted in WM_ERASEBKGND with the dialog's colour
  windowClass.lpszClassName = kDialogClassName;
  return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND createControl(DialogWindow& dialog, const DialogControl& control, HINSTANCE instance,
                   HFONT windowFont) {
  const wchar_t* className = L"BUTTON";
  DWORD style = WS_CHILD | WS_VISIBLE;
  std::wstring text = wide(control.text);
  switch (control.kind) {
    case ControlKind::Label:
      className = L"STATIC";
      style |= SS_LEFT;  // left-aligned, wrapped at word boundaries
      break;
    case ControlKind::Button:
      style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER;
      break;
    case ControlKind::DefaultButton:
      style |= BS_DEFPUSHBUTTON | BS_CENTER | BS_VCENTER;
      break;
    case ControlKind::GroupBox:
      style |= BS_GROUPBOX;
      break;
    case ControlKind::Radio:
      style |= BS_AUTORADIOBUTTON;
      break;
    case ControlKind::DropDown:
      // The height given includes the opened list.
      className = L"COMBOBOX";
      style |= CBS_DROPDOWNLIST | WS_VSCROLL;
      text.clear();
      break;
  }
  if (control.groupStart) style |= WS_GROUP;
  if (control.tabStop) style |= WS_TABSTOP;
  const int id = control.id ? *control.id : -1;  // -1: the usual id of a static control
  HWND window = CreateWindowExW(0, className, text.c_str(), style, control.rect.x, control.rect.y,
                                control.rect.width, control.rect.height, dialog.window,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                nullptr);
  if (!window) return nullptr;
  HFONT font = control.font ? fontFor(dialog, *control.font) : windowFont;
  if (font) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (control.kind == ControlKind::Radio && control.checked)
    SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0);
  if (control.kind == ControlKind::DropDown) {
    for (const std::string& item : control.items)
      SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(item).c_str()));
    // The new font changes the height of the closed field; sizing the control
    // again keeps the opened list's bottom where the description puts it.
    SetWindowPos(window, nullptr, 0, 0, control.rect.width, control.rect.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return window;
}

// Places the window so that its client area is exactly the given size:
// centred in the work area, or with its top-left corner at (x, y).
void placeWindow(HWND window, const DialogDescription& description, const RECT& workArea) {
  RECT frame = {0, 0, description.clientWidth, description.clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int x = description.x;
    int y = description.y;
    if (description.centred) {
      x = workArea.left + (workArea.right - workArea.left - width) / 2;
      y = workArea.top + (workArea.bottom - workArea.top - height) / 2;
      x = std::max(x, static_cast<int>(workArea.left));
      y = std::max(y, static_cast<int>(workArea.top));
    }
    SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Correct for a frame that the system draws other than it computes.
    RECT client;
    GetClientRect(window, &client);
    int dw = description.clientWidth - (client.right - client.left);
    int dh = description.clientHeight - (client.bottom - client.top);
    if (dw == 0 && dh == 0) break;
    width += dw;
    height += dh;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The window DLLs (user32, gdi32) are delay-imported (cmake/windows.cmake):
// the first call of one of their functions comes here, loads the DLL, finds
// the function and puts it in the import address table for the calls after.
// The toolchain's own helper would load the DLL with LoadLibraryA; this one
// keeps the program on the wide functions.

extern "C" IMAGE_DOS_HEADER __ImageBase;

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr descriptor, FARPROC* slot) {
  const char* image = reinterpret_cast<const char*>(&__ImageBase);
  // A failure ends the program as a missing DLL or function would at its start.
  auto fail = [](DWORD error) {
    RaiseException(VcppException(ERROR_SEVERITY_ERROR, error), EXCEPTION_NONCONTINUABLE, 0,
                   nullptr);
    return static_cast<FARPROC>(nullptr);
  };
  if (!(descriptor->grAttrs & dlattrRva)) return fail(ERROR_INVALID_PARAMETER);
  auto* module = reinterpret_cast<HMODULE*>(const_cast<char*>(image) + descriptor->rvaHmod);
  if (!*module) {
    // The name of a system DLL, in ASCII.
    std::wstring name;
    for (const char* c = image + descriptor->rvaDLLName; *c; ++c)
      name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    HMODULE loaded = LoadLibraryW(name.c_str());
    if (!loaded) return fail(ERROR_MOD_NOT_FOUND);
    *module = loaded;
  }
  const auto* table = reinterpret_cast<const FARPROC*>(image + descriptor->rvaIAT);
  const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(image + descriptor->rvaINT);
  const IMAGE_THUNK_DATA& entry = names[slot - table];
  FARPROC function;
  if (IMAGE_SNAP_BY_ORDINAL(entry.u1.Ordinal)) {
    function = GetProcAddress(*module, MAKEINTRESOURCEA(IMAGE_ORDINAL(entry.u1.Ordinal)));
  } else {
    const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
        image + static_cast<size_t>(entry.u1.AddressOfData));
    function = GetProcAddress(*module, reinterpret_cast<const char*>(byName->Name));
  }
  if (!function) return fail(ERROR_PROC_NOT_FOUND);
  *slot = function;
  return function;
}

// ---------------------------------------------------------------------------
// Files, folders, registry

std::string Win32Platform::programFilePath() {
  // A buffer that the path fills completely may have cut it: grow it up to
  // the longest path the system has.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return utf8(buffer.data(), length);
    if (buffer.size() >= kLongestPath) return std::string();
    buffer.resize(std::min<size_t>(buffer.size() * 2, kLongestPath));
  }
}

struct SystemFunctions {
  // The registry: from kernelbase.dll, which every process has loaded and
  // which holds them on Windows 8 and later and on Wine, so that a run never
  // loads advapi32.dll and the libraries that it brings; older systems have
  // them in advapi32.dll only.
  decltype(&RegOpenKeyExW) regOpenKeyEx = nullptr;
  decltype(&RegQueryValueExW) regQueryValueEx = nullptr;
  decltype(&RegCloseKey) regCloseKey = nullptr;
  // A file's index alone (ntdll.dll).
  decltype(&NtQueryInformationFile) ntQueryInformationFile = nullptr;
};

namespace {

// The function of that name in module, or null.
template <typename Function>
Function functionIn(HMODULE module, const char* name) {
  if (!module) return nullptr;
  FARPROC found = GetProcAddress(module, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof found, "function pointers of one size");
  std::memcpy(&function, &found, sizeof function);
  return function;
}

bool registryFound(const SystemFunctions& functions) {
  return functions.regOpenKeyEx && functions.regQueryValueEx && functions.regCloseKey;
}

void findRegistryIn(HMODULE module, SystemFunctions& functions) {
  functions.regOpenKeyEx = functionIn<decltype(&RegOpenKeyExW)>(module, "RegOpenKeyExW");
  functions.regQueryValueEx = functionIn<decltype(&RegQueryValueExW)>(module, "RegQueryValueExW");
  functions.regCloseKey = functionIn<decltype(&RegCloseKey)>(module, "RegCloseKey");
}

}  // namespace

const SystemFunctions& Win32Platform::system() {
  if (!system_) {
    SystemFunctions functions;
    findRegistryIn(GetModuleHandleW(L"kernelbase.dll"), functions);
    if (!registryFound(functions)) findRegistryIn(LoadLibraryW(L"advapi32.dll"), functions);
    functions.ntQueryInformationFile = functionIn<decltype(&NtQueryInformationFile)>(
        GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile");
    system_ = std::make_shared<const SystemFunctions>(functions);
  }
  return *system_;
}

std::optional<std::string> Win32Platform::readRegistryText(const std::string& key,
                                                           const std::string& value,
                                                           RegistryView view) {
  const SystemFunctions& functions = system();
  if (!registryFound(functions)) return std::nullopt;
  // Read-only. The view of 32-bit programs is asked for explicitly, so that
  // the 64-bit build finds the same folders as the 32-bit one; 32-bit
  // Windows ignores both flags.
  const REGSAM viewFlag = view == RegistryView::Native ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
  HKEY handle = nullptr;
  if (functions.regOpenKeyEx(HKEY_LOCAL_MACHINE, wide(key).c_str(), 0, KEY_READ | viewFlag, &handle) !=
      ERROR_SUCCESS)
    return std::nullopt;
  wchar_t buffer[kRegistryBufferUnits] = {};
  DWORD size = sizeof buffer;  // in bytes
  LONG status = functions.regQueryValueEx(handle, wide(value).c_str(), nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(buffer), &size);
  functions.regCloseKey(handle);
  if (status != ERROR_SUCCESS) return std::nullopt;  // missing, or longer than the buffer
  // Every unit the value touched, its NULs kept; an odd last byte is the low
  // byte of a unit whose high byte is the buffer's zero fill.
  const size_t units = std::min<size_t>((size + 1) / sizeof(wchar_t), kRegistryBufferUnits);
  return utf8(buffer, units);
}

std::optional<std::string> Win32Platform::windowsFolder() {
  return systemDirectory(GetWindowsDirectoryW);
}

std::optional<std::string> Win32Platform::systemFolder() {
  return systemDirectory(GetSystemDirectoryW);
}

std::string Win32Platform::commandLine() {
  const wchar_t* line = GetCommandLineW();
  return line ? utf8(line, wcslen(line)) : std::string();
}

std::vector<std::string> Win32Platform::listFolder(const std::string& mask, bool allEntries) {
  std::vector<std::string> names;
  Win32Platform::visitFolder(mask, allEntries, [&names](std::string_view name, bool) {
    names.emplace_back(name);
  });
  return names;
}

namespace {

// The identity of an open folder: its 128-bit file id and the volume's serial
// number (Windows 8 and later, and Wine), unique also on file systems whose
// 64-bit file index is not; else, on older systems, the volume serial number
// and file index. The first element tells the two apart.
std::optional<FolderIdentity> folderIdentity(HANDLE handle) {
  struct {
    ULONGLONG volume;
    BYTE id[16];
  } wide;
  constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
  if (GetFileInformationByHandleEx(handle, kFileIdInfo, &wide, sizeof wide)) {
    uint64_t low = 0;
    uint64_t high = 0;
    std::memcpy(&low, wide.id, 8);
    std::memcpy(&high, wide.id + 8, 8);
    return std::make_tuple(1, static_cast<uint64_t>(wide.volume), high, low);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return std::make_tuple(0, static_cast<uint64_t>(info.dwVolumeSerialNumber),
                         static_cast<uint64_t>(info.nFileIndexHigh),
                         static_cast<uint64_t>(info.nFileIndexLow));
}

// The folder opened for reading its identity (and, with FILE_LIST_DIRECTORY
// in access, its entries), or INVALID_HANDLE_VALUE.
HANDLE openFolder(const std::string& folder, DWORD access = FILE_READ_ATTRIBUTES) {
  return CreateFileW(filePath(folder).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<FolderIdentity> folderIdentity(const std::string& folder) {
  HANDLE handle = openFolder(folder);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FolderIdentity> identity = folderIdentity(handle);
  CloseHandle(handle);
  return identity;
}

// The file index of an open file (unique on its volume), or nothing.
std::optional<uint64_t> fileIndex(const SystemFunctions& functions, HANDLE handle) {
  if (!functions.ntQueryInformationFile) return std::nullopt;
  IO_STATUS_BLOCK status;
  FILE_INTERNAL_INFORMATION information;
  if (!NT_SUCCESS(functions.ntQueryInformationFile(handle, &status, &information,
                                                   sizeof information, FileInternalInformation)))
    return std::nullopt;
  return static_cast<uint64_t>(information.IndexNumber.QuadPart);
}

// The entries matching mask, found with FindFirstFileW / FindNextFileW. The
// listing itself tells each entry's attributes: no entry is asked again,
// and each name is converted into the same buffer.
bool findEntries(const std::string& mask, bool allEntries, const FolderVisitor& visit) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(filePath(mask).c_str(), &entry);
  // No entry matches (an empty drive, a mask that finds nothing): complete.
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const DWORD special = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  std::string name;
  do {
    const wchar_t* units = entry.cFileName;
    if (units[0] == L'.' && (units[1] == 0 || (units[1] == L'.' && units[2] == 0))) continue;
    if (!allEntries && (entry.dwFileAttributes & special)) continue;
    name.clear();
    appendUtf8(name, units, wcslen(units));
    visit(name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileW(search, &entry));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

}  // namespace

// The same folder has the same index, so a folder whose index is new has
// not been listed: that costs one cheap question per folder. Where an index
// comes again, the whole identities of this folder and of the first one
// listed under it decide. A folder whose identity cannot be read is listed.
bool Win32Platform::listedBefore(const std::string& folder, void* handle) {
  bool known = true;
  if (const std::optional<uint64_t> index = fileIndex(system(), handle)) {
    const auto [met, fresh] = listedFolders.firstByIndex.emplace(*index, folder);
    if (fresh) {
      known = false;
    } else if (met->second) {
      if (const std::optional<FolderIdentity> first = folderIdentity(*met->second))
        listedFolders.identities.insert(*first);
      met->second.reset();
    }
  }
  if (!known) return false;
  const std::optional<FolderIdentity> identity = folderIdentity(handle);
  return identity && !listedFolders.identities.insert(*identity).second;
}

// A whole folder is listed through one handle, which also tells the
// folder's identity: a walk opens each folder once.
bool Win32Platform::visitWholeFolder(const std::string& folder, const FolderVisitor& visit) {
  HANDLE handle = openFolder(folder, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (listedBefore(folder, handle)) {
    CloseHandle(handle);
    return true;
  }
  alignas(8) char buffer[32 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  std::string name;
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    if (!GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer)) {
      error = GetLastError();
      break;
    }
    kind = FileIdBothDirectoryInfo;
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
      const wchar_t* units = entry->FileName;
      const size_t length = entry->FileNameLength / sizeof(wchar_t);
      const bool dots = units[0] == L'.' && (length == 1 || (length == 2 && units[1] == L'.'));
      if (!dots) {
        name.clear();
        appendUtf8(name, units, length);
        visit(name, (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  CloseHandle(handle);
  // The end of the entries; a folder without any (a drive's empty root)
  // tells that there is no such file.
  const bool ended = error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND;
  // A file system that does not list this way at all (some network
  // redirectors) is listed as FindFirstFileW lists it.
  if (!ended && kind == FileIdBothDirectoryRestartInfo) return findEntries(folder + '*', true, visit);
  return ended;
}

bool Win32Platform::visitFolder(const std::string& mask, bool allEntries,
                                const FolderVisitor& visit) {
  // A folder this run has listed already, under whatever name, is not
  // listed again: links and junctions that lead back cannot make a walk go
  // round.
  const std::string folder = folderOf(mask);
  if (allEntries && mask.size() == folder.size() + 1 && mask.back() == '*')
    return visitWholeFolder(folder, visit);
  if (allEntries) {
    HANDLE handle = openFolder(folder);
    if (handle != INVALID_HANDLE_VALUE) {
      const bool before = listedBefore(folder, handle);
      CloseHandle(handle);
      if (before) return true;
    }
  }
  return findEntries(mask, allEntries, visit);
}

std::optional<uint32_t> Win32Platform::attributes(const std::string& path) {
  DWORD value = GetFileAttributesW(filePath(path).c_str());
  if (value == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return static_cast<uint32_t>(value);
}

bool Win32Platform::clearAttributes(const std::string& path) {
  return SetFileAttributesW(filePath(path).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool Win32Platform::copyFile(const std::string& from, const std::string& to) {
  // Windows refuses to copy over a read-only, hidden or system file; that is
  // checked here too, so that every system that runs the program (Wine
  // copies over them) keeps such a file.
  const std::wstring target = filePath(to);
  const DWORD existing = GetFileAttributesW(target.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES &&
      (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
    return false;
  return CopyFileW(filePath(from).c_str(), target.c_str(), FALSE) != 0;
}

std::optional<std::string> Win32Platform::readFile(const std::string& path) {
  HANDLE file = CreateFileW(filePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      CloseHandle(file);
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(chunk, got);
  }
  CloseHandle(file);
  return content;
}

bool Win32Platform::writeFile(const std::string& path, const std::string& bytes) {
  return writeFileInPieces(path, [&bytes](const ContentSink& sink) {
    sink(bytes);
    return true;
  });
}

bool Win32Platform::writeFileInPieces(const std::string& path, const ContentProducer& produce) {
  // The new content goes into a temporary file beside the target, which then
  // replaces the target in one step: a failed write leaves the old file. The
  // temporary file stays open, shared for nothing but its rename, until it
  // has become the target, so that another run never takes it for one that
  // a killed run left.
  const std::string folder = folderOf(path);
  removeLeftTemporaries(folder);
  std::wstring temporary;
  HANDLE file = createTemporary(folder, temporary);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Each piece is written as it comes; after a failure the rest is let go.
  bool ok = true;
  const bool produced = produce([&](std::string_view piece) {
    size_t done = 0;
    while (ok && done < piece.size()) {
      DWORD part = static_cast<DWORD>(std::min<size_t>(piece.size() - done, 1u << 20));
      DWORD written = 0;
      ok = WriteFile(file, piece.data() + done, part, &written, nullptr) && written == part;
      done += written;
    }
  });
  ok = ok && produced;
  // A read-only file is not replaced, as Windows refuses (and Wine would
  // not): the caller clears it first where it means to, which it may do
  // while it makes the content.
  if (ok) {
    const DWORD existing = GetFileAttributesW(filePath(path).c_str());
    ok = existing == INVALID_FILE_ATTRIBUTES || !(existing & FILE_ATTRIBUTE_READONLY);
  }
  // The content reaches the disk once, before the rename makes it the file.
  if (ok) ok = FlushFileBuffers(file) != 0;
  if (ok)
    ok = MoveFileExW(temporary.c_str(), filePath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!CloseHandle(file)) ok = false;
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

// ---------------------------------------------------------------------------
// User interface

int Win32Platform::messageBox(const std::string& text, const std::string& title, int style) {
  // An empty title gets the system's default caption.
  const std::wstring wideText = wide(text);
  const std::wstring wideTitle = wide(title);
  return MessageBoxW(nullptr, wideText.c_str(), title.empty() ? nullptr : wideTitle.c_str(),
                     static_cast<UINT>(style));
}

WorkArea Win32Platform::workArea() {
  const RECT area = desktopWorkArea();
  return WorkArea{area.left, area.top, area.right, area.bottom};
}

int Win32Platform::runDialog(const DialogDescription& description, const DialogHandler& handler) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerDialogClass(instance)) return 0;

  DialogWindow dialog;
  dialog.description = &description;
  dialog.handler = &handler;

  // A pop-up with a title bar and a dialog frame, without system menu (so no
  // close box) and without owner.
  const DWORD style = WS_POPUP | WS_CAPTION;
  const DWORD exStyle = WS_EX_DLGMODALFRAME;
  HWND window = CreateWindowExW(exStyle, kDialogClassName, wide(description.title).c_str(), style,
                                0, 0, 0, 0, nullptr, nullptr, instance, &dialog);
  if (!window) return 0;

  placeWindow(window, description, desktopWorkArea());

  HFONT windowFont = fontFor(dialog, description.font);
  if (windowFont) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont), FALSE);
  for (const DialogControl& control : description.controls)
    dialog.controls.push_back(createControl(dialog, control, instance, windowFont));

  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetForegroundWindow(window);
  if (HWND first = firstTabStop(window)) SetFocus(first);

  // The dialog's own modal loop: it is the program's only window, so nothing
  // needs disabling. The dialog manager's keyboard handling gives Tab, the
  // arrow keys, mnemonics, Enter and Escape.
  bool quit = false;
  WPARAM quitCode = 0;
  while (!dialog.ended && !dialog.destroyed) {
    MSG message;
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = message.wParam;
      break;
    }
    if (got == -1) break;
    // Alt+F4 is the system close command wherever the focus is: some
    // controls (Wine's drop-down list) keep system keys to themselves.
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_F4 &&
        (message.lParam & (1 << 29)) && (message.hwnd == window || IsChild(window, message.hwnd))) {
      SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      continue;
    }
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (!dialog.ended) {
    // Ended from outside (a quit request, or the window destroyed by someone
    // else): the logic hears it as the system close command.
    bool wasDestroyed = dialog.destroyed;
    dialog.destroyed = true;  // no further window operations from deliver()
    std::optional<int> result = handler(DialogEvent{DialogEvent::Kind::Close, 0, {}});
    dialog.result = result ? *result : 0;
    if (!wasDestroyed) DestroyWindow(window);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));

  for (const auto& owned : dialog.fonts) DeleteObject(owned.handle);
  for (const auto& owned : dialog.brushes) DeleteObject(owned.handle);
  return dialog.result;
}

// ---------------------------------------------------------------------------
// Processes, text, clock

// The program file that a command line starting with a bare name (no quote,
// no folder) runs: looked up in the given folders only (the program's own
// folder, the System folder and the Windows folder), ".exe" added when the
// name has no extension. The system's own search would also look in the
// current folder, which is whatever folder the file manager shows; a
// "Notepad.exe" planted there must not run. Nothing when the line names a
// path (it is then run as it stands); empty when the bare name is found in
// none of the folders.
static std::optional<std::string> bareProgramPath(const std::string& commandLine,
                                                  const std::vector<std::string>& folders) {
  if (commandLine.empty() || commandLine[0] == '"') return std::nullopt;
  std::string name = commandLine.substr(0, commandLine.find_first_of(" \t"));
  if (name.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  if (name.find('.') == std::string::npos) name += ".exe";
  for (std::string folder : folders) {
    if (folder.empty()) continue;
    if (folder.back() != '\\') folder += '\\';
    DWORD attributes = GetFileAttributesW(wide(folder + name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return folder + name;
  }
  return std::string();
}

bool Win32Platform::startProcess(const std::string& commandLine, int showState) {
  const std::string module = programFilePath();
  std::optional<std::string> program = bareProgramPath(
      commandLine, {module.substr(0, module.rfind('\\')), systemFolder().value_or(""),
                    windowsFolder().value_or("")});
  if (program && program->empty()) return false;
  const std::wstring programPath = program ? wide(*program) : std::wstring();
  // CreateProcessW may write into the command line: it gets a copy of its own.
  std::wstring line = wide(commandLine);
  line.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showState);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program ? programPath.c_str() : nullptr, &line[0], nullptr, nullptr, FALSE,
                      0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Whether a name is an 8.3 name: one to eight characters, optionally a dot
// and one to three more, none of them a space, a second dot or a character
// that short names exclude.
static bool isShortName(const std::wstring& name) {
  if (name.empty() || name.find_first_of(L" \"*+,/:;<=>?[\\]|") != std::wstring::npos)
    return false;
  const size_t dot = name.find(L'.');
  if (dot == std::wstring::npos) return name.size() <= 8;
  const size_t extension = name.size() - dot - 1;
  return dot >= 1 && dot <= 8 && extension >= 1 && extension <= 3 &&
         name.find(L'.', dot + 1) == std::wstring::npos;
}

std::optional<std::string> Win32Platform::shortPath(const std::string& path) {
  const std::wstring longPath = wide(path);
  DWORD needed = GetShortPathNameW(longPath.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;  // the path does not exist
  std::wstring buffer(needed, L'\0');
  DWORD length = GetShortPathNameW(longPath.c_str(), &buffer[0], needed);
  if (length == 0 || length >= needed) return std::nullopt;
  buffer.resize(length);
  // Where a name has no short form (short names turned off on the volume),
  // the system leaves the long name in place: then the path has none either.
  // The drive ("C:") and a network path's server and share are no names of
  // the file system.
  size_t start = 0;
  if (buffer.size() >= 2 && buffer[1] == L':') {
    start = 2;
  } else if (buffer.compare(0, 2, L"\\\\") == 0) {
    start = buffer.find(L'\\', 2);
    start = start == std::wstring::npos ? buffer.size() : buffer.find(L'\\', start + 1);
    if (start == std::wstring::npos) start = buffer.size();
  }
  while (start < buffer.size()) {
    if (buffer[start] == L'\\' || buffer[start] == L'/') {
      ++start;
      continue;
    }
    size_t end = buffer.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = buffer.size();
    const std::wstring name = buffer.substr(start, end - start);
    if (name != L"." && name != L".." && !isShortName(name)) return std::nullopt;
    start = end;
  }
  return utf8(buffer);
}

std::string Win32Platform::ansiToUtf8(std::string_view bytes) {
  if (bytes.empty()) return std::string();
  // With UTF-8 as the ANSI code page the bytes are the text already.
  if (GetACP() == CP_UTF8) return sanitizedUtf8(bytes);
  // Appends the UTF-16 of bytes that the code page defines throughout;
  // false, with nothing appended, otherwise.
  auto convert = [](std::string_view piece, std::wstring& out) {
    const int size = static_cast<int>(piece.size());
    int length =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, piece.data(), size, nullptr, 0);
    if (length <= 0) return false;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(length));
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, piece.data(), size, &out[at],
                            length) == length)
      return true;
    out.resize(at);
    return false;
  };
  std::wstring units;
  if (convert(bytes, units)) return utf8(units);
  // Something the code page does not define: character by character (a lead
  // byte of a double-byte code page with its trail byte), each undefined one
  // U+FFFD in place of the system's default character.
  units.clear();
  for (size_t i = 0; i < bytes.size();) {
    size_t length = IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(bytes[i])) ? 2 : 1;
    if (i + length > bytes.size() || !convert(bytes.substr(i, length), units)) {
      units.push_back(static_cast<wchar_t>(kReplacementCharacter));
      length = 1;
    }
    i += length;
  }
  return utf8(units);
}

std::string Win32Platform::ansiFromUtf8(std::string_view text, bool* exact) {
  if (exact) *exact = true;
  if (text.empty()) return std::string();
  // UTF-8 as the ANSI code page holds every character (and takes neither a
  // default character nor the best-fit flag); only ill-formed bytes, which
  // become U+FFFD, make the result inexact.
  if (GetACP() == CP_UTF8) {
    if (exact) *exact = isValidUtf8(text);
    return sanitizedUtf8(text);
  }
  // A character beyond U+FFFF that the code page lacks is one "?", as any
  // other: its surrogate pair goes in as one character no code page holds.
  std::wstring units = wide(text);
  size_t kept = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    const bool pair = units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                      units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
    units[kept++] = pair ? static_cast<wchar_t>(kReplacementCharacter) : units[i];
    if (pair) ++i;
  }
  units.resize(kept);
  const int size = static_cast<int>(units.size());
  BOOL usedDefault = FALSE;
  int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units.data(), size, nullptr, 0,
                                   "?", &usedDefault);
  if (length <= 0) {
    if (exact) *exact = false;
    return std::string();
  }
  std::string bytes(static_cast<size_t>(length), '\0');
  usedDefault = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units.data(), size, &bytes[0], length, "?",
                      &usedDefault);
  if (exact && usedDefault) *exact = false;
  return bytes;
}

uint32_t Win32Platform::timeOfDay() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return ((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds;
}

// ---------------------------------------------------------------------------
// Windows conventions: one command line, backslashes, Notepad; a player is
// named by its full path.

HostConventions Win32Platform::conventions() { return HostConventions{}; }

std::vector<std::string> Win32Platform::arguments() { return {}; }

std::optional<std::string> Win32Platform::findProgram(const std::string& path) {
  if (!fileExists(path)) return std::nullopt;
  return path;
}

// ---------------------------------------------------------------------------
// Windows Explorer's Send To menu: the shortcuts in the user's Send To
// folder. ole32 and shell32 are delay-imported like the window DLLs: only
// these requests load them.

std::optional<std::string> Win32Platform::sendToFolder() {
  PWSTR path = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_SendTo, KF_FLAG_CREATE, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(found) && path && *path) {
    folder = utf8(path, wcslen(path));
    if (folder->back() != '\\') folder->push_back('\\');
  }
  CoTaskMemFree(path);
  return folder;
}

bool Win32Platform::createShortcut(const std::string& path, const std::string& program,
                                   const std::string& arguments, const std::string& description) {
  const HRESULT initialised =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  bool saved = false;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    const std::wstring target = wide(program);
    const bool described =
        SUCCEEDED(link->SetPath(target.c_str())) &&
        SUCCEEDED(link->SetArguments(wide(arguments).c_str())) &&
        SUCCEEDED(link->SetDescription(wide(description).c_str())) &&
        SUCCEEDED(link->SetWorkingDirectory(wide(folderOf(program)).c_str())) &&
        SUCCEEDED(link->SetIconLocation(target.c_str(), 0));
    IPersistFile* file = nullptr;
    if (described &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      saved = SUCCEEDED(file->Save(filePath(path).c_str(), TRUE));
      file->Release();
    }
    link->Release();
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
  return saved;
}

bool Win32Platform::deleteFile(const std::string& path) {
  return DeleteFileW(filePath(path).c_str()) != 0;
}

// X11 names a type Font, as the platform interface does: the X headers come
// first, with theirs renamed.
#define Font XFont
#include <FL/x.H>
#include <X11/Xatom.h>
#undef Font

#include "platform/platform-fltk.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <thread>

#include "text/text.h"
#include "text/utf8.h"

namespace {

// Windows 10's dialog colours, for what a description leaves to the system.
const Fl_Color kFace = fl_rgb_color(240, 240, 240);        // COLOR_3DFACE
const Fl_Color kWindowText = fl_rgb_color(0, 0, 0);        // COLOR_WINDOWTEXT
const Fl_Color kButtonFace = fl_rgb_color(225, 225, 225);
const Fl_Color kButtonBorder = fl_rgb_color(173, 173, 173);
const Fl_Color kButtonHot = fl_rgb_color(229, 241, 251);
const Fl_Color kButtonPressed = fl_rgb_color(204, 228, 247);
const Fl_Color kAccent = fl_rgb_color(0, 120, 215);
const Fl_Color kFrameLine = fl_rgb_color(220, 220, 220);
const Fl_Color kWhite = fl_rgb_color(255, 255, 255);

constexpr int kDotsPerInch = 96;   // Windows at 100 % scaling
constexpr const char* kMessageFontFace = "Segoe UI";
constexpr int kMessageFontPoints = 9;

// A Windows colour value (0x00BBGGRR) as FLTK's.
Fl_Color colour(uint32_t value) {
  return fl_rgb_color(static_cast<uchar>(value & 0xFF), static_cast<uchar>((value >> 8) & 0xFF),
                      static_cast<uchar>((value >> 16) & 0xFF));
}

// FLTK draws "@" at the start of a label as a symbol: doubled, it is the
// character itself. Line breaks become FLTK's "\n". With literalAmpersands,
// "&" is doubled too, for texts that Windows shows without mnemonics
// (message boxes and list entries).
std::string fltkText(const std::string& text, bool literalAmpersands) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    if (c == '@' || (c == '&' && literalAmpersands)) out += c;
    out += c;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Fonts

struct FontChoice {
  Fl_Font face = FL_HELVETICA;
  int size = 12;
};

// The family that fontconfig gives for a face name: "Arial" is Liberation
// Sans, "Times New Roman" Liberation Serif where fonts-liberation is there.
std::string matchedFamily(const std::string& face) {
  std::string family = face.empty() ? std::string("sans-serif") : face;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return family;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* name = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
      family = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

Fl_Font faceIndex(const std::string& face) {
  static std::map<std::string, Fl_Font> known;
  static std::deque<std::string> names;  // FLTK keeps the pointers
  auto found = known.find(face);
  if (found != known.end()) return found->second;
  // A leading space: the plain style of the family, in FLTK's naming.
  names.push_back(" " + matchedFamily(face));
  const Fl_Font index = static_cast<Fl_Font>(FL_FREE_FONT + known.size());
  Fl::set_font(index, names.back().c_str());
  known[face] = index;
  return index;
}

FontChoice fontChoice(const Font& font) {
  FontChoice choice;
  choice.face = faceIndex(font.face);
  if (font.points <= 0 && font.cellHeight > 0) {
    // A cell height: the size whose ascent and descent add up to it.
    fl_font(choice.face, 100);
    const int cell = std::max(fl_height(), 1);
    choice.size = std::max(1, (font.cellHeight * 100 + cell / 2) / cell);
  } else {
    const int points = font.points > 0 ? font.points : 8;
    choice.size = std::max(1, (points * kDotsPerInch * 2 + 72) / 144);
  }
  return choice;
}

// The character a "&" in a text marks, upper-cased (ASCII letters), or 0.
unsigned mnemonicOf(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    size_t at = i + 1;
    char32_t c = nextCharacter(text, at);
    if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
    return static_cast<unsigned>(c);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Controls

class DialogWindow;

// A push button drawn as Windows 10 draws one: a flat face with a thin
// border, blue for the default button and the focused one.
class PushButton : public Fl_Button {
 public:
  PushButton(int x, int y, int w, int h, bool isDefault)
      : Fl_Button(x, y, w, h), isDefault_(isDefault) {}
  bool isDefault() const { return isDefault_; }

  int handle(int event) override {
    if (event == FL_ENTER || event == FL_LEAVE) {
      redraw();
      Fl_Button::handle(event);
      return 1;
    }
    if (event == FL_FOCUS || event == FL_UNFOCUS) redraw();
    return Fl_Button::handle(event);
  }

  void draw() override {
    const bool pressed = value() != 0;
    const bool hot = Fl::belowmouse() == this;
    const bool focused = Fl::focus() == this;
    fl_rectf(x(), y(), w(), h(), pressed ? kButtonPressed : hot ? kButtonHot : kButtonFace);
    fl_color(pressed || hot || focused || isDefault_ ? kAccent : kButtonBorder);
    fl_rect(x(), y(), w(), h());
    if (focused || isDefault_) fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    draw_label();
    if (focused && w() > 8 && h() > 8) {
      fl_color(kWindowText);
      fl_line_style(FL_DOT);
      fl_rect(x() + 3, y() + 3, w() - 6, h() - 6);
      fl_line_style(0);
    }
  }

 private:
  bool isDefault_;
};

// An option button: a round mark and its text, on the control's background.
// Checking is left to the dialog, which keeps one checked per group.
class OptionButton : public Fl_Button {
 public:
  OptionButton(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {}
  bool checked = false;

  int handle(int event) override {
    if (event == FL_FOCUS || event == FL_UNFOCUS) redraw();
    return Fl_Button::handle(event);
  }

  void draw() override {
    if (box() != FL_NO_BOX) fl_rectf(x(), y(), w(), h(), color());
    const int d = 13;
    const int cx = x();
    const int cy = y() + (h() - d) / 2;
    fl_color(kWhite);
    fl_pie(cx, cy, d, d, 0, 360);
    fl_color(value() ? kAccent : fl_rgb_color(51, 51, 51));
    fl_arc(cx, cy, d, d, 0, 360);
    if (checked) {
      fl_color(fl_rgb_color(51, 51, 51));
      fl_pie(cx + 3, cy + 3, d - 6, d - 6, 0, 360);
    }
    draw_label(x() + d + 4, y(), w() - d - 4, h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    if (Fl::focus() == this) {
      fl_font(labelfont(), labelsize());
      int tw = 0, th = 0;
      measure_label(tw, th);
      fl_color(labelcolor());
      fl_line_style(FL_DOT);
      fl_rect(x() + d + 2, y() + (h() - th) / 2 - 1, std::min(tw + 4, w() - d - 2), th + 2);
      fl_line_style(0);
    }
  }
};

// A group box: a thin frame with its caption in the top line; the inside is
// not painted.
class GroupFrame : public Fl_Widget {
 public:
  GroupFrame(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  Fl_Color textBackground = kFace;

  void draw() override {
    fl_font(labelfont(), labelsize());
    const int th = fl_height();
    const int top = y() + th / 2;
    fl_color(kFrameLine);
    fl_rect(x(), top, w(), std::max(h() - th / 2, 1));
    if (label() && *label()) {
      int tw = 0, lh = 0;
      measure_label(tw, lh);
      tw = std::min(tw, std::max(w() - 12, 0));
      fl_rectf(x() + 6, y(), tw + 4, th, textBackground);
      draw_label(x() + 8, y(), tw, th, FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    }
  }
};

// The icon of a message box style: information, exclamation, question, stop.
class MessageIcon : public Fl_Widget {
 public:
  MessageIcon(int x, int y, int kind) : Fl_Widget(x, y, 32, 32), kind_(kind) {}
  void draw() override {
    const int X = x(), Y = y();
    const char* mark = "i";
    Fl_Color markColour = kWhite;
    if (kind_ == 0x30) {
      fl_color(fl_rgb_color(252, 225, 0));
      fl_polygon(X + 16, Y + 1, X + 31, Y + 30, X + 1, Y + 30);
      fl_color(fl_rgb_color(120, 100, 0));
      fl_loop(X + 16, Y + 1, X + 31, Y + 30, X + 1, Y + 30);
      mark = "!";
      markColour = kWindowText;
    } else {
      fl_color(kind_ == 0x10 ? fl_rgb_color(232, 17, 35) : kAccent);
      fl_pie(X, Y, 32, 32, 0, 360);
      mark = kind_ == 0x10 ? "X" : kind_ == 0x20 ? "?" : "i";
    }
    fl_color(markColour);
    fl_font(FL_HELVETICA_BOLD, 20);
    fl_draw(mark, X, Y + (kind_ == 0x30 ? 5 : 0), 32, 32, FL_ALIGN_CENTER, nullptr, 0);
  }

 private:
  int kind_;
};

// ---------------------------------------------------------------------------
// The dialog window

class DialogWindow : public Fl_Double_Window {
 public:
  DialogWindow(const DialogDescription& description, const DialogHandler& handler,
               bool escapeCloses)
      : Fl_Double_Window(description.clientWidth, description.clientHeight),
        description_(description),
        handler_(handler),
        escapeCloses_(escapeCloses) {
    title_ = description.title;  // the title bar shows it as it is
    label(title_.c_str());
    const FontChoice windowFont = fontChoice(description.font);
    color(description.background ? colour(*description.background) : kFace);
    const Fl_Color text = description.textColor ? colour(*description.textColor) : kWindowText;
    begin();
    for (size_t i = 0; i < description.controls.size(); ++i)
      widgets_.push_back(makeControl(i, windowFont, text));
    end();
    callback(closed, this);
    size_range(w(), h(), w(), h());  // a dialog frame: not resizable
  }

  bool ended = false;
  int result = 0;

  // Hands an event to the dialog's logic; a result ends the dialog.
  void deliver(const DialogEvent& event) {
    if (ended) return;
    std::optional<int> answer = handler_(event);
    if (!answer) return;
    ended = true;
    result = *answer;
    hide();
  }

  void click(int id) { deliver(DialogEvent{DialogEvent::Kind::Click, id, {}}); }
  void close() { deliver(DialogEvent{DialogEvent::Kind::Close, 0, {}}); }

  // The control that takes the focus first: the first tab stop.
  Fl_Widget* firstTabStop() {
    for (size_t i = 0; i < widgets_.size(); ++i)
      if (description_.controls[i].tabStop && widgets_[i]) return widgets_[i];
    return nullptr;
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      const int key = Fl::event_key();
      if (key == FL_F + 4 && Fl::event_state(FL_ALT)) {
        close();
        return 1;
      }
      if (key == FL_Escape) {
        if (escapeCloses_) close();
        else if (clickable(2)) click(2);
        return 1;
      }
      if (key == FL_Enter || key == FL_KP_Enter) {
        enter();
        return 1;
      }
      if (mnemonic()) return 1;
    }
    return Fl_Double_Window::handle(event);
  }

 private:
  static void closed(Fl_Widget*, void* data) {
    auto* window = static_cast<DialogWindow*>(data);
    // Escape reaches the window's callback when no control took it.
    if ((Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD) &&
        Fl::event_key() == FL_Escape) {
      if (window->escapeCloses_) window->close();
      else if (window->clickable(2)) window->click(2);
      return;
    }
    window->close();
  }

  static void pushed(Fl_Widget* widget, void* data) {
    auto* window = static_cast<DialogWindow*>(widget->window());
    window->click(static_cast<int>(reinterpret_cast<intptr_t>(data)));
  }

  static void optionPushed(Fl_Widget* widget, void* data) {
    auto* window = static_cast<DialogWindow*>(widget->window());
    window->check(static_cast<size_t>(reinterpret_cast<intptr_t>(data)));
  }

  static void chosen(Fl_Widget* widget, void* data) {
    auto* window = static_cast<DialogWindow*>(widget->window());
    window->select(static_cast<size_t>(reinterpret_cast<intptr_t>(data)),
                   static_cast<Fl_Choice*>(widget));
  }

  const DialogControl* controlById(int id) const {
    for (const DialogControl& control : description_.controls)
      if (control.id && *control.id == id) return &control;
    return nullptr;
  }

  // Only an existing control that reports clicks counts.
  bool clickable(int id) const {
    const DialogControl* control = controlById(id);
    return control && control->kind != ControlKind::Label &&
           control->kind != ControlKind::DropDown;
  }

  void enter() {
    Fl_Widget* focus = Fl::focus();
    for (size_t i = 0; i < widgets_.size(); ++i) {
      const DialogControl& control = description_.controls[i];
      if (widgets_[i] == focus && control.id &&
          (control.kind == ControlKind::Button || control.kind == ControlKind::DefaultButton)) {
        click(*control.id);
        return;
      }
    }
    for (const DialogControl& control : description_.controls)
      if (control.kind == ControlKind::DefaultButton && control.id) {
        click(*control.id);
        return;
      }
    if (clickable(1)) click(1);
  }

  // A letter marked in a button's or option's text clicks it, with or
  // without Alt.
  bool mnemonic() {
    unsigned typed = 0;
    const int key = Fl::event_key();
    if (key >= 'a' && key <= 'z') typed = static_cast<unsigned>(key - 'a' + 'A');
    else if (key >= '0' && key <= '9') typed = static_cast<unsigned>(key);
    else if (Fl::event_length() > 0) {
      std::string text(Fl::event_text(), static_cast<size_t>(Fl::event_length()));
      size_t at = 0;
      char32_t c = nextCharacter(text, at);
      if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
      typed = static_cast<unsigned>(c);
    }
    if (!typed || Fl::event_state(FL_CTRL)) return false;
    for (size_t i = 0; i < widgets_.size(); ++i) {
      const DialogControl& control = description_.controls[i];
      if (!widgets_[i] || !control.id || mnemonicOf(control.text) != typed) continue;
      if (control.kind == ControlKind::Button || control.kind == ControlKind::DefaultButton) {
        widgets_[i]->take_focus();
        click(*control.id);
        return true;
      }
      if (control.kind == ControlKind::Radio) {
        widgets_[i]->take_focus();
        check(i);
        return true;
      }
    }
    return false;
  }

  // An option button is checked, the others of its group are cleared, and
  // the click is reported.
  void check(size_t index) {
    const auto& controls = description_.controls;
    size_t first = index;
    while (first > 0 && !controls[first].groupStart) --first;
    size_t last = index + 1;
    while (last < controls.size() && !controls[last].groupStart) ++last;
    for (size_t i = first; i < last; ++i) {
      if (controls[i].kind != ControlKind::Radio || !widgets_[i]) continue;
      auto* option = static_cast<OptionButton*>(widgets_[i]);
      option->checked = i == index;
      option->redraw();
    }
    if (controls[index].id) click(*controls[index].id);
  }

  void select(size_t index, Fl_Choice* choice) {
    const DialogControl& control = description_.controls[index];
    const int item = choice->value();
    if (item < 0 || static_cast<size_t>(item) >= control.items.size() || !control.id) return;
    deliver(DialogEvent{DialogEvent::Kind::Select, *control.id, control.items[item]});
  }

  Fl_Widget* makeControl(size_t index, const FontChoice& windowFont, Fl_Color windowText) {
    const DialogControl& control = description_.controls[index];
    const Rect& r = control.rect;
    const FontChoice font = control.font ? fontChoice(*control.font) : windowFont;
    const Fl_Color text = control.textColor ? colour(*control.textColor) : windowText;
    const Fl_Color background = control.background ? colour(*control.background) : color();
    const int w = std::max(r.width, 0);
    const int h = std::max(r.height, 0);
    labels_.push_back(fltkText(control.text, false));
    const char* label = labels_.back().c_str();
    const void* data = reinterpret_cast<void*>(
        static_cast<intptr_t>(control.id ? *control.id : -1));
    Fl_Widget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::Label: {
        auto* box = new Fl_Box(r.x, r.y, w, h);
        box->box(FL_FLAT_BOX);
        box->color(background);
        box->labelcolor(text);
        box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP |
                   FL_ALIGN_CLIP);
        widget = box;
        break;
      }
      case ControlKind::Button:
      case ControlKind::DefaultButton: {
        auto* button = new PushButton(r.x, r.y, w, h, control.kind == ControlKind::DefaultButton);
        button->labelcolor(kWindowText);
        button->callback(pushed, const_cast<void*>(data));
        widget = button;
        break;
      }
      case ControlKind::GroupBox: {
        auto* frame = new GroupFrame(r.x, r.y, w, h);
        frame->labelcolor(text);
        frame->textBackground = background;
        widget = frame;
        break;
      }
      case ControlKind::Radio: {
        auto* option = new OptionButton(r.x, r.y, w, h);
        option->box(FL_FLAT_BOX);
        option->color(background);
        option->labelcolor(text);
        option->checked = control.checked;
        option->callback(optionPushed, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        widget = option;
        break;
      }
      case ControlKind::DropDown: {
        // The description's height includes the opened list; the closed
        // field is one line high.
        fl_font(font.face, font.size);
        const int field = std::min(h, fl_height() + 8);
        auto* choice = new Fl_Choice(r.x, r.y, w, field);
        auto& items = menus_.emplace_back();
        for (const std::string& item : control.items) {
          itemTexts_.push_back(fltkText(item, true));
          Fl_Menu_Item entry{};
          entry.text = itemTexts_.back().c_str();
          entry.labelfont_ = font.face;
          entry.labelsize_ = static_cast<Fl_Fontsize>(font.size);
          entry.labelcolor_ = kWindowText;
          items.push_back(entry);
        }
        items.push_back(Fl_Menu_Item{});
        choice->menu(items.data());
        choice->value(-1);
        choice->color(kWhite);
        choice->textfont(font.face);
        choice->textsize(font.size);
        choice->when(FL_WHEN_RELEASE_ALWAYS);
        choice->callback(chosen, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
        label = nullptr;
        widget = choice;
        break;
      }
    }
    widget->label(label);
    widget->labelfont(font.face);
    widget->labelsize(font.size);
    if (control.tabStop) widget->set_visible_focus();
    else widget->clear_visible_focus();
    return widget;
  }

  const DialogDescription& description_;
  const DialogHandler& handler_;
  bool escapeCloses_;
  std::string title_;
  std::vector<Fl_Widget*> widgets_;  // beside description_.controls
  std::deque<std::string> labels_;
  std::deque<std::string> itemTexts_;
  std::deque<std::vector<Fl_Menu_Item>> menus_;
};

// Shows the window, gives it the keyboard, and runs until the dialog ends or
// the window goes away otherwise (which the logic hears as a close).
int runWindow(DialogWindow& window, const DialogHandler& handler, const std::string& role,
              bool centred, int x, int y, const WorkArea& area,
              const std::string* text = nullptr) {
  if (centred) {
    x = std::max(area.left + (area.width() - window.w()) / 2, area.left);
    y = std::max(area.top + (area.height() - window.h()) / 2, area.top);
  }
  window.position(x, y);
  window.set_modal();
  window.xclass("Vantorel");
  window.show();
  // The window's role names the dialog ("language", "choose", "question",
  // "message"), for window manager rules and for tools that look for it.
  const Window xid = fl_xid(&window);
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "WM_WINDOW_ROLE", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(role.data()),
                  static_cast<int>(role.size()));
  // A message box's text, readable by tools that read the screen for a user
  // (X has no accessibility of its own for FLTK windows).
  if (text)
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_VANTOREL_TEXT", False),
                    XInternAtom(fl_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text->data()),
                    static_cast<int>(text->size()));
  if (Fl_Widget* first = window.firstTabStop()) first->take_focus();
  // The program's only window takes the keyboard once it is on the screen,
  // as a window brought to the foreground does.
  for (int attempt = 0; attempt < 200 && !window.ended && window.shown(); ++attempt) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(fl_display, xid, &attributes) &&
        attributes.map_state == IsViewable) {
      XRaiseWindow(fl_display, xid);
      XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
      XFlush(fl_display);
      break;
    }
    Fl::wait(0.01);
  }
  while (!window.ended && window.shown()) Fl::wait();
  if (!window.ended) {
    std::optional<int> result = handler(DialogEvent{DialogEvent::Kind::Close, 0, {}});
    window.result = result.value_or(0);
  }
  window.hide();
  Fl::flush();
  return window.result;
}

// The display that DISPLAY names. A server that is there but busy can refuse
// a connection for a moment (its queue of new clients full), so a named
// display is tried for up to two seconds before the run goes on without one.
Display* openDisplay() {
  Display* display = XOpenDisplay(nullptr);
  const char* name = std::getenv("DISPLAY");
  for (int attempt = 0; display == nullptr && name != nullptr && *name != '\0' && attempt < 20;
       ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    display = XOpenDisplay(nullptr);
  }
  return display;
}

}  // namespace

bool FltkScreen::ready() {
  if (state_ != 0) return state_ > 0;
  state_ = -1;
  Display* display = openDisplay();
  if (!display) return false;
  fl_open_display(display);
  Fl::background(240, 240, 240);
  Fl::foreground(0, 0, 0);
  Fl::visible_focus(1);
  state_ = 1;
  return true;
}

WorkArea FltkScreen::workArea() {
  if (!ready()) return WorkArea{0, 0, 1024, 768};
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h, 0);
  return WorkArea{x, y, x + w, y + h};
}

int FltkScreen::runDialog(const DialogDescription& dialog, const DialogHandler& handler) {
  if (!ready()) return answerUnseen(dialog, handler);
  DialogWindow window(dialog, handler, false);
  return runWindow(window, handler, dialog.name, dialog.centred, dialog.x, dialog.y, workArea());
}

int FltkScreen::messageBox(const std::string& text, const std::string& title, int style) {
  const bool yesNo = (style & 0xF) == kStyleYesNo;
  if (!ready()) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return yesNo ? kButtonNo : kButtonOk;
  }
  const int icon = style & 0xF0;

  // Laid out as Windows lays out a message box: the icon and the text on a
  // white area, the buttons at the right of a grey strip below.
  const Font font{kMessageFontFace, kMessageFontPoints, 0};
  const FontChoice choice = fontChoice(font);
  const WorkArea area = workArea();
  const std::string shown = fltkText(text, true);
  fl_font(choice.face, choice.size);
  int textWidth = 0, textHeight = 0;
  fl_measure(shown.c_str(), textWidth, textHeight, 0);
  const int widest = std::max(200, std::min(area.width() * 5 / 8, 480));
  if (textWidth > widest) {
    textWidth = widest;
    textHeight = 0;
    fl_measure(shown.c_str(), textWidth, textHeight, 0);
  }
  const int margin = 24;
  const int iconSize = icon ? 32 : 0;
  const int textLeft = margin + (icon ? iconSize + 15 : 0);
  const int upper = std::max(textHeight, iconSize) + 2 * margin;
  const int buttonWidth = 88, buttonHeight = 26, gap = 10, strip = 48;
  const int buttons = yesNo ? 2 : 1;
  const int width = std::max(textLeft + textWidth + margin,
                             buttons * buttonWidth + (buttons - 1) * gap + 2 * 12 + margin);

  DialogDescription box;
  box.name = "message";
  box.title = title.empty() ? std::string("Error") : title;
  box.clientWidth = width;
  box.clientHeight = upper + strip;
  box.font = font;
  DialogControl white = dialogControl(std::nullopt, ControlKind::Label, "", {0, 0, width, upper},
                                      false);
  white.background = 0xFFFFFF;
  box.controls.push_back(white);
  // The text is shown as it is, without mnemonics.
  DialogControl message =
      dialogControl(std::nullopt, ControlKind::Label, replaceAll(text, "&", "&&"),
                    {textLeft, margin + std::max(0, (iconSize - textHeight) / 2), textWidth,
                     textHeight},
                    false);
  message.background = 0xFFFFFF;
  box.controls.push_back(message);
  const int buttonTop = upper + (strip - buttonHeight) / 2;
  int right = width - 12;
  std::vector<std::pair<int, std::string>> answers;
  if (yesNo) answers = {{kButtonYes, "&Yes"}, {kButtonNo, "&No"}};
  else answers = {{kButtonOk, "OK"}};
  int left = right - buttons * buttonWidth - (buttons - 1) * gap;
  for (size_t i = 0; i < answers.size(); ++i) {
    box.controls.push_back(dialogControl(answers[i].first,
                                         i == 0 ? ControlKind::DefaultButton : ControlKind::Button,
                                         answers[i].second,
                                         {left, buttonTop, buttonWidth, buttonHeight}, true));
    left += buttonWidth + gap;
  }

  // OK closes with OK on Enter, Escape and the close command; Yes and No
  // take only their buttons and Enter, as Windows has no Cancel there.
  DialogHandler handler = [yesNo](const DialogEvent& event) -> std::optional<int> {
    if (event.kind == DialogEvent::Kind::Click) return event.id;
    if (event.kind == DialogEvent::Kind::Close && !yesNo) return kButtonOk;
    return std::nullopt;
  };
  DialogWindow window(box, handler, true);
  if (icon) {
    window.begin();
    new MessageIcon(margin, margin + std::max(0, (textHeight - iconSize) / 2), icon);
    window.end();
  }
  int answer = runWindow(window, handler, box.name, true, 0, 0, area, &text);
  if (answer == 0) answer = yesNo ? kButtonNo : kButtonOk;
  return answer;
}

extern "C" __attribute__((visibility("default"))) PosixScreen* vantorel_new_screen() {
  return new FltkScreen;
}

// The screen of the Linux program: message boxes and the dialogs of their
// descriptions drawn with FLTK on the X display, modal and centred in the work
// area or placed where the description says.
//
// Geometry is the description's, in pixels: the window's client area and
// every control's rectangle. Fonts are looked up through fontconfig, so
// "Arial" and "Times New Roman" become their metric-compatible Liberation
// fonts; a point size is taken at 96 dots per inch, a cell height gives the
// font whose ascent and descent add up to it. Colours are Windows colour
// values (red in the low byte); where none is given, the system's dialog
// colours are used.
//
// The keyboard works as in a Windows dialog: Tab and Shift+Tab move between
// the controls that take the focus; Space presses the focused button; Enter
// presses the focused push button, else the default button, else control 1;
// Escape clicks control 2 where the dialog has one; a letter marked with "&"
// in a button's text, with or without Alt, clicks that button; Alt+F4 and the
// window manager's close command close the dialog.
#ifndef VANTOREL_PLATFORM_PLATFORM_FLTK_H_
#define VANTOREL_PLATFORM_PLATFORM_FLTK_H_

#include "platform/platform-posix.h"

class FltkScreen : public PosixScreen {
 public:
  int messageBox(const std::string& text, const std::string& title, int style) override;
  int runDialog(const DialogDescription& dialog, const DialogHandler& handler) override;
  WorkArea workArea() override;
  // Whether there is a display to show anything on.
  bool available() { return ready(); }

 private:
  // Opens the X display once; false when there is none (no DISPLAY, or the
  // server cannot be reached).
  bool ready();
  int state_ = 0;  // 0 not tried, 1 open, -1 no display
};

#endif  // VANTOREL_PLATFORM_PLATFORM_FLTK_H_

// Fonts, colours, sizes and positions of the program's dialogs, read from the
// look file "VNTRL_Look.INI".
#ifndef VANTOREL_CONFIG_LOOK_SETTINGS_H_
#define VANTOREL_CONFIG_LOOK_SETTINGS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RunState;

constexpr const char* kLookFileName = "VNTRL_Look.INI";

// A free text label of the choose box.
struct PrintMessage {
  std::string text;
  int x = 0;
  int y = 0;
  uint32_t color = 0;
};

struct LookSettings {
  std::string messageBoxFontName = "Times New Roman";
  int messageBoxFontSize = 11;
  uint32_t chooseBoxBgColor = 0x99CCCC;  // red 204, green 204, blue 153
  uint32_t chooseBoxFontColor = 0;
  int chooseBoxPosX = 0;
  int chooseBoxPosY = 0;
  int chooseBoxWidth = 0;  // 0 while no width has been accepted
  std::string chooseBoxFontName = "Arial";
  int chooseBoxFontSize = 11;
  std::string chooseBoxButtonFontName = "Times New Roman";
  int chooseBoxButtonFontSize = 20;
  bool frameVisible[4] = {true, true, true, true};
  int chooseBoxLrMargin = 10;
  int chooseBoxButtonHeight = 35;
  int chooseBoxButtonInterval = 5;
  int chooseBoxButtonStartTop = 50;
  int messageX = 0;
  int messageY = 0;
  uint32_t messageFontColor = 0;
  // Derived.
  int buttonWidth = 330;
  std::vector<PrintMessage> printMessages;  // at most 10
};

// Applies the lines of a look file's text to the defaults, in file order.
LookSettings parseLookSettings(std::string_view fileText);

// Looks for the look file of the program folder, in every run: shows
// message 4 when it is missing (the defaults stay), else has it read when a
// dialog first needs it (RunState::lookDue). Never ends the run.
void findLookFile(RunState& run);
// The look settings of the run, read from the look file at the first call
// while it is due.
const LookSettings& lookSettings(RunState& run);
// Both at once: the look file's settings, or the defaults after message 4.
LookSettings loadLookSettings(RunState& run);

#endif  // VANTOREL_CONFIG_LOOK_SETTINGS_H_

#include "config/look_settings.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "config/configuration.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/text.h"

namespace {

constexpr size_t kMaxPrintMessages = 10;
constexpr uint32_t kMaxColour = 0xFFFFFF;
constexpr long long kNoLimit = std::numeric_limits<int32_t>::max();

// A decimal setting rounded to the nearest integer, halves to even. Nothing
// when it lies outside [low, high] (bounds included). Settings without a
// range of their own still have to fit the 32-bit field that holds them.
std::optional<int> readRoundedInteger(std::string_view value, long long low, long long high) {
  double number = readDecimal(value);
  if (!std::isfinite(number)) return std::nullopt;
  long long rounded = roundHalfEven(number);
  if (rounded < low || rounded > high) return std::nullopt;
  return static_cast<int>(rounded);
}

// Hexadecimal digits from the first character up to the first byte that is
// not one; no digit reads as 0. Nothing when the number exceeds FFFFFF.
std::optional<uint32_t> readColour(std::string_view value) {
  uint32_t colour = 0;
  for (char c : value) {
    const int digit = hexDigitValue(c);
    if (digit < 0) break;
    colour = colour * 16 + static_cast<uint32_t>(digit);
    if (colour > kMaxColour) return std::nullopt;  // stays too large whatever follows
  }
  return colour;
}

void setInteger(int& field, std::string_view value, long long low, long long high) {
  if (std::optional<int> number = readRoundedInteger(value, low, high)) field = *number;
}

void setColour(uint32_t& field, std::string_view value) {
  if (std::optional<uint32_t> colour = readColour(value)) field = *colour;
}

void applyLookKey(LookSettings& look, const std::string& key, const std::string& value) {
  constexpr long long kAny = -kNoLimit - 1;
  if (key == "MESSAGEBOX_DEFAULT_FONTNAME") {
    look.messageBoxFontName = value;
  } else if (key == "MESSAGEBOX_DEFAULT_FONTSIZE") {
    setInteger(look.messageBoxFontSize, value, 5, 20);
  } else if (key == "CHOOSEBOX_BG_COLOR") {
    setColour(look.chooseBoxBgColor, value);
  } else if (key == "CHOOSEBOX_FONTCOLOR") {
    setColour(look.chooseBoxFontColor, value);
  } else if (key == "CHOOSEBOX_POSX") {
    setInteger(look.chooseBoxPosX, value, kAny, kNoLimit);
  } else if (key == "CHOOSEBOX_POSY") {
    setInteger(look.chooseBoxPosY, value, kAny, kNoLimit);
  } else if (key == "CHOOSEBOX_WIDTH") {
    if (std::optional<int> width = readRoundedInteger(value, 100, kNoLimit)) {
      look.chooseBoxWidth = *width;
      look.buttonWidth = look.chooseBoxWidth - 2 * look.chooseBoxLrMargin;
    }
  } else if (key == "CHOOSEBOX_FONTNAME") {
    look.chooseBoxFontName = value;
  } else if (key == "CHOOSEBOX_FONTSIZE") {
    setInteger(look.chooseBoxFontSize, value, 5, 20);
  } else if (key == "CHOOSEBOX_BUTTON_FONTNAME") {
    look.chooseBoxButtonFontName = value;
  } else if (key == "CHOOSEBOX_BUTTON_FONTSIZE") {
    setInteger(look.chooseBoxButtonFontSize, value, 15, 50);
  } else if (key.size() == 24 && key.compare(0, 15, "CHOOSEBOX_FRAME") == 0 &&
             key.compare(16, 8, "_VISIBLE") == 0 && key[15] >= '1' && key[15] <= '4') {
    // Only the exact text "0" hides a frame; nothing shows it again.
    if (value == "0") look.frameVisible[key[15] - '1'] = false;
  } else if (key == "CHOOSEBOX_LR_MARGIN") {
    if (std::optional<int> margin = readRoundedInteger(value, 1, 20)) {
      look.chooseBoxLrMargin = *margin;
      if (look.chooseBoxWidth > 0)
        look.buttonWidth = look.chooseBoxWidth - 2 * look.chooseBoxLrMargin;
    }
  } else if (key == "CHOOSEBOX_BUTTON_HEIGHT") {
    setInteger(look.chooseBoxButtonHeight, value, 15, 100);
  } else if (key == "CHOOSEBOX_BUTTON_INTERVAL") {
    setInteger(look.chooseBoxButtonInterval, value, 1, 20);
  } else if (key == "CHOOSEBOX_BUTTON_STARTTOP") {
    setInteger(look.chooseBoxButtonStartTop, value, 1, 100);
  } else if (key == "MESSAGE_X") {
    setInteger(look.messageX, value, kAny, kNoLimit);
  } else if (key == "MESSAGE_Y") {
    setInteger(look.messageY, value, kAny, kNoLimit);
  } else if (key == "MESSAGE_FONTCOLOR") {
    setColour(look.messageFontColor, value);
  } else if (key == "PRINT_MESSAGE") {
    // The box has room for ten labels; later ones are dropped.
    if (look.printMessages.size() < kMaxPrintMessages)
      look.printMessages.push_back({value, look.messageX, look.messageY, look.messageFontColor});
  }
}

}  // namespace

LookSettings parseLookSettings(std::string_view fileText) {
  LookSettings look;
  for (const std::string& fileLine : splitLines(fileText)) {
    // Unlike the main configuration file, tabs stay in the line.
    std::string line = trimSpaces(fileLine);
    if (isCommentLine(line)) continue;
    std::optional<KeyLine> keyLine = splitKeyLine(line);
    if (!keyLine) continue;
    applyLookKey(look, keyLine->key, keyLine->value);
  }
  return look;
}

void findLookFile(RunState& run) {
  run.look = LookSettings();
  run.lookDue = run.platform.fileExists(run.folders.program + kLookFileName);
  // A plain box: no icon and no title of the program's own.
  if (!run.lookDue) showMessage(run, messageText(messageTable(run), 4), kStyleOk, "");
}

const LookSettings& lookSettings(RunState& run) {
  if (run.lookDue) {
    run.lookDue = false;
    // A look file that cannot be opened reads as empty: every default stays.
    run.look = parseLookSettings(
        run.platform.readTextFile(run.folders.program + kLookFileName).value_or(std::string()));
  }
  return run.look;
}

LookSettings loadLookSettings(RunState& run) {
  findLookFile(run);
  return lookSettings(run);
}

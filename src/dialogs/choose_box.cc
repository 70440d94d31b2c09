#include "dialogs/choose_box.h"

#include <algorithm>
#include <limits>

#include "config/configuration.h"
#include "config/configuration_error.h"
#include "config/look_settings.h"
#include "messages/message_table.h"
#include "platform/platform.h"
#include "run/run_state.h"
#include "text/text.h"

namespace {

// The option frames in the order they are built: group box identifier, the
// message numbers of its caption and of its options.
struct FrameLayout {
  int groupId;
  int captionMessage;
  std::vector<int> optionMessages;
};

const FrameLayout kFrames[4] = {
    {200, 27, {24, 25}},      // writing mode
    {210, 36, {37, 38}},      // filter
    {214, 40, {41, 42}},      // order
    {204, 30, {31, 32, 33}},  // window state
};

constexpr int kFrameStep = 49;           // distance between two visible frames
constexpr int kFrameHeight = 45;
constexpr int kFrameGap = 13;            // from the button row's bottom to the first frame
constexpr int kOptionTop = 19;           // option buttons below the frame's top
constexpr int kOptionHeight = 24;
constexpr int kOptionGap = 5;            // an option is this much narrower than its column
constexpr int kWorkAreaHeightAllowance = 35;
constexpr long long kMaxCoordinate = std::numeric_limits<int>::max();

// Floor division, also for negative numerators.
long long divideDown(long long numerator, long long denominator) {
  long long q = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --q;
  return q;
}

int frameAllowance(int visibleFrames) {
  return visibleFrames == 0 ? 9 : kFrameStep * visibleFrames + 19;
}

}  // namespace

std::vector<std::string> collectChooseBoxPlayers(const std::vector<std::string>& lines) {
  std::vector<std::string> players;
  std::optional<std::string> current;  // none: before any player section, or in the rules
  for (const std::string& line : lines) {
    if (players.size() >= static_cast<size_t>(kMaxChooseBoxPlayers)) break;
    if (isCommentLine(line)) continue;
    if (isSectionHeader(line)) {
      std::string name = sectionName(line);
      if (name.empty()) continue;  // a blank header leaves the section before it open
      if (upperCase(name, asciiCodePage()) == kRulesSectionName)
        current.reset();
      else
        current = name;
      continue;
    }
    std::optional<KeyLine> keyLine = splitKeyLine(line);
    if (keyLine && current && keyLine->key == "BUTTON_DISPLAY" && keyLine->value == "1")
      players.push_back(*current);
  }
  return players;
}

DialogDescription describeChooseBox(const std::vector<std::string>& players,
                                    const LookSettings& look, const MessageTable& messages,
                                    const WorkArea& workArea) {
  const int n = static_cast<int>(players.size());
  const int margin = look.chooseBoxLrMargin;
  const int interval = look.chooseBoxButtonInterval;
  const int top = look.chooseBoxButtonStartTop;
  int buttonWidth = look.buttonWidth;
  int buttonHeight = look.chooseBoxButtonHeight;

  int visibleFrames = 0;
  for (bool visible : look.frameVisible) visibleFrames += visible ? 1 : 0;
  const int allowance = frameAllowance(visibleFrames);

  // Height: reduce the buttons when the box would not fit the work area. On a
  // work area too small for even that, the buttons keep a height of 1 pixel
  // rather than a zero or negative one.
  // The sums are made in 64 bits: look settings and work areas may hold any
  // 32-bit value.
  const long long availableHeight =
      static_cast<long long>(workArea.height()) - kWorkAreaHeightAllowance;
  auto clientHeight = [&](long long bh) {
    return (n + 1) * bh + top + static_cast<long long>(n) * interval + allowance;
  };
  if (availableHeight <= clientHeight(buttonHeight)) {
    long long reduced = divideDown(
        availableHeight - top - allowance - static_cast<long long>(n) * interval, n + 1);
    buttonHeight = WorkArea::clampedInt(std::max(reduced, 1LL));
  }
  const int height = WorkArea::clampedInt(clientHeight(buttonHeight));

  // Width: at most half the work area. The buttons keep at least 1 pixel.
  const long long halfWidth = divideDown(workArea.width(), 2);
  if (2LL * margin + buttonWidth >= halfWidth)
    buttonWidth = WorkArea::clampedInt(std::max(halfWidth - 2LL * margin, 1LL));
  const int width = WorkArea::clampedInt(2LL * margin + buttonWidth);

  const uint32_t background = look.chooseBoxBgColor;
  const uint32_t textColor = look.chooseBoxFontColor;
  const Font buttonFont{look.chooseBoxButtonFontName, 0, look.chooseBoxButtonFontSize};

  DialogDescription box;
  box.name = "choose";
  box.title = kProgramTitle;
  box.clientWidth = width;
  box.clientHeight = height;
  box.centred = look.chooseBoxPosX == 0 && look.chooseBoxPosY == 0;
  box.x = look.chooseBoxPosX;
  box.y = look.chooseBoxPosY;
  box.font = Font{look.chooseBoxFontName.substr(0, kFontFaceLength), look.chooseBoxFontSize, 0};
  box.background = background;
  box.textColor = textColor;
  box.resultNames = {{kChooseBoxCancel, "cancel"}, {kChooseBoxEdit, "edit"}};

  // Sizes that come out negative on a degenerate layout are shown as 0.
  auto size = [](int value) { return std::max(value, 0); };

  // Free text labels.
  int labelNumber = 0;
  for (const PrintMessage& message : look.printMessages) {
    DialogControl label;
    label.id = kChooseFirstLabelId + labelNumber++;
    label.kind = ControlKind::Label;
    label.text = message.text;
    // MESSAGE_X takes any 32-bit value, so W - x is worked out in 64 bits and
    // kept within the field.
    const long long labelWidth = static_cast<long long>(width) - message.x;
    label.rect = {message.x, message.y,
                  size(static_cast<int>(std::min<long long>(labelWidth, kMaxCoordinate))),
                  2 * (look.chooseBoxFontSize + 1)};
    label.textColor = message.color;
    label.background = background;
    box.controls.push_back(label);
  }

  // Player buttons; the first is the default button.
  for (int i = 0; i < n; ++i) {
    DialogControl button;
    button.id = kChooseFirstPlayerId + i;
    button.kind = i == 0 ? ControlKind::DefaultButton : ControlKind::Button;
    button.text = "&" + players[static_cast<size_t>(i)];
    button.rect = {margin, top + i * (buttonHeight + interval), buttonWidth, buttonHeight};
    button.font = buttonFont;
    button.tabStop = true;
    box.controls.push_back(button);
  }

  // The button row: Edit on the left, Cancel on the right; Cancel is created
  // first.
  const int rowTop = top + n * (buttonHeight + interval);
  const int rowButtonWidth = size(divideHalfEven(buttonWidth - interval, 2));
  DialogControl cancel;
  cancel.id = kChooseCancelId;
  cancel.kind = ControlKind::Button;
  cancel.text = "&Cancel";
  cancel.rect = {margin + divideHalfEven(buttonWidth + interval, 2), rowTop, rowButtonWidth,
                 buttonHeight};
  cancel.font = buttonFont;
  cancel.tabStop = true;
  box.controls.push_back(cancel);
  DialogControl edit = cancel;
  edit.id = kChooseEditId;
  edit.text = "&Edit";
  edit.rect.x = margin;
  box.controls.push_back(edit);

  // The option frames that are shown, one below the other.
  int frameTop = rowTop + buttonHeight + kFrameGap;
  for (int f = 0; f < 4; ++f) {
    if (!look.frameVisible[f]) continue;
    const FrameLayout& frame = kFrames[f];
    DialogControl group;
    group.id = frame.groupId;
    group.kind = ControlKind::GroupBox;
    group.text = messageText(messages, frame.captionMessage);
    group.rect = {margin, frameTop, buttonWidth, kFrameHeight};
    group.textColor = textColor;
    group.background = background;
    box.controls.push_back(group);

    const int columns = static_cast<int>(frame.optionMessages.size());
    const int column = divideHalfEven(buttonWidth - 2 * margin, columns);
    for (int j = 0; j < columns; ++j) {
      DialogControl option;
      option.id = frame.groupId + 1 + j;
      option.kind = ControlKind::Radio;
      option.text = messageText(messages, frame.optionMessages[static_cast<size_t>(j)]);
      option.rect = {2 * margin + j * column, frameTop + kOptionTop, size(column - kOptionGap),
                     kOptionHeight};
      option.textColor = textColor;
      option.background = background;
      option.checked = j == 0;
      option.groupStart = j == 0;
      option.tabStop = true;
      box.controls.push_back(option);
    }
    frameTop += kFrameStep;
  }
  return box;
}

std::optional<int> handleChooseBoxEvent(const DialogEvent& event, int playerCount,
                                        OptionChoices& options) {
  if (event.kind == DialogEvent::Kind::Close) return kChooseBoxCancel;
  if (event.kind != DialogEvent::Kind::Click) return std::nullopt;
  const int id = event.id;
  if (id >= kChooseFirstPlayerId && id < kChooseFirstPlayerId + playerCount)
    return id - kChooseFirstPlayerId + 1;
  switch (id) {
    case kChooseCancelId: return kChooseBoxCancel;
    case kChooseEditId: return kChooseBoxEdit;
    case 201: options.writingMode = WritingModeChoice::New; break;
    case 202: options.writingMode = WritingModeChoice::Add; break;
    case 211: options.filter = FilterChoice::PlayerFilter; break;
    case 212: options.filter = FilterChoice::AllFiles; break;
    case 215: options.shuffle = OrderChoice::AsSelected; break;
    case 216: options.shuffle = OrderChoice::Shuffled; break;
    case 205: options.window = WindowChoice::AsSet; break;
    case 206: options.window = WindowChoice::Minimized; break;
    case 207: options.window = WindowChoice::Normal; break;
    default: break;
  }
  return std::nullopt;
}

bool runChooseBox(RunState& run) {
  std::vector<std::string> players = collectChooseBoxPlayers(run.configurationLines);
  if (players.empty()) {
    reportConfigurationError(run, messageText(messageTable(run), 3), kProgramTitle);
    return false;
  }
  DialogDescription box =
      describeChooseBox(players, lookSettings(run), messageTable(run), run.platform.workArea());
  run.options.writingMode = WritingModeChoice::New;
  box.options = &run.options;  // for layers that record the choices
  const int playerCount = static_cast<int>(players.size());
  int result = run.platform.runDialog(box, [&](const DialogEvent& event) {
    return handleChooseBoxEvent(event, playerCount, run.options);
  });
  if (result == kChooseBoxEdit) {
    openConfigurationInEditor(run);
    return false;
  }
  if (result < 1 || result > playerCount) return false;  // Cancel or closed
  run.runMode = upperCase(players[static_cast<size_t>(result - 1)], run.codePage);
  return true;
}

void applyOptionChoices(RunState& run) {
  const OptionChoices& options = run.options;
  PlayerProfile& profile = run.profile;
  if (options.writingMode == WritingModeChoice::New) profile.writingMode = WritingMode::New;
  if (options.writingMode == WritingModeChoice::Add) profile.writingMode = WritingMode::Add;
  if (options.window == WindowChoice::Minimized) profile.windowState = WindowState::Minimize;
  if (options.window == WindowChoice::Normal) profile.windowState = WindowState::Normal;
  if (options.filter == FilterChoice::AllFiles) profile.filter.clear();
}

#include "dialogs/writing_mode_question.h"

#include "config/look_settings.h"
#include "messages/message_table.h"
#include "run/run_state.h"

namespace {

constexpr const char* kPlaylistBaseName = "VNTRLlaylist.";
constexpr int kNewButton = 101;
constexpr int kAddButton = 102;
constexpr int kStopButton = 103;

DialogControl questionButton(int id, ControlKind kind, std::string text, int x) {
  return dialogControl(id, kind, std::move(text), {x, 45, 110, 35}, true);
}

}  // namespace

std::string playlistPath(const RunState& run) {
  return run.folders.program + kPlaylistBaseName + run.profile.playlistExtension;
}

DialogDescription writingModeQuestion(const LookSettings& look, const MessageTable& messages) {
  DialogDescription dialog;
  dialog.name = "question";
  dialog.title = kProgramTitle;
  dialog.clientWidth = 372;
  dialog.clientHeight = 90;
  dialog.centred = true;
  dialog.font.face = look.messageBoxFontName.substr(0, kFontFaceLength);
  dialog.font.points = look.messageBoxFontSize;

  // The label starts the dialog's one group and takes no focus; Tab moves
  // between the three buttons, and the first of them is the default.
  DialogControl label;
  label.kind = ControlKind::Label;
  label.text = messageText(messages, 23);
  label.rect = {15, 13, 320, 20};
  label.groupStart = true;
  dialog.controls.push_back(label);
  dialog.controls.push_back(
      questionButton(kNewButton, ControlKind::DefaultButton, messageText(messages, 24), 10));
  dialog.controls.push_back(
      questionButton(kAddButton, ControlKind::Button, messageText(messages, 25), 130));
  dialog.controls.push_back(
      questionButton(kStopButton, ControlKind::Button, messageText(messages, 26), 250));
  return dialog;
}

std::optional<int> answerWritingModeQuestion(const DialogEvent& event) {
  if (event.kind == DialogEvent::Kind::Close) return kQuestionStop;
  if (event.kind != DialogEvent::Kind::Click) return std::nullopt;
  switch (event.id) {
    case kNewButton: return kQuestionNew;
    case kAddButton: return kQuestionAdd;
    case kStopButton: return kQuestionStop;
    default: return std::nullopt;
  }
}

bool settleWritingMode(RunState& run) {
  Platform& platform = run.platform;
  PlayerProfile& profile = run.profile;
  const std::string path = playlistPath(run);
  if (platform.fileExists(path)) {
    // Made writable before anything else, also when the user then stops; a
    // failure shows when the playlist is written, and is not reported.
    platform.clearAttributes(path);
  } else {
    profile.writingMode = WritingMode::New;  // nothing to add to or to ask about
  }
  if (profile.writingMode != WritingMode::Ask) return true;

  int answer = platform.runDialog(writingModeQuestion(lookSettings(run), messageTable(run)),
                                  answerWritingModeQuestion);
  if (answer == kQuestionNew) {
    profile.writingMode = WritingMode::New;
  } else if (answer == kQuestionAdd) {
    profile.writingMode = WritingMode::Add;
  } else {
    return false;
  }
  return true;
}

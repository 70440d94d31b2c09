// The existing playlist file: made writable, and the question whether to
// write a new playlist or add to it.
#ifndef VANTOREL_DIALOGS_WRITING_MODE_QUESTION_H_
#define VANTOREL_DIALOGS_WRITING_MODE_QUESTION_H_

#include <optional>
#include <string>

#include "platform/platform.h"

struct LookSettings;
struct MessageTable;
struct RunState;

// Answers of the question.
enum : int { kQuestionStop = 0, kQuestionNew = 1, kQuestionAdd = 2 };

// Program folder + "VNTRLlaylist." + the profile's playlist extension.
std::string playlistPath(const RunState& run);

// The question's window: title, size, font of the look file, the label and
// the three buttons.
DialogDescription writingModeQuestion(const LookSettings& look, const MessageTable& messages);
// The question's handler: the three buttons and the close command end it.
std::optional<int> answerWritingModeQuestion(const DialogEvent& event);

// Clears the attributes of an existing playlist and asks the question when
// the writing mode is Ask. Leaves the writing mode at New or Add. False when
// the user stopped.
[[nodiscard]] bool settleWritingMode(RunState& run);

#endif  // VANTOREL_DIALOGS_WRITING_MODE_QUESTION_H_

// The existing playlist file: made writable, and the question whether to
// write a new playlist or add to it.
#ifndef VANTOREL_DIALOGS_WRITING_MODE_QUESTION_H_
#define VANTOREL_DIALOGS_WRITING_MODE_QUESTION_H_

#include <string>

struct RunState;

// Program folder + "VNTRLlaylist." + the profile's playlist extension.
std::string playlistPath(const RunState& run);

// Clears the attributes of an existing playlist and asks the question when
// the writing mode is 2. Leaves the writing mode at 0 or 1. False when the
// user stopped.
[[nodiscard]] bool settleWritingMode(RunState& run);

#endif  // VANTOREL_DIALOGS_WRITING_MODE_QUESTION_H_

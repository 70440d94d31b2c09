// Telling the user, once, what went wrong on the way without ending the run:
// failures that change what the player gets.
#ifndef VANTOREL_RUN_SHORTFALLS_H_
#define VANTOREL_RUN_SHORTFALLS_H_

#include <string>

struct MessageTable;
struct RunShortfalls;
struct RunState;

// The text of the one message about the shortfalls, empty when there are
// none. When nothing was written (the old playlist could not be read, or
// the write failed) that alone is told; otherwise the folders that could
// not be listed completely, the names that no line can hold and the
// entries named untruly, in this order, each its own paragraph.
std::string shortfallText(const MessageTable& messages, const RunShortfalls& shortfalls,
                          const std::string& runMode, const std::string& playlistPath);

// Shows that text in a message box with the exclamation icon when there is
// a shortfall. The run goes on: the player starts afterwards.
void tellShortfalls(RunState& run, const std::string& playlistPath);

#endif  // VANTOREL_RUN_SHORTFALLS_H_

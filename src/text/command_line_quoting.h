// Texts put into a command line that the started program splits by the rules
// of the Windows C runtime: every command line the program starts is split
// that way, by the started program on Windows and by the Linux layer itself.
// Under those rules 2n backslashes before a quote give n backslashes and the
// quote opens or closes a quoted part, 2n+1 give n backslashes and a literal
// quote, and other backslashes stand for themselves.
#ifndef VANTOREL_TEXT_COMMAND_LINE_QUOTING_H_
#define VANTOREL_TEXT_COMMAND_LINE_QUOTING_H_

#include <string>
#include <string_view>
#include <vector>

// The arguments of a whole command line, split by those rules: the
// program's name ends at the next space or, when it starts with a quote, at
// the next quote; in the other arguments 2n backslashes before a quote give
// n backslashes and toggle quoting, 2n+1 give n backslashes and a literal
// quote, "" inside quotes gives a quote, and other backslashes stand for
// themselves.
std::vector<std::string> splitWindowsCommandLine(const std::string& line);

// The text so that the split gives it back inside or outside a quoted part:
// each quote becomes \" with the backslashes right before it doubled, and
// where a quote follows the text (quoteFollows) its trailing backslashes are
// doubled too. Text without quotes or trailing backslashes stays as it is.
std::string commandLineEscaped(std::string_view text, bool quoteFollows);

// The text as one quoted argument: "...", escaped.
std::string commandLineQuoted(std::string_view text);

// Replaces every occurrence of placeholder in line by value, escaped for the
// place where it stands (a quote right after it or not).
std::string replaceInCommandLine(std::string_view line, std::string_view placeholder,
                                 std::string_view value);

#endif  // VANTOREL_TEXT_COMMAND_LINE_QUOTING_H_

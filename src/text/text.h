// Text helpers shared by every stage: trimming, placeholder replacement, the line rule of its text files and
// the reading of numbers in settings.
#ifndef VANTOREL_TEXT_TEXT_H_
#define VANTOREL_TEXT_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

// Removes spaces (byte 20 only, never tabs) from both ends.
std::string trimSpaces(std::string_view text);
std::string trimLeadingSpaces(std::string_view text);

// Replaces every occurrence of `from` by `to`, left to right, continuing the
// search behind each inserted value. Byte-exact and case-sensitive.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Splits text into lines: a line ends at CR or CR LF, a LF alone stays in the
// line, a byte 1A ends the text, and the last line needs no line end.
std::vector<std::string> splitLines(std::string_view text);

// Whether text holds a CR or a LF byte anywhere.
bool holdsLineBreak(std::string_view text);

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other byte.
int hexDigitValue(char c);

// Reads a decimal number from the start of text: blanks (spaces and tabs)
// skipped, an optional sign, digits and an optional fraction, up to the first
// byte that cannot continue it. No number reads as 0.
double readDecimal(std::string_view text);
// Nearest integer, halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
long long roundHalfEven(double value);
// Integer division rounded to the nearest integer, halves to even.
int divideHalfEven(int numerator, int denominator);

std::string decimal(long long value);

#endif  // VANTOREL_TEXT_TEXT_H_

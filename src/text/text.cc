#include "text/text.h"

#include <charconv>
#include <cmath>
#include <cstring>

std::string trimSpaces(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::string();
  size_t end = text.find_last_not_of(' ');
  return std::string(text.substr(begin, end - begin + 1));
}

std::string trimLeadingSpaces(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  if (begin == std::string_view::npos) return std::string();
  return std::string(text.substr(begin));
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

bool holdsLineBreak(std::string_view text) {
  // Two searches for one byte each, which the C library does many bytes at
  // a time.
  return !text.empty() && (std::memchr(text.data(), '\n', text.size()) != nullptr ||
                           std::memchr(text.data(), '\r', text.size()) != nullptr);
}

std::vector<std::string> splitLines(std::string_view text) {
  size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t cr = text.find('\r', pos);
    if (cr == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, cr - pos));
    pos = cr + 1;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  return lines;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

double readDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  auto isDigit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  const size_t begin = i;
  while (isDigit(i)) ++i;
  const size_t integerEnd = i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (isDigit(i)) ++i;
  }
  size_t end = i;
  if (end > integerEnd && text[end - 1] == '.') --end;  // "7." reads as 7, "." as 0
  if (end == begin) return 0;
  // The digits are converted in one go so that the result is the double
  // nearest to the written number; summing digit by digit drifts.
  double value = 0;
  std::errc ec = std::from_chars(text.data() + begin, text.data() + end, value,
                                 std::chars_format::fixed)
                      .ec;
  if (ec == std::errc::result_out_of_range) {
    // Too large for a double when a non-zero digit stands before the point,
    // too small otherwise.
    bool large = text.substr(begin, integerEnd - begin).find_first_not_of('0') !=
                 std::string_view::npos;
    value = large ? HUGE_VAL : 0.0;
  } else if (ec != std::errc()) {
    value = 0;
  }
  return negative ? -value : value;
}

long long roundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  double clamped = std::fmax(std::fmin(value, 9.2e18), -9.2e18);
  return static_cast<long long>(std::nearbyint(clamped));  // default mode: ties to even
}

int divideHalfEven(int numerator, int denominator) {
  long long q = numerator / denominator;
  long long r = numerator % denominator;
  // Bring the remainder to the sign of the denominator so q is the floor.
  if (r != 0 && ((r < 0) != (denominator < 0))) {
    q -= 1;
    r += denominator;
  }
  long long twice = 2 * (r < 0 ? -r : r);
  long long d = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
  if (twice > d || (twice == d && (q % 2 != 0))) q += 1;
  return static_cast<int>(q);
}

std::string decimal(long long value) { return std::to_string(value); }

// The searched text read as characters: where characters start and end in
// its UTF-8 bytes, which of them are word characters, and the UTF-8 length
// and first byte of a character. Every phase that looks at the text reads it
// through these.
#ifndef VANTOREL_REGEX_CHARACTERS_H_
#define VANTOREL_REGEX_CHARACTERS_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "regex/program.h"
#include "text/utf8.h"

namespace regex_internal {

inline unsigned char leadByte(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c < 0x800) return static_cast<unsigned char>(0xC0 | (c >> 6));
  if (c < 0x10000) return static_cast<unsigned char>(0xE0 | (c >> 12));
  return static_cast<unsigned char>(0xF0 | (c >> 18));
}

inline bool isContinuationByte(unsigned char b) { return (b & 0xC0) == 0x80; }

inline int utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

inline bool isWordByte(unsigned char c) {
  // Bytes from 80 up belong to characters that are no word characters.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The searchable part of a text, read as characters. Character boundaries
// are where decoding from the text's start puts them: every well-formed
// sequence is one character and every other byte one of its own.
struct Text {
  const unsigned char* bytes;
  int n;

  std::string_view view() const { return {reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)}; }

  // The character at pos < n; its byte length goes to length.
  char32_t at(int pos, int& length) const {
    const unsigned char b = bytes[pos];
    if (b < 0x80) {
      length = 1;
      return b;
    }
    return wideAt(pos, length);
  }

  char32_t wideAt(int pos, int& length) const {
    size_t i = static_cast<size_t>(pos);
    const char32_t c = nextCharacter(view(), i);
    length = static_cast<int>(i) - pos;
    if (length == 1 && c == kReplacementCharacter) return kIllFormed + bytes[pos];
    return c;
  }

  int lengthAt(int pos) const {
    if (bytes[pos] < 0x80) return 1;
    const size_t length = sequenceLength(view(), static_cast<size_t>(pos));
    return length == 0 ? 1 : static_cast<int>(length);
  }

  // Whether a character starts at pos < n.
  bool isBoundary(int pos) const {
    if (!isContinuationByte(bytes[pos])) return true;
    for (int lead = pos - 1; lead >= 0 && lead >= pos - 3; --lead) {
      if (isContinuationByte(bytes[lead])) continue;
      return static_cast<int>(sequenceLength(view(), static_cast<size_t>(lead))) <= pos - lead;
    }
    return true;
  }

  // Where the character that ends at the boundary pos > 0 starts.
  int previous(int pos) const {
    if (!isContinuationByte(bytes[pos - 1])) return pos - 1;
    for (int lead = pos - 2; lead >= 0 && lead >= pos - 4; --lead) {
      if (isContinuationByte(bytes[lead])) continue;
      return static_cast<int>(sequenceLength(view(), static_cast<size_t>(lead))) == pos - lead ? lead
                                                                                             : pos - 1;
    }
    return pos - 1;
  }
};

// Whether the atom takes the character at pos < n; if so, its byte length
// goes to length.
inline bool takesAt(const Program& program, const Atom& atom, const Text& text, int pos, int& length) {
  const unsigned char b = text.bytes[pos];
  if (takesByte(atom, b)) {
    length = 1;
    return true;
  }
  if (b < 0x80 || atom.asciiOnly) return false;
  return atomTakes(atom, program.sets.data(), program.ranges.data(), text.wideAt(pos, length));
}

// Storage that stays on the C++ stack for small patterns.
template <typename T, size_t N>
struct SmallBuffer {
  T local[N];
  std::unique_ptr<T[]> heap;
  T* data;
  explicit SmallBuffer(size_t size) {
    if (size <= N) {
      data = local;
    } else {
      heap.reset(new T[size]);
      data = heap.get();
    }
  }
};

}  // namespace regex_internal

#endif  // VANTOREL_REGEX_CHARACTERS_H_

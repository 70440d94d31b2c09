#include "playlist/entry_forms.h"

#include "text/text.h"
#include "text/utf8.h"

namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool startsWithCaseBlind(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Which bytes a URI path takes as they are: the unreserved ones and "/".
struct PlainBytes {
  bool plain[256] = {};
  PlainBytes() {
    for (int c = 0; c < 256; ++c) plain[c] = isUnreserved(static_cast<unsigned char>(c)) || c == '/';
  }
};
const PlainBytes kPlainBytes;

// backslashes: "\" separates names and becomes "/"; else it is encoded.
// The bytes are made in a buffer on the stack and appended a buffer at a
// time: a path of short names between escapes would otherwise be appended
// in many small pieces.
void appendPercentEncoded(std::string& out, std::string_view text, bool backslashes) {
  static const char kDigits[] = "0123456789ABCDEF";
  char buffer[512];
  size_t used = 0;
  for (const char ch : text) {
    if (used > sizeof buffer - 3) {
      out.append(buffer, used);
      used = 0;
    }
    const unsigned char c = static_cast<unsigned char>(ch);
    if (kPlainBytes.plain[c]) {
      buffer[used++] = ch;
    } else if (c == '\\' && backslashes) {
      buffer[used++] = '/';
    } else {
      buffer[used++] = '%';
      buffer[used++] = kDigits[c >> 4];
      buffer[used++] = kDigits[c & 0xF];
    }
  }
  out.append(buffer, used);
}

// The bytes of a URI path with its escapes decoded; nothing when they are no
// UTF-8, or when an escape stands for a NUL or for a byte that separates
// names on this system ("/", and "\" on Windows): no name holds one, so
// such a path names no file here.
std::optional<std::string> percentDecoded(std::string_view text, char separator) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
        hexDigitValue(text[i + 2]) >= 0) {
      const char c = static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
      if (c == '\0' || c == '/' || c == separator) return std::nullopt;
      out += c;
      i += 2;
    } else {
      out += text[i];
    }
  }
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace

void appendFileUri(std::string& uri, std::string_view entry, char separator) {
  if (separator == '/') {
    uri += "file://";
    if (entry.empty() || entry[0] != '/') uri += '/';
    appendPercentEncoded(uri, entry, false);
    return;
  }
  if (entry.size() >= 2 && entry[0] == '\\' && entry[1] == '\\') {
    uri += "file:";  // a UNC path: its server becomes the URI's authority
    appendPercentEncoded(uri, entry, true);
    return;
  }
  uri += "file:///";
  if (entry.size() >= 2 && isDriveLetter(entry[0]) && entry[1] == ':') {
    uri.append(entry.substr(0, 2));
    entry.remove_prefix(2);
  }
  appendPercentEncoded(uri, entry, true);
}

std::string fileUri(std::string_view entry, char separator) {
  std::string uri;
  appendFileUri(uri, entry, separator);
  return uri;
}

std::optional<std::string> pathFromFileUri(std::string_view text, char separator) {
  if (!startsWithCaseBlind(text, "file:")) return std::nullopt;
  // The text cut into the path's part after the scheme and authority, and
  // whether that authority (or an empty one with "//" after it) names a
  // server's share.
  std::string_view rest = text.substr(5);
  bool share = false;
  const bool rootless = rest.substr(0, 1) != "/";
  if (rest.substr(0, 4) == "////") {
    rest.remove_prefix(4);  // file:////server/share: the share after an empty authority
    share = true;
  } else if (rest.substr(0, 3) == "///") {
    rest.remove_prefix(3);
  } else if (rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    if (startsWithCaseBlind(rest, "localhost/")) {
      rest.remove_prefix(10);
    } else {
      share = true;  // file://server/share
    }
  } else if (rest.substr(0, 1) == "/") {
    rest.remove_prefix(1);  // file:/C:/a, file:/music/a
  }
  // else file:C:/a, a drive letter right after the scheme.
  if (rest.empty() || rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  std::optional<std::string> decoded = percentDecoded(rest, separator);
  if (!decoded) return std::nullopt;
  if (separator == '/') {
    // A server's share means nothing here, nor does a path without a root.
    if (share || rootless) return std::nullopt;
    return "/" + *decoded;
  }
  std::string path = share ? "\\\\" + *decoded : *decoded;
  for (char& c : path)
    if (c == '/') c = '\\';
  if (!isFullPath(path, separator)) return std::nullopt;
  return path;
}

bool isFullPath(std::string_view text, char separator) {
  if (separator == '/') return !text.empty() && text[0] == '/';
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  if (text.size() >= 3 && isDriveLetter(text[0]) && text[1] == ':' && isSeparator(text[2]))
    return true;
  // \\server\share: a server name and a share name after the two separators.
  if (text.size() < 5 || !isSeparator(text[0]) || !isSeparator(text[1]) || isSeparator(text[2]))
    return false;
  const size_t shareStart = text.find_first_of("\\/", 2);
  return shareStart != std::string_view::npos && shareStart + 1 < text.size() &&
         !isSeparator(text[shareStart + 1]);
}

std::string xmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string xmlUnescaped(std::string_view text) {
  static const std::pair<std::string_view, char> kNamed[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    std::string_view rest = text.substr(i + 1);
    bool replaced = false;
    for (const auto& [name, c] : kNamed) {
      if (rest.substr(0, name.size()) == name) {
        out += c;
        i += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced && rest.size() >= 3 && rest[0] == '#') {
      const bool hex = rest[1] == 'x' || rest[1] == 'X';
      size_t k = hex ? 2 : 1;
      char32_t value = 0;
      const size_t digitsStart = k;
      while (k < rest.size() && k < digitsStart + 8) {
        int digit = hexDigitValue(rest[k]);
        if (digit < 0 || (!hex && digit > 9)) break;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        ++k;
      }
      const bool wellFormed = k > digitsStart && k < rest.size() && rest[k] == ';' &&
                              value > 0 && value <= 0x10FFFF &&
                              !(value >= 0xD800 && value <= 0xDFFF);
      if (wellFormed) {
        appendUtf8(out, value);
        i += k + 1;
        replaced = true;
      }
    }
    if (!replaced) out += '&';
  }
  return out;
}

// Compares regexSearch with PCRE2 (8-bit, caseless, interpreter and JIT) and
// std::regex (ECMAScript, icase) on the read-back of large playlists: for
// every line the entry expression is searched from 1, the left expression
// from the entry's position and the right one from behind the left match,
// as the program reads an old playlist back. Formats 0 to 3 have ASCII names
// only; 4 to 7 are the same playlists with names in other scripts (UTF-8). Every engine's cut is checked
// against regexSearch's before timing. A pair of benchmarks runs a pattern
// of stacked repetitions over one long line; the last one measures the
// memory that a long literal expression costs.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "regex/program.h"
#include "regex/regex.h"
#include "text/windows_code_pages.h"

namespace {

constexpr int kLines = 100000;

struct Format {
  std::string name;
  std::string entry;
  std::string left;
  std::string right;
  std::vector<std::string> lines;
};

// A small deterministic generator, so every run times the same playlists.
struct Lcg {
  std::uint64_t state;
  unsigned next(unsigned bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((state >> 33) % bound);
  }
};

// The words of the names in a playlist.
struct Vocabulary {
  const char* artist;
  const char* album;
  const char* track;
  const char* words[20];
};

const Vocabulary kAscii = {"Artist", "Album", "Track",
                           {"Some", "Title", "Night", "Blue", "River", "Song", "Love", "Road", "Rain",
                            "Fire", "Light", "Dream", "Summer", "Heart", "Ocean", "Stars", "Home",
                            "Again", "Morning", "Shadow"}};
const Vocabulary kUnicode = {
    "\u0418\u0441\u043f\u043e\u043b\u043d\u0438\u0442\u0435\u043b\u044c",  // Cyrillic
    "\u00c1lbum",
    "\u66f2",  // CJK
    {"Caf\u00e9", "\u041d\u043e\u0447\u044c", "\u591c", "Bl\u00e5", "\u0420\u0435\u043a\u0430",
     "\u6b4c", "Liebe", "\u0414\u043e\u0440\u043e\u0433\u0430", "\u96e8", "Feu",
     "\u0421\u0432\u0435\u0442", "\u5922", "\u00c9t\u00e9", "\u2665", "\U0001F30A",
     "\u0417\u0432\u0435\u0437\u0434\u044b", "Home", "\u00c0 nouveau", "\u671d",
     "Schatten"}};

struct Track {
  std::string artist, album, title, path, url;
  int seconds;
};

Track makeTrack(Lcg& rng, const Vocabulary& names) {
  Track t;
  t.artist = std::string(names.artist) + " " + std::to_string(1 + rng.next(400));
  t.album = std::string(names.album) + " " + std::to_string(1 + rng.next(12));
  int words = 1 + static_cast<int>(rng.next(4));
  t.title = std::string(names.track) + " " + std::to_string(1 + rng.next(20)) + " -";
  for (int k = 0; k < words; ++k) t.title += std::string(" ") + names.words[rng.next(20)];
  t.path = "C:\\Music\\" + t.artist + "\\" + t.album + "\\" + t.title + ".mp3";
  t.url = "file:///C:/Music/";
  for (char c : t.artist + "/" + t.album + "/" + t.title + ".mp3") {
    if (c == ' ') {
      t.url += "%20";
    } else {
      t.url += c;
    }
  }
  t.seconds = 60 + static_cast<int>(rng.next(400));
  return t;
}

void addFormats(const Vocabulary& names, const std::string& suffix, std::vector<Format>& formats) {
  Lcg rng{12345};

  Format plain{"Plain" + suffix, "^.+\\.mp3$", "", "", {}};
  while (static_cast<int>(plain.lines.size()) < kLines) plain.lines.push_back(makeTrack(rng, names).path);

  Format m3u{"ExtendedM3U" + suffix, "^[^#].*", "", "", {"#EXTM3U"}};
  while (static_cast<int>(m3u.lines.size()) < kLines) {
    Track t = makeTrack(rng, names);
    m3u.lines.push_back("#EXTINF:" + std::to_string(t.seconds) + "," + t.artist + " - " + t.title);
    m3u.lines.push_back(t.path);
  }

  Format pls{"Pls" + suffix, "^File[0-9]+=.+", "=", "", {"[playlist]"}};
  for (int n = 1; static_cast<int>(pls.lines.size()) < kLines - 2; ++n) {
    Track t = makeTrack(rng, names);
    pls.lines.push_back("File" + std::to_string(n) + "=" + t.path);
    pls.lines.push_back("Title" + std::to_string(n) + "=" + t.artist + " - " + t.title);
    pls.lines.push_back("Length" + std::to_string(n) + "=" + std::to_string(t.seconds));
  }
  pls.lines.push_back("NumberOfEntries=" + std::to_string(pls.lines.size() / 3));
  pls.lines.push_back("Version=2");

  Format xml{"Xml" + suffix, "<location>.*</location>", "<location>", "</location>",
             {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<playlist version=\"1\">", "<trackList>"}};
  while (static_cast<int>(xml.lines.size()) < kLines - 2) {
    Track t = makeTrack(rng, names);
    xml.lines.push_back("<track>");
    xml.lines.push_back("<location>" + t.url + "</location>");
    xml.lines.push_back("<title>" + t.title + "</title>");
    xml.lines.push_back("<creator>" + t.artist + "</creator>");
    xml.lines.push_back("</track>");
  }
  xml.lines.push_back("</trackList>");
  xml.lines.push_back("</playlist>");

  formats.push_back(std::move(plain));
  formats.push_back(std::move(m3u));
  formats.push_back(std::move(pls));
  formats.push_back(std::move(xml));
}

std::vector<Format> makeFormats() {
  std::vector<Format> formats;
  addFormats(kAscii, "", formats);
  addFormats(kUnicode, "Utf8", formats);
  return formats;
}

const std::vector<Format>& formats() {
  static const std::vector<Format> all = makeFormats();
  return all;
}

// What a read-back pass yields: the number of entries and a checksum of
// their start and end positions.
struct Cuts {
  long long entries = 0;
  long long checksum = 0;
  bool operator==(const Cuts& other) const {
    return entries == other.entries && checksum == other.checksum;
  }
};

// One pass of the read-back with any engine: search(kind, line, start)
// gives position and length, 1-based, as regexSearch does.
template <typename SearchFn>
Cuts readBack(const Format& format, SearchFn&& search) {
  Cuts cuts;
  for (const std::string& line : format.lines) {
    RegexMatch entry = search(0, line, 1);
    if (entry.position == 0) continue;
    int s = entry.position;
    if (!format.left.empty()) {
      RegexMatch left = search(1, line, entry.position);
      if (left.position == 0) continue;
      s = left.position + left.length;
    }
    int e = entry.position + entry.length - 1;
    if (!format.right.empty()) {
      RegexMatch right = search(2, line, s);
      if (right.position == 0) continue;
      e = right.position - 1;
    }
    ++cuts.entries;
    cuts.checksum += static_cast<long long>(s) * 1000 + e;
  }
  return cuts;
}

// ---------------------------------------------------------------------------
// Engines.

const CodePage& westernCodePage() {
  static const CodePage codePage = windowsCodePage(1252);
  return codePage;
}

struct OwnEngine {
  Regex compiled[3];
  explicit OwnEngine(const Format& f)
      : compiled{compileRegex(f.entry, westernCodePage()), compileRegex(f.left, westernCodePage()),
                 compileRegex(f.right, westernCodePage())} {}
  RegexMatch operator()(int kind, const std::string& line, int start) const {
    return regexSearch(compiled[kind], line, start);
  }
};

// The pattern text handed over on every call: compiled again each time.
struct OwnTextEngine {
  const std::string* patterns[3];
  explicit OwnTextEngine(const Format& f) : patterns{&f.entry, &f.left, &f.right} {}
  RegexMatch operator()(int kind, const std::string& line, int start) const {
    return regexSearch(*patterns[kind], line, start, westernCodePage());
  }
};

struct PcreEngine {
  pcre2_code* code[3] = {nullptr, nullptr, nullptr};
  pcre2_match_data* data = nullptr;
  bool ok = true;
  PcreEngine(const Format& f, bool jit) {
    const std::string* patterns[3] = {&f.entry, &f.left, &f.right};
    for (int k = 0; k < 3; ++k) {
      if (patterns[k]->empty()) continue;
      int error = 0;
      PCRE2_SIZE offset = 0;
      code[k] = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(patterns[k]->c_str()),
                              PCRE2_ZERO_TERMINATED, PCRE2_CASELESS, &error, &offset, nullptr);
      if (code[k] == nullptr) ok = false;
      if (code[k] != nullptr && jit && pcre2_jit_compile(code[k], PCRE2_JIT_COMPLETE) != 0) ok = false;
    }
    data = pcre2_match_data_create(4, nullptr);
  }
  ~PcreEngine() {
    for (pcre2_code* c : code) pcre2_code_free(c);
    pcre2_match_data_free(data);
  }
  PcreEngine(const PcreEngine&) = delete;
  PcreEngine& operator=(const PcreEngine&) = delete;
  RegexMatch operator()(int kind, const std::string& line, int start) const {
    int rc = pcre2_match(code[kind], reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(),
                         static_cast<PCRE2_SIZE>(start - 1), 0, data, nullptr);
    if (rc < 0) return {};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    return {static_cast<int>(ovector[0]) + 1, static_cast<int>(ovector[1] - ovector[0])};
  }
};

struct StdEngine {
  std::regex compiled[3];
  explicit StdEngine(const Format& f) {
    const std::string* patterns[3] = {&f.entry, &f.left, &f.right};
    for (int k = 0; k < 3; ++k) {
      if (!patterns[k]->empty())
        compiled[k] = std::regex(*patterns[k], std::regex::ECMAScript | std::regex::icase);
    }
  }
  RegexMatch operator()(int kind, const std::string& line, int start) const {
    std::smatch m;
    auto from = line.begin() + (start - 1);
    auto flags = start > 1 ? std::regex_constants::match_prev_avail
                           : std::regex_constants::match_default;
    if (!std::regex_search(from, line.end(), m, compiled[kind], flags)) return {};
    return {start + static_cast<int>(m.position(0)), static_cast<int>(m.length(0))};
  }
};

// ---------------------------------------------------------------------------
// Read-back benchmarks: one iteration is a whole playlist.

template <typename Engine, typename... Args>
void readBackBenchmark(benchmark::State& state, Args... args) {
  const Format& format = formats()[static_cast<size_t>(state.range(0))];
  const Cuts expected = readBack(format, OwnEngine(format));
  Engine engine(format, args...);
  if (!(readBack(format, engine) == expected)) {
    state.SkipWithError("the cuts differ from regexSearch's");
    return;
  }
  for (auto _ : state) {
    Cuts cuts = readBack(format, engine);
    benchmark::DoNotOptimize(cuts);
  }
  state.SetLabel(format.name + ", " + std::to_string(expected.entries) + " entries");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(format.lines.size()));
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(format.lines.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadBack_Own(benchmark::State& state) { readBackBenchmark<OwnEngine>(state); }
void BM_ReadBack_OwnPatternText(benchmark::State& state) { readBackBenchmark<OwnTextEngine>(state); }
void BM_ReadBack_Pcre2(benchmark::State& state) { readBackBenchmark<PcreEngine>(state, false); }
void BM_ReadBack_Pcre2Jit(benchmark::State& state) { readBackBenchmark<PcreEngine>(state, true); }
void BM_ReadBack_StdRegex(benchmark::State& state) { readBackBenchmark<StdEngine>(state); }

BENCHMARK(BM_ReadBack_Own)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_OwnPatternText)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_Pcre2)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_Pcre2Jit)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBack_StdRegex)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Stacked repetitions over one line of state.range(0) bytes "a" followed by
// "xa": there is no match, and a plain backtracking search needs about
// n^4 / 24 steps per start position.

const char* const kPathological = ".*.*.*.*x$";

std::string pathologicalLine(int64_t length) { return std::string(static_cast<size_t>(length), 'a') + "xa"; }

void BM_Pathological_Own(benchmark::State& state) {
  const std::string line = pathologicalLine(state.range(0));
  const Regex regex = compileRegex(kPathological, westernCodePage());
  for (auto _ : state) {
    RegexMatch match = regexSearch(regex, line, 1);
    if (match.position != 0) state.SkipWithError("unexpected match");
    benchmark::DoNotOptimize(match);
  }
}

void BM_Pathological_Pcre2(benchmark::State& state, bool jit) {
  const std::string line = pathologicalLine(state.range(0));
  Format f{"Pathological", kPathological, "", "", {}};
  PcreEngine engine(f, jit);
  int rc = 0;
  for (auto _ : state) {
    rc = pcre2_match(engine.code[0], reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0, 0,
                     engine.data, nullptr);
    benchmark::DoNotOptimize(rc);
  }
  state.SetLabel(rc == PCRE2_ERROR_NOMATCH  ? "no match"
                 : rc == PCRE2_ERROR_MATCHLIMIT ? "gave up: match limit"
                 : rc == PCRE2_ERROR_JIT_STACKLIMIT ? "gave up: JIT stack limit"
                                                    : "result " + std::to_string(rc));
}

void BM_Pathological_StdRegex(benchmark::State& state) {
  const std::string line = pathologicalLine(state.range(0));
  const std::regex regex(kPathological, std::regex::ECMAScript | std::regex::icase);
  for (auto _ : state) {
    bool found = std::regex_search(line, regex);
    if (found) state.SkipWithError("unexpected match");
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_Pathological_Own)->Arg(40)->Arg(400)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pathological_Pcre2, interpreter, false)->Arg(40)->Arg(400)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pathological_Pcre2, jit, true)->Arg(40)->Arg(400)->Arg(20000)->Unit(benchmark::kMillisecond);
// std::regex recurses per byte and backtracks without limit: short lines only.
BENCHMARK(BM_Pathological_StdRegex)->Arg(40)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Memory: a retrieval expression that is a plain literal of state.range(0)
// bytes, compiled and searched in a playlist line that does not hold it.
// Counters, per pattern byte: the bytes the compiled expression holds (its
// own accounting, programBytes) and the growth of the process's peak
// resident memory while it is compiled and searched (the peak is reset
// through /proc/self/clear_refs before each iteration).

// The "VmRSS" or "VmHWM" line of /proc/self/status, in bytes; -1 when none.
long long statusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key + ":") {
      long long kilobytes = -1;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return -1;
}

bool resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

void BM_RegexMemory(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  std::string literal;
  while (literal.size() < bytes) literal += "Music";
  literal.resize(bytes);
  const std::string line = "C:\\Music\\Artist 17\\Album 3\\Track 5 - Some Title.mp3";
  double held = 0;
  double peak = 0;
  for (auto _ : state) {
    if (!resetPeak()) {
      state.SkipWithError("the peak of resident memory cannot be reset here");
      return;
    }
    const long long before = statusBytes("VmRSS");
    {
      const Regex regex = compileRegex(literal, westernCodePage());
      const RegexMatch match = regexSearch(regex, line, 1);
      if (!regexIsValid(regex) || match.position != 0) state.SkipWithError("unexpected result");
      held = static_cast<double>(regex_internal::programBytes(*regex.program));
      benchmark::DoNotOptimize(match);
    }
    peak = std::max(peak, static_cast<double>(statusBytes("VmHWM") - before));
  }
  state.counters["held_per_byte"] = held / static_cast<double>(bytes);
  state.counters["peak_per_byte"] = peak / static_cast<double>(bytes);
}

BENCHMARK(BM_RegexMemory)->Arg(1 << 20)->Arg(10 << 20)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

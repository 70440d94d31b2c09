// What platform.h promises, held against every layer: the simulated Windows
// machine and the POSIX layer in the host build, the Win32 layer in the
// Windows build (run under Wine by tests/e2e/run-e2e.sh). The scenarios of
// tests/sim trust that the simulated machine behaves as the real layers do;
// these tests hold them to one contract.
//
// Each layer's fixture (see platform_contract.h) makes a fresh layer over an
// empty scratch folder, puts files there without the layer and reads them
// back without it. Where the systems differ by design (the path separator,
// the ANSI code page, hidden files on POSIX, the order of the simulated
// machine's listings), the fixture's traits say so and the tests follow.
// A promise that a real layer is known to break is checked all the same and
// its failures reported as known (see checkPromise), until the layer's owner
// fixes it and removes the flag.
#include "platform/platform_contract.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#ifdef _WIN32
#include "platform/platform_contract_win32.h"
#else
#include "platform/platform_contract_posix.h"
#include "platform/platform_contract_sim.h"
#endif

namespace {

using Strings = std::vector<std::string>;

#ifdef _WIN32
using ContractLayers = ::testing::Types<Win32ContractLayer>;
#else
using ContractLayers = ::testing::Types<SimContractLayer, PosixContractLayer>;
#endif

struct LayerName {
  template <typename Layer>
  static std::string GetName(int) {
    return Layer::kName;
  }
};

template <typename Layer>
class PlatformContract : public ::testing::Test {
 protected:
  Layer layer;
  Platform& platform() { return layer.platform(); }
  std::string path(std::string_view relative) { return layer.path(relative); }
  static constexpr const ContractTraits& traits() { return Layer::kTraits; }
};
TYPED_TEST_SUITE(PlatformContract, ContractLayers, LayerName);

// The attribute bits that the program reads; the archive bit and the others
// that Windows adds on its own are left out.
constexpr uint32_t kReadBits =
    kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeDirectory;
std::optional<uint32_t> readBits(std::optional<uint32_t> attributes) {
  if (!attributes) return std::nullopt;
  return *attributes & kReadBits;
}

Strings sorted(Strings names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The last name of a relative path ("d/sub/" gives "sub").
std::string nameOf(std::string relative) {
  if (!relative.empty() && relative.back() == '/') relative.pop_back();
  return relative.substr(relative.rfind('/') + 1);
}

// Every byte value, and a longer run of varied bytes.
std::string everyByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}
std::string variedBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

// A producer for writeFileInPieces that hands over parts in order and
// counts its calls.
ContentProducer producer(Strings parts, int* calls) {
  return [parts, calls](const ContentSink& sink) {
    ++*calls;
    for (const std::string& part : parts) sink(part);
    return true;
  };
}

std::string joined(const Strings& parts) {
  std::string out;
  for (const std::string& part : parts) out += part;
  return out;
}

// Runs the checks of one promise. For a layer known to break it (knownBreak
// is the reason), their failures are expected: they are printed, not
// counted, and a run in which they all hold fails instead, so that the flag
// goes once the layer is fixed.
void checkPromise(const char* knownBreak, const std::function<void()>& checks) {
  if (!knownBreak) {
    checks();
    return;
  }
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    checks();
  }
  if (failures.size() == 0) {
    ADD_FAILURE() << "known to break this promise (" << knownBreak
                  << "), but it holds now: remove the layer's flag";
    return;
  }
  std::cout << "[  KNOWN   ] " << failures.size() << " failed check(s) of a promise the layer is "
            << "known to break: " << knownBreak
            << "\n             first: " << failures.GetTestPartResult(0).summary() << std::endl;
}

// --- The safe replace -----------------------------------------------------------

TYPED_TEST(PlatformContract, AWriteLeavesTheWholeNewContentAtThePath) {
  auto& layer = this->layer;
  const std::string big = variedBytes((1u << 20) + 3);
  const std::string old = big + "the old file is longer than any new one";
  const struct {
    const char* name;
    std::string bytes;
  } contents[] = {
      {"empty", ""}, {"one byte", "a"}, {"every byte value", everyByte()}, {"a megabyte", big}};
  layer.putFolder("w/");
  int n = 0;
  for (const auto& c : contents) {
    const std::string fresh = "w/new-" + std::to_string(n++) + ".bin";
    ASSERT_TRUE(this->platform().writeFile(this->path(fresh), c.bytes)) << c.name;
    EXPECT_EQ(layer.bytesOf(fresh), c.bytes) << c.name;
    layer.putFile("w/replaced.bin", old);
    ASSERT_TRUE(this->platform().writeFile(this->path("w/replaced.bin"), c.bytes)) << c.name;
    EXPECT_EQ(layer.bytesOf("w/replaced.bin"), c.bytes) << c.name;
  }
  // In pieces: the pieces in order, the producer called once.
  const std::vector<Strings> pieceLists = {
      {}, {""}, {"File1=a", "", "\r\nFile2=", std::string(70000, 'b')}, {big, "tail"}};
  for (const Strings& parts : pieceLists) {
    layer.putFile("w/pieces.bin", old);
    int calls = 0;
    ASSERT_TRUE(
        this->platform().writeFileInPieces(this->path("w/pieces.bin"), producer(parts, &calls)))
        << parts.size() << " pieces";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layer.bytesOf("w/pieces.bin"), joined(parts)) << parts.size() << " pieces";
  }
  // Nothing but the files written is left in the folder.
  EXPECT_EQ(layer.entriesOf("w"), (Strings{"new-0.bin", "new-1.bin", "new-2.bin", "new-3.bin",
                                           "pieces.bin", "replaced.bin"}));
}

// A write makes a new file in the old one's place: where hidden and system
// are attributes, the new file has neither.
TYPED_TEST(PlatformContract, AWriteReplacesHiddenAndSystemFilesWithANewFile) {
  auto& layer = this->layer;
  std::vector<std::pair<std::string, uint32_t>> files = {
      {layer.putFile("h/hidden.txt", "old", kAttributeHidden), kAttributeHidden}};
  if (this->traits().systemAttribute)
    files.emplace_back(layer.putFile("h/system.txt", "old", kAttributeSystem), kAttributeSystem);
  for (const auto& [file, attribute] : files) {
    ASSERT_TRUE(this->platform().writeFile(this->path(file), "new")) << file;
    EXPECT_EQ(layer.bytesOf(file), "new") << file;
    const uint32_t kept = this->traits().hiddenByName ? (attribute & kAttributeHidden) : 0;
    EXPECT_EQ(readBits(this->platform().attributes(this->path(file))), kept) << file;
  }
  EXPECT_EQ(layer.entriesOf("h").size(), files.size());
}

TYPED_TEST(PlatformContract, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
  auto& layer = this->layer;
  const std::string old("old\0bytes\r\n\xFF", 13);
  layer.putFolder("f/");
  // Both ways of writing fail at target; its bytes (or its absence) and the
  // folder's names stay as they were.
  const auto expectRefused = [&](const std::string& target, const char* what) {
    const Strings before = layer.entriesOf("f");
    const std::optional<std::string> bytes = layer.bytesOf(target);
    EXPECT_FALSE(this->platform().writeFile(this->path(target), "new content")) << what;
    int calls = 0;
    EXPECT_FALSE(this->platform().writeFileInPieces(this->path(target),
                                                    producer({"new ", "content"}, &calls)))
        << what;
    EXPECT_EQ(layer.bytesOf(target), bytes) << what;
    EXPECT_EQ(layer.entriesOf("f"), before) << what;
  };

  // A producer that lets its content go leaves the file as it was, after
  // pieces or before any.
  layer.putFile("f/kept.txt", old);
  for (const Strings& parts : {Strings{}, Strings{"new ", std::string(70000, 'n')}}) {
    EXPECT_FALSE(this->platform().writeFileInPieces(this->path("f/kept.txt"),
                                                    [&](const ContentSink& sink) {
                                                      for (const std::string& part : parts)
                                                        sink(part);
                                                      return false;
                                                    }))
        << parts.size() << " pieces";
    EXPECT_EQ(layer.bytesOf("f/kept.txt"), old) << parts.size() << " pieces";
    EXPECT_FALSE(this->platform().writeFileInPieces(this->path("f/gone.txt"),
                                                    [](const ContentSink&) { return false; }));
  }
  EXPECT_EQ(layer.entriesOf("f"), Strings{"kept.txt"});
  // The producer may still make a read-only file writable: it is asked
  // whether it may be replaced only afterwards.
  const std::string cleared = layer.putFile("f/cleared.txt", old, kAttributeReadOnly);
  EXPECT_TRUE(this->platform().writeFileInPieces(this->path(cleared), [&](const ContentSink& sink) {
    sink("new");
    return this->platform().clearAttributes(this->path(cleared));
  }));
  EXPECT_EQ(layer.bytesOf(cleared), "new");

  const std::string readOnly = layer.putFile("f/read-only.txt", old, kAttributeReadOnly);
  checkPromise(TypeParam::knownBreak(Promise::WriteKeepsAReadOnlyFile), [&] {
    expectRefused(readOnly, "a read-only file");
    EXPECT_EQ(readBits(this->platform().attributes(this->path(readOnly))),
              uint32_t{kAttributeReadOnly});
  });

  layer.putFolder("f/folder/");
  expectRefused("f/folder", "a folder where the file should be");
  EXPECT_EQ(readBits(this->platform().attributes(this->path("f/folder"))),
            uint32_t{kAttributeDirectory});

  expectRefused("f/missing/new.txt", "a file in a missing folder");
  EXPECT_EQ(this->platform().attributes(this->path("f/missing")), std::nullopt);

  // Content that does not fit the disk: the write breaks off part of the way.
  layer.putFile("f/full.txt", old);
  const Strings before = layer.entriesOf("f");
  const std::optional<bool> whole = layer.withWritesLimitedTo("f", 64 * 1024, [&] {
    return this->platform().writeFile(this->path("f/full.txt"), variedBytes(1 << 20));
  });
  int calls = 0;
  const std::optional<bool> pieces = layer.withWritesLimitedTo("f", 64 * 1024, [&] {
    return this->platform().writeFileInPieces(
        this->path("f/full.txt"), producer(Strings(100, std::string(10000, 'x')), &calls));
  });
  if (!whole || !pieces) {
    std::cout << "[   NOTE   ] " << TypeParam::kName << ": a full disk cannot be made here\n";
  } else {
    EXPECT_FALSE(*whole);
    EXPECT_FALSE(*pieces);
    EXPECT_EQ(layer.bytesOf("f/full.txt"), old);
    EXPECT_EQ(layer.entriesOf("f"), before);
  }
  EXPECT_EQ(layer.entriesOf("f"), sorted({"cleared.txt", "folder", "full.txt", "kept.txt", "read-only.txt"}));
}

// --- Listings -------------------------------------------------------------------

TYPED_TEST(PlatformContract, ListingsComeInTheLayersOrder) {
  auto& layer = this->layer;
  // Made in this order...
  const Strings made = {
      "\xCF\x89"
      "2",
      "~",
      "B",
      "9",
      "\xC3\xA9",
      "_x",
      "\xEF\xBD\x9A",
      "a",
      "10",
      "[x]",
      "Z",
      "\xF0\x9F\x98\x80",
      "\xCE\xA9"};
  // ...and as NTFS lists them, by upper-cased UTF-16 code units: "10" before
  // "9", "[" and "_" after the letters, "é" as "É", "ω2" after "Ω", and the
  // surrogates of U+1F600 before the fullwidth "ｚ" (U+FF5A), whose code point
  // is smaller.
  const Strings ntfs = {"10",
                        "9",
                        "a",
                        "B",
                        "Z",
                        "[x]",
                        "_x",
                        "~",
                        "\xC3\xA9",
                        "\xCE\xA9",
                        "\xCF\x89"
                        "2",
                        "\xF0\x9F\x98\x80",
                        "\xEF\xBD\x9A"};
  for (const std::string& name : made) layer.putFile("o/" + name, name);
  const Strings& want = this->traits().order == ListingOrder::Creation ? made : ntfs;

  EXPECT_EQ(this->platform().listFolder(this->path("o/*"), false), want);
  layer.newRun();
  EXPECT_EQ(this->platform().listFolder(this->path("o/*"), true), want);
  layer.newRun();
  Strings visited;
  EXPECT_TRUE(this->platform().visitFolder(
      this->path("o/*"), true, [&](std::string_view name, bool) { visited.emplace_back(name); }));
  EXPECT_EQ(visited, want);
}

// Hidden and system files and folders come only with allEntries; "." and
// ".." never.
TYPED_TEST(PlatformContract, OrdinaryListingsHoldOrdinaryFilesOnly) {
  auto& layer = this->layer;
  const Strings ordinary = {nameOf(layer.putFile("l/plain.txt", "p")),
                            nameOf(layer.putFile("l/read-only.txt", "r", kAttributeReadOnly))};
  Strings special = {
      nameOf(layer.putFile("l/hidden.txt", "h", kAttributeHidden)),
      nameOf(layer.putFile("l/hidden read-only.txt", "h", kAttributeHidden | kAttributeReadOnly)),
      nameOf(layer.putFolder("l/folder/")),
      nameOf(layer.putFolder("l/hidden folder/", kAttributeHidden))};
  if (this->traits().systemAttribute)
    special.push_back(nameOf(layer.putFile("l/system.txt", "s", kAttributeSystem)));
  Strings all = ordinary;
  all.insert(all.end(), special.begin(), special.end());

  EXPECT_EQ(sorted(this->platform().listFolder(this->path("l/*"), false)), sorted(ordinary));
  layer.newRun();
  EXPECT_EQ(sorted(this->platform().listFolder(this->path("l/*"), true)), sorted(all));
}

TYPED_TEST(PlatformContract, AVisitGivesTheListingWithEachEntrysKind) {
  auto& layer = this->layer;
  layer.putFile("v/song.mp3", "s");
  layer.putFile("v/Album/inner.mp3", "i");
  layer.putFile("v/hidden.mp3", "h", kAttributeHidden);
  layer.putFile("v/notes.txt", "n");
  layer.putFolder("v/Sleeve.mp3/");
  layer.putFolder("v/empty/");
  for (const char* mask : {"*", "*.mp3", "s*", "*.none"}) {
    for (const bool all : {false, true}) {
      const std::string where = std::string(mask) + (all ? " all" : " ordinary");
      layer.newRun();
      Strings names;
      std::vector<bool> folders;
      EXPECT_TRUE(this->platform().visitFolder(this->path("v/") + mask, all,
                                               [&](std::string_view name, bool folder) {
                                                 names.emplace_back(name);
                                                 folders.push_back(folder);
                                               }))
          << where;
      layer.newRun();
      EXPECT_EQ(names, this->platform().listFolder(this->path("v/") + mask, all)) << where;
      for (size_t i = 0; i < names.size(); ++i) {
        const std::optional<uint32_t> attributes =
            this->platform().attributes(this->path("v/" + names[i]));
        ASSERT_TRUE(attributes) << where << ": " << names[i];
        EXPECT_EQ(folders[i], (*attributes & kAttributeDirectory) != 0)
            << where << ": " << names[i];
      }
    }
  }
}

TYPED_TEST(PlatformContract, AVisitTellsWhetherTheListingIsComplete) {
  auto& layer = this->layer;
  layer.putFolder("c/empty/");
  layer.putFile("c/full/a.txt", "a");
  layer.putFile("c/full/b.txt", "b");
  layer.putFile("c/file.txt", "f");
  const struct {
    const char* mask;
    bool all;
    bool complete;
    Strings names;
  } cases[] = {
      {"c/empty/*", true, true, {}},
      {"c/full/*.none", false, true, {}},
      {"c/full/*", false, true, {"a.txt", "b.txt"}},
      {"c/full/*", true, true, {"a.txt", "b.txt"}},
      {"c/missing/*", true, false, {}},
      {"c/missing/*", false, false, {}},
      {"c/file.txt/*", true, false, {}},
  };
  for (const auto& c : cases) {
    layer.newRun();
    Strings names;
    EXPECT_EQ(this->platform().visitFolder(
                  this->path(c.mask), c.all,
                  [&](std::string_view name, bool) { names.emplace_back(name); }),
              c.complete)
        << c.mask << " " << c.all;
    EXPECT_EQ(sorted(names), c.names) << c.mask << " " << c.all;
  }

  layer.putFile("c/locked/x.txt", "x");
  if (layer.makeUnlistable("c/locked")) {
    layer.newRun();
    Strings names;
    EXPECT_FALSE(this->platform().visitFolder(
        this->path("c/locked/*"), true,
        [&](std::string_view name, bool) { names.emplace_back(name); }));
    EXPECT_EQ(names, Strings{});
  } else {
    std::cout << "[   NOTE   ] " << TypeParam::kName << ": no folder can be made unlistable here\n";
  }

  // A run lists all entries of a folder once: listed again, under another
  // spelling and mask, it names nothing and is complete (a walk cannot go
  // round through links). Listings of ordinary files are not held back.
  layer.newRun();
  EXPECT_EQ(sorted(this->platform().listFolder(this->path("c/full/*"), true)),
            (Strings{"a.txt", "b.txt"}));
  Strings again;
  EXPECT_TRUE(
      this->platform().visitFolder(this->path("c/full/./*.txt"), true,
                                   [&](std::string_view name, bool) { again.emplace_back(name); }));
  EXPECT_EQ(again, Strings{});
  EXPECT_EQ(sorted(this->platform().listFolder(this->path("c/full/*"), false)),
            (Strings{"a.txt", "b.txt"}));
  // A new walk in the same run lists it again.
  this->platform().forgetListedFolders();
  EXPECT_EQ(sorted(this->platform().listFolder(this->path("c/full/*"), true)),
            (Strings{"a.txt", "b.txt"}));
  layer.newRun();
  EXPECT_EQ(sorted(this->platform().listFolder(this->path("c/full/*"), true)),
            (Strings{"a.txt", "b.txt"}));
}

// "*" and "?" match without regard to case, against the long name and, where
// an entry has one, its short name (Windows finds "Notes.LNGX" for "*.LNG"
// by its short name "NOTES~1.LNG").
TYPED_TEST(PlatformContract, MasksMatchLongAndShortNamesWithoutRegardToCase) {
  auto& layer = this->layer;
  const Strings names = {"English.LNG", "deutsch.lng", "notes.LNG.bak", "Notes.LNGX",
                         "a.b.LNG",     "plain",       "pla.in"};
  for (const std::string& name : names) layer.putFile("m/" + name, name);
  std::optional<std::string> shortName;
  if (layer.giveShortName("m/Notes.LNGX", "NOTES~1.LNG")) {
    shortName = "NOTES~1.LNG";
  } else if (std::optional<std::string> shortPath =
                 this->platform().shortPath(this->path("m/Notes.LNGX"))) {
    shortName = shortPath->substr(shortPath->find_last_of("\\/") + 1);
  }
  const bool shortMatches = shortName && shortName->size() > 4 &&
                            shortName->compare(shortName->size() - 4, 4, ".LNG") == 0;
  Strings languages = {"English.LNG", "deutsch.lng", "a.b.LNG"};
  if (shortMatches) languages.push_back("Notes.LNGX");
  const struct {
    const char* mask;
    Strings want;
  } cases[] = {
      {"*.LNG", languages}, {"*.lng", languages}, {"*", names},
      {"*.*", names},       {"p?ain", {"plain"}}, {"ENGLISH.lng", {"English.LNG"}},
      {"*.txt", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sorted(this->platform().listFolder(this->path("m/") + c.mask, false)), sorted(c.want))
        << c.mask << (shortName ? " (short name " + *shortName + ")" : std::string());
}

// Where names compare without regard to case, they compare as NTFS compares
// them: letter by letter through the file system's upper-case table, which
// pairs the letters of Latin, Greek, Cyrillic, Armenian and the fullwidth
// forms, but leaves alone the letters whose capitals are ASCII or whose
// pairing is not one to one (dotless i, long s, micro sign, final sigma,
// sharp s, the title-case digraphs). Elsewhere a name in another case is
// another name.
TYPED_TEST(PlatformContract, NamesInAnotherCaseFindTheSameFileWhereCaseDoesNotCount) {
  auto& layer = this->layer;
  const struct {
    const char* what;
    const char* name;
    const char* other;
    bool same;  // where case does not count
  } cases[] = {
      {"ASCII", "Playlist.M3U", "playlist.m3u", true},
      {"Latin-1", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xBF.txt",
       "CAF\xC3\x89 \xC3\x89T\xC3\x89 \xC5\xB8.TXT", true},
      {"Latin Extended-A", "\xC5\x81\xC3\xB3" "d\xC5\xBA.mp3", "\xC5\x81\xC3\x93" "D\xC5\xB9.MP3",
       true},
      {"Romanian", "\xC8\x98tiin\xC8\x9B\xC4\x83.mp3", "\xC8\x98TIIN\xC8\x9A\xC4\x82.MP3", true},
      {"Vietnamese", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t.mp3", "TI\xE1\xBA\xBENG VI\xE1\xBB\x86T.MP3",
       true},
      {"Latin Extended-B", "p\xC7\x8Eng \xC7\x9F\xC8\xA3\xC7\xB5.mp3",
       "P\xC7\x8DNG \xC7\x9E\xC8\xA2\xC7\xB4.MP3", true},
      {"small digraphs", "\xC7\x86\xC7\x89\xC7\x8C\xC7\xB3", "\xC7\x84\xC7\x87\xC7\x8A\xC7\xB1",
       true},
      {"Greek with tonos and dialytika",
       "\xCE\x9C\xCE\xBF\xCF\x85\xCF\x83\xCE\xB9\xCE\xBA\xCE\xAE "
       "\xCE\xAC\xCF\x8A\xCF\x8C\xCF\x8E.mp3",
       "\xCE\x9C\xCE\x9F\xCE\xA5\xCE\xA3\xCE\x99\xCE\x9A\xCE\x89 "
       "\xCE\x86\xCE\xAA\xCE\x8C\xCE\x8F.MP3",
       true},
      {"Cyrillic", "\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0 \xD1\x91\xD1\xA3.mp3",
       "\xD0\x9C\xD0\xA3\xD0\x97\xD0\xAB\xD0\x9A\xD0\x90 \xD0\x81\xD1\xA2.MP3", true},
      {"Cyrillic Supplement", "\xD4\x81\xD4\x8F.mp3", "\xD4\x80\xD4\x8E.MP3", true},
      {"Armenian", "\xD5\xA5\xD6\x80\xD5\xA1\xD5\xAA.mp3", "\xD4\xB5\xD5\x90\xD4\xB1\xD4\xBA.MP3",
       true},
      {"fullwidth Latin", "\xEF\xBD\x86\xEF\xBD\x95\xEF\xBD\x8C\xEF\xBD\x8C",
       "\xEF\xBC\xA6\xEF\xBC\xB5\xEF\xBC\xAC\xEF\xBC\xAC", true},
      {"dotless i", "\xC4\xB1", "I", false},
      {"long s", "\xC5\xBF", "S", false},
      {"micro sign, capital mu", "\xC2\xB5", "\xCE\x9C", false},
      {"final sigma, capital sigma", "\xCF\x82", "\xCE\xA3", false},
      {"sharp s, capital sharp s", "\xC3\x9F", "\xE1\xBA\x9E", false},
      {"title-case Dz with caron, capital", "\xC7\x85", "\xC7\x84", false},
      {"title-case Dz, capital", "\xC7\xB2", "\xC7\xB1", false},
  };
  const bool caseBlind = this->traits().caseBlindNames;
  int n = 0;
  for (const auto& c : cases) {
    const std::string folder = "n/" + std::to_string(n++) + "/";
    const std::string where = std::string(c.what) + ": " + c.name + " as " + c.other;
    layer.putFile(folder + c.name, "stored");
    const std::string other = this->path(folder + c.other);
    const bool same = caseBlind && c.same;
    EXPECT_EQ(this->platform().readFile(other),
              same ? std::optional<std::string>("stored") : std::nullopt)
        << where;
    EXPECT_EQ(this->platform().fileExists(other), same) << where;
    // A write through the other spelling replaces the file, or makes another.
    ASSERT_TRUE(this->platform().writeFile(other, "written")) << where;
    EXPECT_EQ(layer.bytesOf(folder + c.name), same ? "written" : "stored") << where;
    EXPECT_EQ(layer.entriesOf(folder).size(), same ? 1u : 2u) << where;
  }
}

// --- Files ----------------------------------------------------------------------

TYPED_TEST(PlatformContract, AttributesTellTheKindAndTheFlags) {
  auto& layer = this->layer;
  EXPECT_EQ(this->platform().conventions().separator, TypeParam::kSeparator);
  struct Case {
    const char* path;
    uint32_t attributes;
    bool folder;
  };
  std::vector<Case> cases = {
      {"a/plain.txt", 0, false},
      {"a/read-only.txt", kAttributeReadOnly, false},
      {"a/hidden.txt", kAttributeHidden, false},
      {"a/hidden read-only.txt", kAttributeHidden | kAttributeReadOnly, false},
      {"a/folder/", 0, true},
      {"a/hidden folder/", kAttributeHidden, true},
  };
  if (this->traits().systemAttribute) cases.push_back({"a/system.txt", kAttributeSystem, false});
  for (const Case& c : cases) {
    const std::string made =
        c.folder ? layer.putFolder(c.path, c.attributes) : layer.putFile(c.path, "x", c.attributes);
    const uint32_t want = c.attributes | (c.folder ? uint32_t{kAttributeDirectory} : 0u);
    EXPECT_EQ(readBits(this->platform().attributes(this->path(made))), want) << c.path;
    EXPECT_EQ(this->platform().fileExists(this->path(made)), !c.folder) << c.path;
    EXPECT_EQ(this->platform().folderExists(this->path(made)), c.folder) << c.path;
  }
  EXPECT_EQ(readBits(this->platform().attributes(this->path("a/folder"))),
            uint32_t{kAttributeDirectory});
  EXPECT_EQ(this->platform().attributes(this->path("a/missing.txt")), std::nullopt);
  EXPECT_EQ(this->platform().attributes(this->path("a/missing/x.txt")), std::nullopt);
  EXPECT_EQ(this->platform().attributes(this->path("a/plain.txt/")), std::nullopt);
  EXPECT_FALSE(this->platform().fileExists(this->path("a/missing.txt")));
  EXPECT_FALSE(this->platform().folderExists(this->path("a/missing.txt")));
}

TYPED_TEST(PlatformContract, ClearingAttributesMakesAFileReplaceable) {
  auto& layer = this->layer;
  uint32_t flags = kAttributeReadOnly | kAttributeHidden;
  if (this->traits().systemAttribute) flags |= kAttributeSystem;
  const std::string locked = layer.putFile("c/locked.txt", "old", flags);
  const uint32_t hiddenByName = this->traits().hiddenByName ? uint32_t{kAttributeHidden} : 0u;
  ASSERT_TRUE(this->platform().clearAttributes(this->path(locked)));
  EXPECT_EQ(readBits(this->platform().attributes(this->path(locked))), hiddenByName);
  EXPECT_TRUE(this->platform().writeFile(this->path(locked), "new"));
  EXPECT_EQ(layer.bytesOf(locked), "new");

  const std::string folder = layer.putFolder("c/folder/", kAttributeHidden);
  EXPECT_TRUE(this->platform().clearAttributes(this->path(folder)));
  EXPECT_EQ(readBits(this->platform().attributes(this->path(folder))),
            kAttributeDirectory | hiddenByName);

  EXPECT_FALSE(this->platform().clearAttributes(this->path("c/missing.txt")));
  EXPECT_EQ(layer.entriesOf("c"), sorted({nameOf(locked), nameOf(folder)}));
}

TYPED_TEST(PlatformContract, ACopyReplacesItsTargetAndAFailedOneKeepsIt) {
  auto& layer = this->layer;
  const std::string source = layer.putFile("k/source.bin", everyByte());
  ASSERT_TRUE(this->platform().copyFile(this->path(source), this->path("k/new.bin")));
  EXPECT_EQ(layer.bytesOf("k/new.bin"), everyByte());
  layer.putFile("k/existing.bin", variedBytes(5000));
  ASSERT_TRUE(this->platform().copyFile(this->path(source), this->path("k/existing.bin")));
  EXPECT_EQ(layer.bytesOf("k/existing.bin"), everyByte());
  EXPECT_EQ(layer.bytesOf(source), everyByte());

  // A failed copy leaves the target (or its absence) and the folder as they were.
  const auto expectRefused = [&](const std::string& from, const std::string& to, const char* what) {
    const Strings before = layer.entriesOf("k");
    const std::optional<std::string> bytes = layer.bytesOf(to);
    EXPECT_FALSE(this->platform().copyFile(this->path(from), this->path(to))) << what;
    EXPECT_EQ(layer.bytesOf(to), bytes) << what;
    EXPECT_EQ(layer.entriesOf("k"), before) << what;
  };
  expectRefused("k/missing.bin", "k/existing.bin", "from a missing file");
  expectRefused(source, "k/missing/x.bin", "into a missing folder");
  layer.putFolder("k/folder/");
  expectRefused(source, "k/folder", "onto a folder");
  EXPECT_EQ(readBits(this->platform().attributes(this->path("k/folder"))),
            uint32_t{kAttributeDirectory});

  const std::string readOnly = layer.putFile("k/read-only.bin", "old", kAttributeReadOnly);
  checkPromise(TypeParam::knownBreak(Promise::CopyKeepsAReadOnlyTarget),
               [&] { expectRefused(source, readOnly, "over a read-only file"); });
  if (this->traits().copyRefusesHiddenOrSystemTarget) {
    const std::string hidden = layer.putFile("k/hidden.bin", "old", kAttributeHidden);
    const std::string system = layer.putFile("k/system.bin", "old", kAttributeSystem);
    checkPromise(TypeParam::knownBreak(Promise::CopyKeepsAHiddenOrSystemTarget), [&] {
      expectRefused(source, hidden, "over a hidden file");
      expectRefused(source, system, "over a system file");
    });
  }
}

TYPED_TEST(PlatformContract, ReadingGivesTheBytesOrNothing) {
  auto& layer = this->layer;
  const struct {
    const char* path;
    std::string bytes;
  } files[] = {
      {"r/empty.txt", ""},
      {"r/every byte.bin", everyByte()},
      {"r/large.bin", variedBytes(300000)},
  };
  for (const auto& f : files) {
    layer.putFile(f.path, f.bytes);
    EXPECT_EQ(this->platform().readFile(this->path(f.path)), f.bytes) << f.path;
  }
  layer.putFolder("r/folder/");
  for (const char* nothing : {"r/missing.txt", "r/missing/x.txt", "r/folder"}) {
    EXPECT_EQ(this->platform().readFile(this->path(nothing)), std::nullopt) << nothing;
    EXPECT_EQ(this->platform().readTextFile(this->path(nothing)), std::nullopt) << nothing;
  }
}

// --- Text -----------------------------------------------------------------------

// A text file's bytes as the text the layer reads from them: the same on
// every layer but where lines may end at a lone LF (lfText).
struct TextCase {
  const char* name;
  std::string bytes;
  std::string text;
  std::string lfText;
};

// The ANSI code page's cases of the code pages the layers run with; where
// names are bytes, bytes that are no UTF-8 stay as they are.
std::optional<std::vector<TextCase>> ansiTextCases(int codePage, bool namesAreBytes) {
  switch (codePage) {
    case 1252:
      return std::vector<TextCase>{{"code page 1252", "caf\xE9\n\x80 \x81",
                                    "caf\xC3\xA9\n\xE2\x82\xAC \xC2\x81",
                                    "caf\xC3\xA9\r\n\xE2\x82\xAC \xC2\x81"}};
    case 65001:
      if (namesAreBytes)  // bytes that are no UTF-8 stay as they are
        return std::vector<TextCase>{
            {"names as bytes, no UTF-8", "caf\xE9\n\xFF", "caf\xE9\n\xFF", "caf\xE9\r\n\xFF"}};
      return std::vector<TextCase>{{"code page 65001, ill-formed", "caf\xE9\n\xFF",
                                    "caf\xEF\xBF\xBD\n\xEF\xBF\xBD",
                                    "caf\xEF\xBF\xBD\r\n\xEF\xBF\xBD"}};
    default:
      return std::nullopt;
  }
}

TYPED_TEST(PlatformContract, TextFilesAreDecodedByTheirMarkOrTheirBytes) {
  auto& layer = this->layer;
  std::vector<TextCase> cases = {
      {"UTF-16 LE with its mark",
       std::string("\xFF\xFE"
                   "A\0\r\0\n\0B\0\n\0\xE9\0",
                   14),
       "A\r\nB\n\xC3\xA9", "A\r\nB\r\n\xC3\xA9"},
      {"UTF-8 with its mark",
       "\xEF\xBB\xBF"
       "a\n\xC3\xA9\r\n",
       "a\n\xC3\xA9\r\n", "a\r\n\xC3\xA9\r\n"},
      {"UTF-8 without a mark", "x\r\n\xE2\x82\xAC\n\n", "x\r\n\xE2\x82\xAC\n\n",
       "x\r\n\xE2\x82\xAC\r\n\r\n"},
      {"ASCII", "\na\nb\r\n", "\na\nb\r\n", "\r\na\r\nb\r\n"},
  };
  const std::optional<std::vector<TextCase>> ansi =
      ansiTextCases(layer.ansiCodePage(), this->traits().namesAreBytes);
  if (ansi)
    cases.insert(cases.end(), ansi->begin(), ansi->end());
  else
    ADD_FAILURE() << "no text cases for code page " << layer.ansiCodePage();
  const bool lf = this->platform().conventions().lineFeedEndsLines;
  int n = 0;
  for (const TextCase& c : cases) {
    const std::string file = "t/" + std::to_string(n++) + ".txt";
    layer.putFile(file, c.bytes);
    EXPECT_EQ(this->platform().readTextFile(this->path(file)), lf ? c.lfText : c.text) << c.name;
  }
  const TextCase bigEndian = {"UTF-16 BE with its mark",
                              std::string("\xFE\xFF\0A\0\n\x04\x16\xD8\x3D\xDE\x00", 12),
                              "A\n\xD0\x96\xF0\x9F\x98\x80", "A\r\n\xD0\x96\xF0\x9F\x98\x80"};
  layer.putFile("t/big-endian.txt", bigEndian.bytes);
  EXPECT_EQ(this->platform().readTextFile(this->path("t/big-endian.txt")),
            lf ? bigEndian.lfText : bigEndian.text)
      << bigEndian.name;
}

struct AnsiCase {
  std::string utf8;
  std::string bytes;
  bool exact;
};

// Conversions both ways (bytes from utf8 with exact; utf8 from bytes where
// the case is exact), and bytes that only one way meets.
struct AnsiCases {
  std::vector<AnsiCase> both;
  std::vector<std::pair<std::string, std::string>> toUtf8;  // bytes, text
  AnsiCase beyondTheBasicPlane;                             // one character above U+FFFF
};

std::optional<AnsiCases> ansiCases(int codePage, bool namesAreBytes) {
  switch (codePage) {
    case 1252:
      return AnsiCases{{{"plain ASCII", "plain ASCII", true},
                        {"", "", true},
                        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80", true},
                        {"\xC2\x81\xC2\x9D", "\x81\x9D", true},  // unassigned bytes: C1 controls
                        {"\xD0\x96", "?", false},                // Zhe
                        {"\xC4\x80", "?", false},                // A with macron: no best fit "A"
                        {"a\xE2\x80\x9C\xE4\xB8\xAD", "a\x93?", false}},
                       {{"\xFF\xC3\xA9", "\xC3\xBF\xC3\x83\xC2\xA9"}},
                       {"\xF0\x9F\x98\x80", "?", false}};
    case 65001:
      if (namesAreBytes)  // bytes that are no UTF-8 stay as they are, both ways
        return AnsiCases{{{"plain ASCII", "plain ASCII", true},
                          {"\xD0\x96\xE4\xB8\xAD \xC3\xA9", "\xD0\x96\xE4\xB8\xAD \xC3\xA9", true},
                          {"a\xFF \xC3", "a\xFF \xC3", true}},
                         {},
                         {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true}};
      return AnsiCases{{{"plain ASCII", "plain ASCII", true},
                        {"\xD0\x96\xE4\xB8\xAD \xC3\xA9", "\xD0\x96\xE4\xB8\xAD \xC3\xA9", true}},
                       {{"a\xFF", "a\xEF\xBF\xBD"}, {"\xC3", "\xEF\xBF\xBD"}},
                       {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true}};
    default:
      return std::nullopt;
  }
}

TYPED_TEST(PlatformContract, AnsiConversionsFollowTheCodePageAndTellExactness) {
  const int codePage = this->layer.ansiCodePage();
  const std::optional<AnsiCases> cases = ansiCases(codePage, this->traits().namesAreBytes);
  ASSERT_TRUE(cases) << "no cases for code page " << codePage;
  for (const AnsiCase& c : cases->both) {
    bool exact = !c.exact;
    EXPECT_EQ(this->platform().ansiFromUtf8(c.utf8, &exact), c.bytes) << c.utf8;
    EXPECT_EQ(exact, c.exact) << c.utf8;
    EXPECT_EQ(this->platform().ansiFromUtf8(c.utf8, nullptr), c.bytes) << c.utf8;
    if (c.exact) {
      EXPECT_EQ(this->platform().ansiToUtf8(c.bytes), c.utf8) << c.utf8;
    }
  }
  for (const auto& [bytes, text] : cases->toUtf8)
    EXPECT_EQ(this->platform().ansiToUtf8(bytes), text);
  if (codePage == 65001 && !this->traits().namesAreBytes) {
    bool exact = true;
    EXPECT_EQ(this->platform().ansiFromUtf8("a\xFF", &exact), "a\xEF\xBF\xBD");
    EXPECT_FALSE(exact) << "ill-formed UTF-8 is no exact text";
  }
  const AnsiCase& beyond = cases->beyondTheBasicPlane;
  checkPromise(TypeParam::knownBreak(Promise::OneQuestionMarkPerCharacter), [&] {
    bool exact = !beyond.exact;
    EXPECT_EQ(this->platform().ansiFromUtf8("<" + beyond.utf8 + ">", &exact),
              "<" + beyond.bytes + ">");
    EXPECT_EQ(exact, beyond.exact);
  });
}

// --- Windows Explorer's Send To menu ---------------------------------------------

// Where the system has the menu, files are deleted and shortcuts made (or
// replaced) as files; elsewhere these requests do nothing.
TYPED_TEST(PlatformContract, FilesAreDeletedAndShortcutsMadeWhereTheSystemHasASendToMenu) {
  auto& layer = this->layer;
  layer.putFile("s/a.txt", "a");
  layer.putFile("s/b.txt", "b");
  layer.putFolder("s/folder/");
  const std::string readOnly = layer.putFile("s/read-only.txt", "r", kAttributeReadOnly);
  const std::string program = this->path(layer.putProgram("s/player.exe"));
  if (!this->platform().conventions().sendToMenu) {
    EXPECT_EQ(this->platform().sendToFolder(), std::nullopt);
    EXPECT_FALSE(this->platform().createShortcut(this->path("s/x.lnk"), program, "x", "tip"));
    EXPECT_FALSE(this->platform().deleteFile(this->path("s/a.txt")));
    EXPECT_EQ(layer.entriesOf("s"),
              sorted({"a.txt", "b.txt", "folder", "player.exe", nameOf(readOnly)}));
    return;
  }
  ASSERT_TRUE(this->platform().deleteFile(this->path("s/a.txt")));
  EXPECT_EQ(layer.bytesOf("s/a.txt"), std::nullopt);
  EXPECT_FALSE(this->platform().deleteFile(this->path("s/a.txt"))) << "none there";
  EXPECT_FALSE(this->platform().deleteFile(this->path("s/folder"))) << "a folder";
  EXPECT_EQ(readBits(this->platform().attributes(this->path("s/folder"))),
            uint32_t{kAttributeDirectory});
  EXPECT_FALSE(this->platform().deleteFile(this->path(readOnly))) << "a read-only file";
  EXPECT_EQ(layer.bytesOf(readOnly), "r");

  const std::string shortcut = this->path("s/Vantorel.lnk");
  ASSERT_TRUE(this->platform().createShortcut(shortcut, program, "--files \"a b\"", "Play"));
  EXPECT_TRUE(this->platform().fileExists(shortcut));
  EXPECT_TRUE(this->platform().createShortcut(shortcut, program, "--files", "Play")) << "replaced";
  EXPECT_FALSE(this->platform().createShortcut(this->path("s/missing/x.lnk"), program, "", ""));
  EXPECT_EQ(this->platform().attributes(this->path("s/missing")), std::nullopt);
  EXPECT_EQ(layer.entriesOf("s"),
            sorted({"b.txt", "folder", "player.exe", nameOf(readOnly), "Vantorel.lnk"}));

  // The user's Send To folder is made where it is missing.
  const std::optional<std::string> sendTo = this->platform().sendToFolder();
  ASSERT_TRUE(sendTo);
  EXPECT_EQ(sendTo->back(), TypeParam::kSeparator);
  EXPECT_TRUE(this->platform().folderExists(*sendTo)) << *sendTo;
}

// --- Programs -------------------------------------------------------------------

TYPED_TEST(PlatformContract, AProgramIsFoundByItsPath) {
  auto& layer = this->layer;
  const std::string program = this->path(layer.putProgram("p/my player.exe"));
  EXPECT_EQ(this->platform().findProgram(program), program);
  layer.putFolder("p/folder.exe/");
  EXPECT_EQ(this->platform().findProgram(this->path("p/folder.exe")), std::nullopt);
  EXPECT_EQ(this->platform().findProgram(this->path("p/missing.exe")), std::nullopt);
}

// What a started program gets as its arguments: the command line split by
// the Windows C runtime's rules, on every system.
TYPED_TEST(PlatformContract, AStartedProgramGetsItsArgumentsByTheRuntimesRules) {
  auto& layer = this->layer;
  const std::string program = layer.installArgumentRecorder();
  const struct {
    std::string arguments;  // after the quoted program
    Strings want;
  } cases[] = {
      {"x", {"x"}},
      {"\"C:\\My Music\\VNTRLlaylist.m3u\"", {"C:\\My Music\\VNTRLlaylist.m3u"}},
      {"--playlist=\"/m/a b & c %20 #1.m3u8\" --x", {"--playlist=/m/a b & c %20 #1.m3u8", "--x"}},
      {"\"a\\\"b\" c\\\\d \"e\\\\\" f", {"a\"b", "c\\\\d", "e\\", "f"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"\"a\"\"b c\" d", {"a\"b c", "d"}},
      {"\"\" x", {"", "x"}},
      {"\"a b\"c d", {"a bc", "d"}},
      // A folder's closing backslash before the quote escapes the quote.
      {"\"C:\\My Music\\\" next", {"C:\\My Music\" next"}},
      {"  spaced\tand\ttabs  ", {"spaced", "and", "tabs"}},
      {"\"C:\\M\xC3\xBCsik\\\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xE6\x9D\xB1\xE4\xBA\xAC "
       "\xF0\x9F\x98\x80.m3u\"",
       {"C:\\M\xC3\xBCsik\\\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE \xE6\x9D\xB1\xE4\xBA\xAC "
        "\xF0\x9F\x98\x80.m3u"}},
  };
  for (const auto& c : cases) {
    const std::string commandLine = "\"" + program + "\" " + c.arguments;
    ASSERT_TRUE(this->platform().startProcess(commandLine, kShowMinimize)) << commandLine;
    const std::optional<RecordedStart> start = layer.awaitRecordedStart();
    ASSERT_TRUE(start) << "no record of " << commandLine;
    EXPECT_EQ(start->arguments, c.want) << commandLine;
    if (start->commandLine) {
      EXPECT_EQ(*start->commandLine, commandLine);
    }
    if (start->show) {
      EXPECT_EQ(*start->show, kShowMinimize);
    }
  }
  EXPECT_FALSE(
      this->platform().startProcess("\"" + this->path("p/missing.exe") + "\" x", kShowNormal));
}

}  // namespace

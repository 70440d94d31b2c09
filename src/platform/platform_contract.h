// What the contract tests of platform.h (platform_contract_test.cc) ask of a
// layer's fixture, and what they share.
//
// Each layer has a fixture struct (platform_contract_sim.h, _posix.h,
// _win32.h) with these members:
//
//   static constexpr const char* kName;      // the layer's name in test names
//   static constexpr char kSeparator;        // between the names of its paths
//   static constexpr ContractTraits kTraits; // where it differs by design
//   static const char* knownBreak(Promise);  // a promise it is known to break
//   Fixture();             // a fresh layer over an empty scratch folder
//   Platform& platform();  // the layer of the current run
//   void newRun();         // a new run (a new layer) over the same files; a
//                          // reference from platform() does not outlive it
//   std::string path(std::string_view relative);
//       // relative ("d/f.txt", "/" between names; "" is the scratch folder,
//       // a trailing "/" stays) as a path of the layer
//   std::string putFile(std::string_view relative, std::string_view bytes,
//                       uint32_t attributes);
//   std::string putFolder(std::string_view relative, uint32_t attributes);
//       // made without the layer; both return the relative path they made
//       // (a hidden entry on POSIX gets a "." before its name)
//   std::string putProgram(std::string_view relative);  // a file that may run
//   std::optional<std::string> bytesOf(std::string_view relative);
//   std::vector<std::string> entriesOf(std::string_view folder);
//       // read without the layer: a file's bytes, and every name in a folder
//       // (hidden and temporary ones included), sorted by their bytes
//   int ansiCodePage();
//   std::optional<bool> withWritesLimitedTo(std::string_view folder, size_t bytes,
//                                           const std::function<bool()>& write);
//       // runs write with files in folder that cannot grow past bytes (a
//       // full disk); nothing when the layer cannot be made to
//   bool makeUnlistable(std::string_view folder);  // false: cannot be made to
//   bool giveShortName(std::string_view relative, const std::string& shortName);
//       // false: the layer's file system makes (or has) no short names itself
//   std::string installArgumentRecorder();
//       // a program (its layer path) that records how it was started
//   std::optional<RecordedStart> awaitRecordedStart();
//       // what the recorder got at its last start (waited for), or nothing
#ifndef VANTOREL_PLATFORM_PLATFORM_CONTRACT_H_
#define VANTOREL_PLATFORM_PLATFORM_CONTRACT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

// How a layer orders the names of a listing.
enum class ListingOrder {
  Creation,  // the order in which the entries were made (the simulated machine)
  Ntfs,      // as NTFS lists them: by UTF-16 code units, upper-cased
};

// What differs between the layers by design.
struct ContractTraits {
  ListingOrder order = ListingOrder::Ntfs;
  // Names compare without regard to case, as NTFS compares them; else (the
  // POSIX layer outside its program folder) a name is taken as written.
  bool caseBlindNames = true;
  // Hidden is a name that starts with "." (POSIX): there is no hidden bit to
  // set, and replacing or clearing a file keeps it.
  bool hiddenByName = false;
  // Files can carry the system attribute.
  bool systemAttribute = true;
  // A copy fails over a hidden or system file (Windows: CopyFile creates the
  // target without those attributes, which the system refuses).
  bool copyRefusesHiddenOrSystemTarget = true;
  // Names are bytes (Linux): the ANSI conversions keep bytes that are no
  // UTF-8 as they are, both ways.
  bool namesAreBytes = false;
};

// Promises that a layer may be known to break (see knownBreak()).
enum class Promise {
  WriteKeepsAReadOnlyFile,         // writeFile, writeFileInPieces over a read-only file fail
  CopyKeepsAReadOnlyTarget,        // copyFile over a read-only file fails
  CopyKeepsAHiddenOrSystemTarget,  // copyFile over a hidden or system file fails
  OneQuestionMarkPerCharacter,     // ansiFromUtf8: a character the code page lacks is one "?"
};

// How the argument recorder was started: the whole command line where the
// system hands one over, and the arguments after the program's own name.
struct RecordedStart {
  std::optional<std::string> commandLine;
  std::vector<std::string> arguments;
  std::optional<int> show;  // where the layer records it
};

#endif  // VANTOREL_PLATFORM_PLATFORM_CONTRACT_H_

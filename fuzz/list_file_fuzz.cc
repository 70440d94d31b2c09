// The list file: the input is the list the file manager wrote, on a
// simulated machine with folders of music (nested, hidden and system files,
// names beyond the code page with and without short names). It is read,
// its folders expanded with and without a filter, and the result written as
// an ANSI and as a UTF-8 playlist, as a run does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_machine.h"
#include "playlist/playlist_writer.h"
#include "selection/automatic_decision.h"
#include "selection/selected_files.h"

namespace {

void runOnce(std::string_view bytes, int codePage, bool acceptEverything) {
  FuzzMachine m(codePage);
  m.run.runMode = "TUNE";
  m.run.listFile = "C:\\Temp\\sel.txt";
  m.sim.addFile(m.run.listFile, std::string(bytes));
  std::optional<std::vector<std::string>> pending = readListFile(m.run);
  if (!pending) return;

  AutomationRules rules;
  rules.onlyRules = {{"MP3;", "TUNE"}, {"WAV;FLAC;", "OTHER"}};
  rules.mixedPlayer = "MIXED";
  DecisionCounts counts;
  const std::string filter = "MP3;WAV;;FLAC;";
  if (!buildFileSet(m.run, std::move(*pending), filter, acceptEverything,
                    [&](const std::string& extension) { countFile(rules, counts, extension); }))
    return;
  (void)decidePlayer(rules, counts);

  PlayerProfile& profile = m.run.profile;
  profile.playlistExtension = "m3u";
  profile.firstLine = "#EXTM3U $NUMBEROFFILES_";
  profile.codeLine = "$COUNTER_ $FILENAME_$TAB_$FULLFILENAME_$CRLF_$FILEURI_";
  profile.encoding = acceptEverything ? PlaylistEncoding::Utf8 : PlaylistEncoding::Ansi;
  profile.escapeMode = acceptEverything ? EscapeMode::Xml : EscapeMode::None;
  m.run.options.shuffle = acceptEverything ? OrderChoice::Shuffled : OrderChoice::AsSelected;
  (void)writePlaylist(m.run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runOnce(fuzzBytes(data, size), 1252, false);
  runOnce(fuzzBytes(data, size), 65001, true);
  return 0;
}

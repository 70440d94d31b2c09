// An old playlist read back with the player's retrieval expressions, then
// written again with the new files. The input is
// "REGEXP\nLEFT\nRIGHT\nCODELINE\n" followed by the old playlist's bytes
// (any encoding: the file is decoded by its mark or its bytes). The
// expressions and the code line come from configuration lines, so they are
// well-formed UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_machine.h"
#include "playlist/playlist_writer.h"
#include "playlist/read_back.h"
#include "text/utf8.h"

namespace {

struct Variant {
  int codePage;
  PlaylistEncoding encoding;
  EscapeMode escapeMode;
  AppendPosition appendPosition;
  OrderChoice shuffle;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest = fuzzBytes(data, size);
  const std::string regexp = sanitizedUtf8(takeField(rest, '\n'));
  const std::string left = sanitizedUtf8(takeField(rest, '\n'));
  const std::string right = sanitizedUtf8(takeField(rest, '\n'));
  std::string codeLine = sanitizedUtf8(takeField(rest, '\n'));
  if (codeLine.empty()) codeLine = "$FULLFILENAME_";
  const std::string oldPlaylist(rest);

  // ANSI and UTF-8 without mark are the encodings a playlist is read back in.
  const Variant variants[] = {
      {1252, PlaylistEncoding::Ansi, EscapeMode::None, AppendPosition::AfterOld,
       OrderChoice::AsSelected},
      {65001, PlaylistEncoding::Utf8, EscapeMode::Xml, AppendPosition::BeforeOld,
       OrderChoice::Shuffled},
  };
  for (const Variant& v : variants) {
    FuzzMachine m(v.codePage);
    m.run.runMode = "TUNE";
    m.run.fileSet = FuzzMachine::sampleFiles();
    PlayerProfile& profile = m.run.profile;
    profile.playlistExtension = "m3u";
    profile.firstLine = "#EXTM3U";
    profile.codeLine = codeLine;
    profile.endLine = "#END $NUMBEROFFILES_";
    profile.retrieveRegexp = regexp;
    profile.retrieveRegexLeft = left;
    profile.retrieveRegexRight = right;
    profile.writingMode = WritingMode::Add;
    profile.encoding = v.encoding;
    profile.escapeMode = v.escapeMode;
    profile.appendPosition = v.appendPosition;
    m.run.options.shuffle = v.shuffle;
    m.sim.addFile("C:\\Vantorel\\VNTRLlaylist.m3u", oldPlaylist);
    (void)writePlaylist(m.run);
  }
  return 0;
}

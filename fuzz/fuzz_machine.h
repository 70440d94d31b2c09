// What the fuzz targets share: a simulated machine with a program folder, a
// few players and folders of music, and a run over it whose message table
// holds every placeholder, so that every message text the program builds is
// built in full.
#ifndef VANTOREL_FUZZ_FUZZ_MACHINE_H_
#define VANTOREL_FUZZ_FUZZ_MACHINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_table.h"
#include "platform/platform-sim.h"
#include "run/run_state.h"
#include "run/test_folders.h"
#include "text/code_page.h"

// The code pages every target tries an input in: one where every byte is a
// character, and UTF-8, where bytes from 80 up are none.
inline const int kFuzzCodePages[] = {1252, 65001};

inline std::string_view fuzzBytes(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input cut at its first `separator`: the text before it (all of the
// input when there is none); `rest` moves behind it.
inline std::string_view takeField(std::string_view& rest, char separator) {
  size_t end = rest.find(separator);
  std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

// A folder whose name no single-byte code page holds whole.
constexpr const char* kMusicFolderBeyondCodePage =
    "C:\\Music\\\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0";

inline std::string fuzzMessageText(int number) {
  return "M" + std::to_string(number) +
         " [^CHOSENPLAYER^] [^COMMANDLINE^] [^VNTRL.INI^] [^CURFOLDER^] [^INI_FILTER^]"
         "\\n[^READER^] [^RETRIEVEREGEXP^] [^RETRIEVEREGEXLEFT^] [^RETRIEVEREGEXRIGHT^]"
         " [^NUMBER^] [^FILE^]";
}

// The machine: program folder C:\Vantorel\ with Default.LNG, players, a file
// manager folder, and music in folders with hidden files, names beyond the
// code page and short names. It is built once per code page and copied for
// each input, and the run starts with the folders found and the message
// table loaded.
struct FuzzMachine {
  SimPlatform sim;
  RunState run{sim};

  explicit FuzzMachine(int codePage) : sim(prototype(codePage)) {
    run.codePage = codePageFromDecoder(
        [this](std::string_view bytes) { return sim.ansiToUtf8(bytes); });
    run.folders = testFolders("C:\\Vantorel\\");
    run.messages = messages();
  }

  // The message table Default.LNG holds, parsed once.
  static const MessageTable& messages() {
    static const MessageTable table = parseMessageTable(languageFileText());
    return table;
  }

  static std::string languageFileText() {
    std::string text;
    for (int n = 1; n <= 100; ++n) text += std::to_string(n) + "=" + fuzzMessageText(n) + "\r\n";
    return text;
  }

  static const SimPlatform& prototype(int codePage) {
    static const SimPlatform machines[] = {buildMachine(kFuzzCodePages[0]),
                                           buildMachine(kFuzzCodePages[1])};
    return codePage == kFuzzCodePages[0] ? machines[0] : machines[1];
  }

  static SimPlatform buildMachine(int codePage) {
    SimPlatform sim;
    sim.codePage = codePage;
    sim.processCommandLine = "\"C:\\Vantorel\\Vantorel.exe\" [AUTO]:C:\\Temp\\sel.txt";
    sim.addFile("C:\\Vantorel\\Default.LNG", languageFileText());
    sim.addFile("C:\\Players\\play.exe");
    sim.addFile("C:\\Program Files\\Tune\\tune.exe");
    sim.addFile("C:\\TC\\Plugins\\view.exe");
    sim.addFile("C:\\Windows\\notepad.exe");
    sim.addFolder("C:\\Players\\folder.exe");
    sim.addFile("C:\\Music\\a.mp3");
    sim.addFile("C:\\Music\\b.WAV", "", kAttributeHidden);
    sim.addFile("C:\\Music\\Album\\01 One.mp3", "", kAttributeReadOnly);
    sim.addFile("C:\\Music\\Album\\02 Two.ogg", "", kAttributeSystem);
    sim.addFile("C:\\Music\\Album\\Deeper\\x.flac");
    sim.addFolder("C:\\Music\\Empty");
    sim.addFile(kMusicFolderBeyondCodePage + std::string("\\\xE6\x97\xA5.mp3"));
    sim.setShortName(kMusicFolderBeyondCodePage, "5F3B~1");
    sim.setShortName(kMusicFolderBeyondCodePage + std::string("\\\xE6\x97\xA5.mp3"),
                     "E697~1.MP3");
    sim.addFile("C:\\Music\\caf\xC3\xA9 & Co's #1.wav");
    sim.addFile("C:\\Temp\\sel.txt", "C:\\Music\\\r\nC:\\Music\\a.mp3\r\n");
    return sim;
  }

  // The files a run hands to the player: plain, beyond the code page, with
  // characters that XML and URIs escape.
  static std::vector<std::string> sampleFiles() {
    return {"C:\\Music\\a.mp3", "C:\\Music\\caf\xC3\xA9 & Co's #1.wav",
            kMusicFolderBeyondCodePage + std::string("\\\xE6\x97\xA5.mp3"),
            "\\\\server\\share\\100%.mp3"};
  }
};

#endif  // VANTOREL_FUZZ_FUZZ_MACHINE_H_

// Whole direct runs against the simulated machine, for large selections:
// a selection of nested folders that hold up to 100,000 files, and 10,000
// new files added to a playlist of 100,000 entries that the retrieval
// expressions read back. Each iteration is a complete run, from the folders
// to the started player; building the machine is not timed.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/platform-sim.h"
#include "run/run.h"

namespace {

const char* kProgramFolder = "C:\\Vantorel\\";
const char* kListFile = "C:\\Temp\\sel.txt";

// A machine with the program's files, one player section and the player.
void addProgramFiles(SimPlatform& sim, const std::string& section) {
  sim.addFile(std::string(kProgramFolder) + "Default.LNG", "23=A playlist exists.\r\n");
  sim.addFile(std::string(kProgramFolder) + "VNTRL_Look.INI", "");
  sim.addFile(std::string(kProgramFolder) + "VNTRL.INI", section);
  sim.addFile("C:\\Players\\player.exe");
}

// count files below C:\Media\: folders of 100 files (and 5 pictures that
// the filter leaves out), ten to a parent folder.
void addNestedSelection(SimPlatform& sim, long count) {
  const long leaves = (count + 99) / 100;
  long made = 0;
  for (long leaf = 0; leaf < leaves; ++leaf) {
    std::string folder = "C:\\Media\\Artist " + std::to_string(leaf / 10) + "\\Album " +
                         std::to_string(leaf % 10) + "\\";
    for (int i = 0; i < 100 && made < count; ++i, ++made)
      sim.addFile(folder + "Track " + std::to_string(i) + " \xC3\xA9t\xC3\xA9.mp3");  // été
    for (int i = 0; i < 5; ++i) sim.addFile(folder + "cover " + std::to_string(i) + ".jpg");
  }
  sim.addFile(kListFile, "C:\\Media\\\r\n");
}

void directRunOverNestedFolders(benchmark::State& state, int unicodeMode) {
  const long count = state.range(0);
  SimPlatform sim;
  sim.processCommandLine = std::string("\"") + kProgramFolder + "Vantorel.exe\" Tune:" + kListFile;
  addProgramFiles(sim,
                  "[Tune]\r\nPLAYER=C:\\Players\\player.exe\r\nEXTENSION=m3u8\r\nFILTER=MP3\r\n"
                  "FIRSTLINE=#EXTM3U\r\nCODELINE=#EXTINF:-1,$FILENAME_$CRLF_$FULLFILENAME_\r\n"
                  "UNICODE=" + std::to_string(unicodeMode) + "\r\n");
  addNestedSelection(sim, count);
  for (auto _ : state) {
    runVantorel(sim);
    state.PauseTiming();
    // From the second run on, the playlist of the one before is made
    // writable first: the run ends with the write and the start.
    const size_t n = sim.events.size();
    if (n < 2 || sim.events[n - 2].kind != SimEvent::Kind::Write || !sim.events[n - 2].ok ||
        sim.events[n - 1].kind != SimEvent::Kind::Start || !sim.events[n - 1].ok) {
      state.SkipWithError("the run did not write the playlist and start the player");
      break;
    }
    sim.events.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}

void BM_DirectRunNestedFolders(benchmark::State& state) { directRunOverNestedFolders(state, 0); }
void BM_DirectRunNestedFoldersUtf8(benchmark::State& state) {
  directRunOverNestedFolders(state, 2);
}

// A PLS playlist of `entries` entries as the player section below writes it.
std::string plsPlaylist(long entries) {
  std::string text = "[playlist]\r\n";
  for (long i = 1; i <= entries; ++i) {
    std::string n = std::to_string(i);
    std::string path = "C:\\Old\\Folder " + std::to_string(i / 1000) + "\\Song " + n + ".mp3";
    text += "File" + n + "=" + path + "\r\nTitle" + n + "=Song " + n + ".mp3\r\n";
  }
  text += "NumberOfEntries=" + std::to_string(entries) + "\r\nVersion=2\r\n";
  return text;
}

void BM_AddToPlaylistWithRetrievalExpressions(benchmark::State& state) {
  const long oldEntries = state.range(0);
  const long newFiles = state.range(1);
  SimPlatform sim;
  sim.processCommandLine = std::string("\"") + kProgramFolder + "Vantorel.exe\" Pls:" + kListFile;
  addProgramFiles(sim,
                  "[Pls]\r\nPLAYER=C:\\Players\\player.exe\r\nEXTENSION=pls\r\nFILTER=MP3\r\n"
                  "FIRSTLINE=[playlist]\r\n"
                  "CODELINE=File$COUNTER_=$FULLFILENAME_$CRLF_Title$COUNTER_=$FILENAME_\r\n"
                  "ENDLINE=NumberOfEntries=$NUMBEROFFILES_$CRLF_Version=2\r\n"
                  "RETRIEVEREGEXP=^File[0-9]+=.+\r\nRETRIEVEREGEXLEFT==\r\n"
                  "WRITINGMODE=1\r\nAPPENDPOSITION=0\r\n");
  addNestedSelection(sim, newFiles);
  const std::string playlist = std::string(kProgramFolder) + "VNTRLlaylist.pls";
  const std::string old = plsPlaylist(oldEntries);
  const size_t expectedLines = 2 * static_cast<size_t>(oldEntries + newFiles) + 3;
  for (auto _ : state) {
    state.PauseTiming();
    sim.addFile(playlist, old);
    sim.events.clear();
    state.ResumeTiming();
    runVantorel(sim);
    state.PauseTiming();
    std::optional<std::string> written = sim.fileContent(playlist);
    size_t lines = 0;
    for (size_t pos = written ? written->find("\r\n") : std::string::npos;
         pos != std::string::npos; pos = written->find("\r\n", pos + 2))
      ++lines;
    if (lines != expectedLines) {
      state.SkipWithError("the playlist does not hold the old and the new entries");
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (oldEntries + newFiles));
  state.counters["bytesWritten"] = static_cast<double>(sim.fileContent(playlist)->size());
}

}  // namespace

BENCHMARK(BM_DirectRunNestedFolders)
    ->Arg(10000)->Arg(30000)->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectRunNestedFoldersUtf8)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddToPlaylistWithRetrievalExpressions)
    ->Args({10000, 1000})
    ->Args({100000, 10000})
    ->Unit(benchmark::kMillisecond);

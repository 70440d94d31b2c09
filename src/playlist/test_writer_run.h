// For tests: a run on the simulated machine whose player writes an M3U
// beside the program, and the bytes of the one write that writePlaylist
// makes.
#ifndef VANTOREL_PLAYLIST_TEST_WRITER_RUN_H_
#define VANTOREL_PLAYLIST_TEST_WRITER_RUN_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "playlist/playlist_writer.h"
#include "run/run_state.h"

inline const char* const kPlaylistPath = "C:\\Vantorel\\VNTRLlaylist.m3u";

struct WriterRun {
  SimPlatform sim;
  RunState run{sim};

  WriterRun() {
    run.folders.program = "C:\\Vantorel\\";
    run.runMode = "PLAYER";
    run.profile.playlistExtension = "m3u";
    run.profile.codeLine = "$FULLFILENAME_";
    run.fileSet = {"C:\\a.mp3", "C:\\b.mp3"};
    run.messages.texts[8] = "M9 [^READER^]";
  }

  // Adding to the old playlist `old`.
  void addTo(const std::string& old) {
    run.profile.writingMode = WritingMode::Add;
    sim.addFile(kPlaylistPath, old);
  }

  // Writes the playlist and returns what was written in the one write.
  std::string write() {
    EXPECT_TRUE(writePlaylist(run));
    std::vector<const SimEvent*> writes;
    for (const SimEvent& e : sim.events)
      if (e.kind == SimEvent::Kind::Write) writes.push_back(&e);
    EXPECT_EQ(writes.size(), 1u);
    if (writes.empty()) return "<nothing written>";
    EXPECT_EQ(writes[0]->path, kPlaylistPath);
    return writes[0]->bytes;
  }
};

#endif  // VANTOREL_PLAYLIST_TEST_WRITER_RUN_H_

#include "platform/platform-posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "run/run.h"
#include "run/run_state.h"
#include "selection/selected_files.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// A fresh folder on the real file system, removed with everything in it.
struct TempTree {
  std::string root;
  TempTree() {
    std::string pattern = (fs::temp_directory_path() / "vantorel-posix-XXXXXX").string();
    root = mkdtemp(&pattern[0]) ? pattern + "/" : std::string();
  }
  ~TempTree() {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& entry : fs::recursive_directory_iterator(
             root, fs::directory_options::skip_permission_denied, ignored))
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all,
                                               fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
  }
  std::string path(const std::string& relative) const { return root + relative; }
  std::string file(const std::string& relative, const std::string& content = "",
                   mode_t mode = 0644) const {
    const std::string full = path(relative);
    fs::create_directories(fs::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << content;
    chmod(full.c_str(), mode);
    return full;
  }
  std::string folder(const std::string& relative) const {
    fs::create_directories(path(relative));
    return path(relative);
  }
};

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// A layer whose executable is `executable`, with the user's folders below
// tree's "home/" and the shared data folder "share/vantorel/".
PosixPlatform layerFor(const TempTree& tree, const std::string& executable,
                       const std::string& searchPath = "") {
  PosixEnvironment environment;
  environment.executable = executable;
  environment.dataFolder = tree.path("share/vantorel/");
  environment.configHome = tree.path("home/.config");
  environment.searchPath = searchPath;
  return PosixPlatform(environment, nullptr);
}

void layShared(const TempTree& tree) {
  tree.file("share/vantorel/VNTRL.INI", "[mpv]\r\nPLAYER=mpv\r\n");
  tree.file("share/vantorel/VNTRL_Look.INI", "CHOOSEBOX_POSX=0\r\n");
  tree.file("share/vantorel/Language/English.LNG", "1=en\r\n");
  tree.file("share/vantorel/Language/Deutsch.LNG", "1=de\r\n");
  tree.file("share/vantorel/Language/English.cfg", "look\r\n");
}

// Waits up to 10 s for a file that a started process writes.
std::string awaitFile(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    std::string content = contentOf(path);
    if (!content.empty() && content.back() == '\n' && content.find("END\n") != std::string::npos)
      return content;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return contentOf(path);
}

}  // namespace

// --- The program folder ---------------------------------------------------------

TEST(PosixProgramFolder, PortableWhenTheConfigurationStandsBesideTheExecutable) {
  for (const char* name : {"VNTRL.INI", "vntrl.ini"}) {
    TempTree tree;
    layShared(tree);
    const std::string executable = tree.file("portable/vantorel", "", 0755);
    tree.file(std::string("portable/") + name, "[x]\r\n");
    PosixPlatform layer = layerFor(tree, executable);
    EXPECT_EQ(layer.programFilePath(), executable) << name;
    EXPECT_TRUE(layer.portable()) << name;
    EXPECT_FALSE(fs::exists(tree.path("home/.config/vantorel"))) << name;
  }
}

TEST(PosixProgramFolder, InstalledModeFillsTheUsersFolderAtTheFirstRun) {
  TempTree tree;
  layShared(tree);
  const std::string executable = tree.file("usr/bin/vantorel", "", 0755);
  PosixPlatform layer = layerFor(tree, executable);
  const std::string user = tree.path("home/.config/vantorel/");
  EXPECT_EQ(layer.programFilePath(), user + "vantorel");
  EXPECT_FALSE(layer.portable());
  for (const char* name : {"VNTRL.INI", "VNTRL_Look.INI", "Language/English.LNG",
                           "Language/Deutsch.LNG", "Language/English.cfg"})
    EXPECT_EQ(contentOf(user + name), contentOf(tree.path("share/vantorel/") + name)) << name;
  // The first run asks for the language.
  EXPECT_FALSE(fs::exists(user + "Default.LNG"));
}

TEST(PosixProgramFolder, LaterRunsKeepTheUsersFiles) {
  TempTree tree;
  layShared(tree);
  const std::string executable = tree.file("usr/bin/vantorel", "", 0755);
  const std::string user = tree.path("home/.config/vantorel/");
  tree.file("home/.config/vantorel/VNTRL.INI", "mine");
  layerFor(tree, executable).programFilePath();
  EXPECT_EQ(contentOf(user + "VNTRL.INI"), "mine");
  EXPECT_FALSE(fs::exists(user + "VNTRL_Look.INI"));  // not the first run: nothing is added

  // Without a configuration it is a first run again, which adds only what
  // is missing.
  fs::remove(user + "VNTRL.INI");
  tree.file("home/.config/vantorel/VNTRL_Look.INI", "my look");
  layerFor(tree, executable).programFilePath();
  EXPECT_EQ(contentOf(user + "VNTRL.INI"), contentOf(tree.path("share/vantorel/VNTRL.INI")));
  EXPECT_EQ(contentOf(user + "VNTRL_Look.INI"), "my look");
}

TEST(PosixProgramFolder, DataFolderAndConfigurationHomeComeFromTheProcess) {
  const char* savedHome = getenv("HOME");
  const char* savedConfig = getenv("XDG_CONFIG_HOME");
  const std::string home = savedHome ? savedHome : "";
  const std::string config = savedConfig ? savedConfig : "";
  char* argv[] = {const_cast<char*>("vantorel"), const_cast<char*>("[CHOOSE]:/tmp/l st"),
                  const_cast<char*>("OTHER.INI")};

  setenv("HOME", "/home/someone", 1);
  const struct {
    const char* configHome;  // null: unset
    const char* want;
  } cases[] = {{nullptr, "/home/someone/.config"},
               {"/xdg/config", "/xdg/config"},
               {"relative/config", "/home/someone/.config"}};
  for (const auto& c : cases) {
    if (c.configHome) setenv("XDG_CONFIG_HOME", c.configHome, 1);
    else unsetenv("XDG_CONFIG_HOME");
    const PosixEnvironment environment = PosixEnvironment::current(3, argv, "../share/vantorel");
    EXPECT_EQ(environment.configHome, c.want);
    EXPECT_EQ(environment.arguments, (Strings{"[CHOOSE]:/tmp/l st", "OTHER.INI"}));
    const std::string executable = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(environment.executable, executable);
    EXPECT_EQ(environment.dataFolder,
              executable.substr(0, executable.rfind('/') + 1) + "../share/vantorel/");
  }
  if (savedHome) setenv("HOME", home.c_str(), 1);
  else unsetenv("HOME");
  if (savedConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST(PosixProgramFolder, NamesInsideTheProgramFolderAreFoundWhateverTheirCase) {
  TempTree tree;
  const std::string executable = tree.file("app/vantorel", "", 0755);
  tree.file("app/VNTRL.INI", "[x]\r\n");
  tree.file("app/Language/English.LNG", "1=en\r\n");
  tree.file("music/a.mp3", "A");
  PosixPlatform layer = layerFor(tree, executable);
  const std::string app = tree.path("app/");

  EXPECT_EQ(layer.readFile(app + "language/english.lng"), "1=en\r\n");
  ASSERT_TRUE(layer.copyFile(app + "Language/English.lng", app + "Default.lng"));
  EXPECT_TRUE(layer.fileExists(app + "Default.LNG"));
  EXPECT_EQ(layer.listFolder(app + "LANGUAGE/*.LNG", false), (Strings{"English.LNG"}));
  // A write through another spelling replaces the file that is there.
  ASSERT_TRUE(layer.writeFile(app + "DEFAULT.LNG", "2=x"));
  EXPECT_EQ(contentOf(app + "Default.lng"), "2=x");
  EXPECT_FALSE(fs::exists(app + "DEFAULT.LNG"));
  // Elsewhere a name is taken as it is written.
  EXPECT_FALSE(layer.fileExists(tree.path("music/A.mp3")));
  EXPECT_TRUE(layer.fileExists(tree.path("music/a.mp3")));
}

// --- Listings -------------------------------------------------------------------

TEST(PosixListing, NamesComeInTheOrderWindowsListsThemOnNtfs) {
  // Upper-cased UTF-16 code units, compared by value; names alike after
  // upper-casing by their bytes.
  const Strings ordered = {"10", "9", "A", "a", "b", "Z", "[x]", "_x", "~",
                           "\xC3\x89", "\xC3\xA9", "\xCE\xA9", "\xCF\x89" "2"};
  TempTree tree;
  for (auto name = ordered.rbegin(); name != ordered.rend(); ++name) tree.file("f/" + *name);
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  EXPECT_EQ(layer.listFolder(tree.path("f/*"), false), ordered);
  for (size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_TRUE(namesInListingOrder(ordered[i], ordered[i + 1])) << ordered[i];
    EXPECT_FALSE(namesInListingOrder(ordered[i + 1], ordered[i])) << ordered[i];
  }
}

TEST(PosixListing, MasksAndEntryKinds) {
  TempTree tree;
  tree.file("d/English.LNG");
  tree.file("d/deutsch.lng");
  tree.file("d/notes.LNG.bak");
  tree.file("d/.hidden.LNG");
  tree.file("d/plain");
  tree.folder("d/Sub.LNG");
  symlink("plain", tree.path("d/link.lng").c_str());
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  const struct {
    const char* mask;
    bool all;
    Strings want;
  } cases[] = {
      {"*.LNG", false, {"deutsch.lng", "English.LNG", "link.lng"}},
      {"*.lng", true, {".hidden.LNG", "deutsch.lng", "English.LNG", "link.lng", "Sub.LNG"}},
      {"*", false, {"deutsch.lng", "English.LNG", "link.lng", "notes.LNG.bak", "plain"}},
      {"p?ain", false, {"plain"}},
      {"*.txt", true, {}},
  };
  for (const auto& c : cases) {
    // Each listing of all entries reads the folder once: a fresh layer each.
    PosixPlatform fresh = layerFor(tree, tree.path("vantorel"));
    EXPECT_EQ(fresh.listFolder(tree.path("d/") + c.mask, c.all), c.want) << c.mask << c.all;
  }
  EXPECT_TRUE(layer.listFolder(tree.path("missing/*"), true).empty());
  EXPECT_TRUE(layer.listFolder(tree.path("d/plain/*"), true).empty());
}

// A walk takes each entry's kind from the listing; links are followed as
// attributes() follows them, and a dangling one is no folder.
TEST(PosixListing, VisitedEntriesCarryTheirKind) {
  TempTree tree;
  tree.file("d/song.mp3");
  tree.folder("d/Album");
  tree.file("d/Album/inner.mp3");
  symlink("Album", tree.path("d/to-album").c_str());
  symlink("song.mp3", tree.path("d/to-song").c_str());
  symlink("nowhere", tree.path("d/dangling").c_str());
  using Kinds = std::vector<std::pair<std::string, bool>>;
  const auto visited = [&](bool own) {
    PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
    Kinds kinds;
    const auto note = [&](std::string_view name, bool isFolder) { kinds.emplace_back(name, isFolder); };
    if (own) {
      layer.visitFolder(tree.path("d/*"), true, note);
    } else {
      layer.Platform::visitFolder(tree.path("d/*"), true, note);  // asks attributes() for each
    }
    return kinds;
  };
  const Kinds want = {{"Album", true}, {"dangling", false}, {"song.mp3", false},
                      {"to-album", true}, {"to-song", false}};
  EXPECT_EQ(visited(true), want);
  EXPECT_EQ(visited(false), want);
}

// The file set of a selection, walked by the logic on the real file system.
static Strings walk(PosixPlatform& layer, const Strings& selection) {
  RunState run(layer);
  run.host = layer.conventions();
  run.codePage = codePageFromDecoder([&](std::string_view b) { return layer.ansiToUtf8(b); });
  if (!buildFileSet(run, selection, "", true)) return {};
  return run.fileSet.paths();
}

TEST(PosixListing, ASymbolicLinkLoopEndsAndEachFolderIsVisitedOnce) {
  TempTree tree;
  tree.file("root/x.mp3");
  tree.file("root/a/y.mp3");
  symlink(tree.path("root").c_str(), tree.path("root/a/up").c_str());
  symlink(".", tree.path("root/a/self").c_str());
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  // The folder named twice, once without its "/", counts once.
  EXPECT_EQ(walk(layer, {tree.path("root/"), tree.path("root/a")}),
            (Strings{tree.path("root/x.mp3"), tree.path("root/a/y.mp3")}));
}

TEST(PosixListing, AnUnreadableSubfolderIsSkippedAndTheRestKept) {
  TempTree tree;
  tree.file("root/ok/1.mp3");
  tree.file("root/locked/2.mp3");
  tree.file("root/z.mp3");
  chmod(tree.root.c_str(), 0755);
  chmod(tree.path("root/locked").c_str(), 0);
  // Root reads every folder: the walk runs as another user then.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
    std::string out;
    for (const std::string& path : walk(layer, {tree.path("root/")})) out += path + "\n";
    (void)!write(report[1], out.data(), out.size());
    _exit(0);
  }
  close(report[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(got, tree.path("root/z.mp3") + "\n" + tree.path("root/ok/1.mp3") + "\n");
}

// --- Files --------------------------------------------------------------------

TEST(PosixFiles, AttributesFromKindNameAndWritePermission) {
  TempTree tree;
  const struct {
    const char* name;
    mode_t mode;
    bool folder;
    std::optional<uint32_t> want;
  } cases[] = {
      {"plain.txt", 0644, false, 0},
      {"locked.txt", 0444, false, kAttributeReadOnly},
      {".hidden", 0644, false, kAttributeHidden},
      {"folder", 0755, true, kAttributeDirectory},
      {".folder", 0555, true, kAttributeDirectory | kAttributeHidden | kAttributeReadOnly},
  };
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  for (const auto& c : cases) {
    const std::string path = c.folder ? tree.folder(c.name) : tree.file(c.name, "x", c.mode);
    chmod(path.c_str(), c.mode);
    EXPECT_EQ(layer.attributes(path), c.want) << c.name;
  }
  EXPECT_EQ(layer.attributes(tree.path("missing")), std::nullopt);
  EXPECT_EQ(layer.attributes(tree.path("plain.txt/")), std::nullopt);
}

TEST(PosixFiles, WritesReplaceSafelyAndFailuresKeepTheOldFile) {
  TempTree tree;
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  const std::string list = tree.file("d/VNTRLlaylist.pls", "old", 0640);

  ASSERT_TRUE(layer.writeFile(list, "new"));
  EXPECT_EQ(contentOf(list), "new");
  struct stat info;
  ASSERT_EQ(stat(list.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // the old file's permissions stay
  EXPECT_EQ(layer.listFolder(tree.path("d/*"), true), (Strings{"VNTRLlaylist.pls"}));

  // A write-protected file is not replaced, as on Windows, until its
  // attributes are cleared.
  chmod(list.c_str(), 0444);
  EXPECT_FALSE(layer.writeFile(list, "newer"));
  EXPECT_FALSE(layer.copyFile(list, list));
  EXPECT_EQ(contentOf(list), "new");
  ASSERT_TRUE(layer.clearAttributes(list));
  EXPECT_EQ(layer.attributes(list), 0u);
  EXPECT_TRUE(layer.writeFile(list, "newer"));
  EXPECT_EQ(contentOf(list), "newer");

  EXPECT_FALSE(layer.writeFile(tree.path("nowhere/x.pls"), "x"));
  EXPECT_FALSE(layer.writeFile(tree.folder("d/sub"), "x"));
  EXPECT_TRUE(layer.copyFile(list, tree.path("d/copy.pls")));
  EXPECT_EQ(contentOf(tree.path("d/copy.pls")), "newer");
  EXPECT_FALSE(layer.copyFile(tree.path("d/missing"), tree.path("d/copy.pls")));
  EXPECT_EQ(layer.listFolder(tree.path("d/*"), false), (Strings{"copy.pls", "VNTRLlaylist.pls"}));

  // Written in pieces: the same safe replace, the pieces in order.
  const auto pieces = [](const Strings& parts) {
    return [parts](const ContentSink& sink) {
      for (const std::string& part : parts) sink(part);
    };
  };
  ASSERT_TRUE(layer.writeFileInPieces(list, pieces({"File1=a", "", "\r\nFile2=", std::string(70000, 'b')})));
  EXPECT_EQ(contentOf(list), "File1=a\r\nFile2=" + std::string(70000, 'b'));
  ASSERT_EQ(stat(list.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // as clearAttributes left it
  chmod(list.c_str(), 0444);
  EXPECT_FALSE(layer.writeFileInPieces(list, pieces({"lost"})));
  EXPECT_EQ(contentOf(list), "File1=a\r\nFile2=" + std::string(70000, 'b'));
  EXPECT_FALSE(layer.writeFileInPieces(tree.path("nowhere/x.pls"), pieces({"x"})));
  // No temporary file is left behind (a fresh layer lists the folder again).
  EXPECT_EQ(layerFor(tree, tree.path("vantorel")).listFolder(tree.path("d/*"), true),
            (Strings{"copy.pls", "sub", "VNTRLlaylist.pls"}));
}

TEST(PosixFiles, TextFilesMayEndTheirLinesAtALoneLineFeed) {
  TempTree tree;
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  const std::string list = tree.file("list.txt", "/m/a.mp3\n/m/b\xC3\xA9.mp3\r\n/m/c/\n");
  EXPECT_EQ(layer.readTextFile(list), "/m/a.mp3\r\n/m/b\xC3\xA9.mp3\r\n/m/c/\r\n");
  EXPECT_EQ(layer.readFile(tree.path("missing")), std::nullopt);
  EXPECT_EQ(layer.readFile(tree.folder("dir")), std::nullopt);
}

// --- Programs and processes -----------------------------------------------------

TEST(PosixPrograms, PlayersAreFoundInThePathOrByTheirPath) {
  TempTree tree;
  const std::string bin = tree.folder("bin") + "/";
  const std::string player = tree.file("bin/player", "#!/bin/sh\n", 0755);
  tree.file("bin/notes", "text", 0644);
  tree.folder("bin/folder");
  tree.file("other/late", "#!/bin/sh\n", 0755);
  tree.file("bin/late", "text", 0644);  // an earlier folder's file that cannot run
  PosixPlatform layer =
      layerFor(tree, tree.path("vantorel"), "relative:" + bin + "::" + tree.path("other"));
  const struct {
    std::string setting;
    std::optional<std::string> want;
  } cases[] = {
      {"player", player},
      {"late", tree.path("other/late")},
      {"notes", std::nullopt},
      {"folder", std::nullopt},
      {"missing", std::nullopt},
      {player, player},
      {tree.path("bin/notes"), std::nullopt},
      {tree.path("bin/folder"), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(layer.findProgram(c.setting), c.want) << c.setting;
}

TEST(PosixPrograms, CommandLinesSplitByTheWindowsRules) {
  const struct {
    std::string line;
    Strings want;
  } cases[] = {
      {"\"/usr/bin/mpv\" --playlist=\"/home/u/My Music/VNTRLlaylist.pls\"",
       {"/usr/bin/mpv", "--playlist=/home/u/My Music/VNTRLlaylist.pls"}},
      {"xdg-open \"/home/u/.config/vantorel/VNTRL.INI\"",
       {"xdg-open", "/home/u/.config/vantorel/VNTRL.INI"}},
      {"prog  a\tb ", {"prog", "a", "b"}},
      {"\"C:\\dir\\p.exe\" \"a\\\"b\" c\\\\d \"e\\\\\" f", {"C:\\dir\\p.exe", "a\"b", "c\\\\d", "e\\", "f"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p \"a\"\"b\" \"\"", {"p", "a\"b", ""}},
      {"p \"a b\"c d", {"p", "a bc", "d"}},
      {"\"my prog\"x y", {"my prog", "x", "y"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitWindowsCommandLine(c.line), c.want) << c.line;
}

TEST(PosixPrograms, ShowStatesThatMpvUnderstands) {
  const struct {
    const char* program;
    int state;
    Strings want;
  } cases[] = {
      {"/usr/bin/mpv", kShowMinimize, {"--window-minimized=yes"}},
      {"/usr/bin/mpv", 2, {"--window-minimized=yes"}},
      {"/usr/bin/mpv", 7, {"--window-minimized=yes"}},
      {"/usr/bin/mpv", 3, {"--window-maximized=yes"}},
      {"/usr/bin/mpv", kShowNormal, {}},
      {"/usr/bin/mpv", kShowHide, {}},
      {"/usr/bin/vlc", kShowMinimize, {}},
      {"/opt/mpv/bin/mpvx", kShowMinimize, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(showStateArguments(c.program, c.state), c.want) << c.program << c.state;
}

TEST(PosixPrograms, StartedProcessesGetTheirArgumentsAndRunDetached) {
  TempTree tree;
  const std::string record = tree.path("record.txt");
  // Records its arguments, its standard input and output, and whether it
  // shares this process's session.
  const std::string script =
      "#!/bin/sh\n"
      "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1)\n"
      "sid=$(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f4)\n"
      "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
      "  printf '%s\\n%s\\n%s\\nEND\\n' \"$in\" \"$out\" \"$sid\"; } > '" + record + "'\n";
  const std::string spaced = tree.file("my bin/rec order", script, 0755);
  const std::string mpv = tree.file("bin/mpv", script, 0755);
  tree.file("bin/dead", script, 0644);
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"), tree.path("bin"));
  const std::string session = std::to_string(getsid(0));

  const struct {
    std::string line;
    int state;
    std::string arguments;
  } cases[] = {
      {"\"" + spaced + "\" --playlist=\"/m/a b & c %20 #1 \xC3\xA9\xE2\x82\xAC.m3u8\" \"x\\\"y\"",
       kShowMinimize, "[--playlist=/m/a b & c %20 #1 \xC3\xA9\xE2\x82\xAC.m3u8]\n[x\"y]\n"},
      {"\"" + mpv + "\" --playlist=\"/m/list.m3u8\"", kShowMinimize,
       "[--window-minimized=yes]\n[--playlist=/m/list.m3u8]\n"},
      {"mpv one", kShowNormal, "[one]\n"},
  };
  for (const auto& c : cases) {
    unlink(record.c_str());
    ASSERT_TRUE(layer.startProcess(c.line, c.state)) << c.line;
    const std::string got = awaitFile(record);
    std::istringstream lines(got.substr(c.arguments.size()));
    EXPECT_EQ(got.substr(0, c.arguments.size()), c.arguments) << c.line;
    std::string in, out, sid;
    std::getline(lines, in);
    std::getline(lines, out);
    std::getline(lines, sid);
    EXPECT_EQ(in, "/dev/null");
    EXPECT_EQ(out, "/dev/null");
    EXPECT_NE(sid, session);
    EXPECT_FALSE(sid.empty());
  }
  EXPECT_FALSE(layer.startProcess("dead x", kShowNormal));
  EXPECT_FALSE(layer.startProcess("\"" + tree.path("bin/missing") + "\" x", kShowNormal));
  EXPECT_FALSE(layer.startProcess("", kShowNormal));
}

TEST(PosixScreenless, DialogsThatNobodyCanSeeAreCancelledElseClosed) {
  const struct {
    const char* name;
    std::vector<DialogControl> controls;
    std::string want;
  } cases[] = {
      {"cancel button", {dialogControl(1, ControlKind::Button, "OK", {}, true),
                         dialogControl(2, ControlKind::Button, "Cancel", {}, true)}, "click 2"},
      {"no control 2", {dialogControl(101, ControlKind::DefaultButton, "New", {}, true)}, "close"},
      {"label 2", {dialogControl(2, ControlKind::Label, "x", {}, false)}, "close"},
  };
  for (const auto& c : cases) {
    DialogDescription dialog;
    dialog.name = c.name;
    dialog.controls = c.controls;
    std::string seen;
    const int result = answerUnseen(dialog, [&](const DialogEvent& event) -> std::optional<int> {
      seen = event.kind == DialogEvent::Kind::Click ? "click " + std::to_string(event.id)
                                                    : "close";
      return 7;
    });
    EXPECT_EQ(seen, c.want) << c.name;
    EXPECT_EQ(result, 7) << c.name;
  }
}

TEST(PosixScreenless, AFirstRunWithoutADisplayEnds) {
  // The language dialog is shown again after each close: without a screen it
  // is cancelled, and the run ends instead of asking for ever.
  TempTree tree;
  layShared(tree);
  const std::string executable = tree.file("usr/bin/vantorel", "", 0755);
  const std::string list = tree.file("list.txt", tree.path("a.mp3") + "\n");
  tree.file("a.mp3");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    PosixEnvironment environment;
    environment.executable = executable;
    environment.dataFolder = tree.path("share/vantorel/");
    environment.configHome = tree.path("home/.config");
    environment.arguments = {"mpv:" + list};
    PosixPlatform layer(environment, nullptr);
    _exit(runVantorel(layer) == 0 ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(fs::exists(tree.path("home/.config/vantorel/Default.LNG")));
  EXPECT_FALSE(fs::exists(tree.path("home/.config/vantorel/VNTRLlaylist.m3u8")));
}

TEST(PosixPrograms, WhatLinuxDoesNotHave) {
  TempTree tree;
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  const HostConventions host = layer.conventions();
  EXPECT_EQ(host.separator, '/');
  EXPECT_FALSE(host.singleCommandLine);
  EXPECT_TRUE(host.lineFeedEndsLines);
  EXPECT_EQ(host.editor, "xdg-open");
  EXPECT_EQ(layer.readRegistryText("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                   "ProgramFilesDir", RegistryView::Programs32),
            std::nullopt);
  EXPECT_EQ(layer.windowsFolder(), std::nullopt);
  EXPECT_EQ(layer.systemFolder(), std::nullopt);
  EXPECT_EQ(layer.shortPath(tree.root), std::nullopt);
  bool exact = false;
  EXPECT_EQ(layer.ansiFromUtf8("\xD0\x96\xE4\xB8\xAD", &exact), "\xD0\x96\xE4\xB8\xAD");
  EXPECT_TRUE(exact);
  // Names are bytes: what is no UTF-8 is kept both ways, and exactly.
  EXPECT_EQ(layer.ansiToUtf8("caf\xE9"), "caf\xE9");
  exact = false;
  EXPECT_EQ(layer.ansiFromUtf8("caf\xE9", &exact), "caf\xE9");
  EXPECT_TRUE(exact);
}

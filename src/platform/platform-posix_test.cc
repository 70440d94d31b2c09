#include "platform/platform-posix.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
  // below base: the system's temporary folder unless another is named
  explicit TempTree(const std::string& base = fs::temp_directory_path().string()) {
    std::string pattern = (fs::path(base) / "vantorel-posix-XXXXXX").string();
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

// Every name in a folder, sorted, dot files included.
Strings namesIn(const std::string& folder) {
  Strings names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs body in a child process as the user and group 65534 with the given
// supplementary groups where this process is root (as itself otherwise), and
// returns the child's exit status: 0 when body returned true.
int runAsNobody(const std::vector<gid_t>& groups, const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(groups.size(), groups.data()) != 0 || setgid(65534) != 0 ||
                           setuid(65534) != 0))
      _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What body returns, made in a child process as runAsNobody runs it;
// "(failed)" when the child did not end well.
std::string textAsNobody(const std::vector<gid_t>& groups, const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "(failed)";
  const int status = runAsNobody(groups, [&] {
    close(pipeEnds[0]);
    const std::string text = body();
    return write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  });
  close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipeEnds[0]);
  return status == 0 ? text : "(failed)";
}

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

  // Without a configuration it is a first run again, which adds only what
  // is missing.
  fs::remove(user + "VNTRL.INI");
  tree.file("home/.config/vantorel/VNTRL_Look.INI", "my look");
  layerFor(tree, executable).programFilePath();
  EXPECT_EQ(contentOf(user + "VNTRL.INI"), contentOf(tree.path("share/vantorel/VNTRL.INI")));
  EXPECT_EQ(contentOf(user + "VNTRL_Look.INI"), "my look");
}

// A first run that ended half-way (killed, or the disk full) left some of
// the shared files: every later run copies what is missing, never over a
// file of the user's and never Default.LNG, the first run's choice.
TEST(PosixProgramFolder, EveryRunCopiesTheSharedFilesTheUsersFolderLacks) {
  TempTree tree;
  layShared(tree);
  tree.file("share/vantorel/Language/Default.LNG", "1=shared default\r\n");
  const std::string executable = tree.file("usr/bin/vantorel", "", 0755);
  const std::string user = tree.path("home/.config/vantorel/");
  using Copies = std::vector<std::pair<std::string, std::string>>;  // user's file, shared file
  const struct {
    const char* name;
    Strings present;  // in the user's folder before the run, with "mine" in them
    Copies copied;    // what the run copies there
  } cases[] = {
      {"configuration and look only",
       {"VNTRL.INI", "VNTRL_Look.INI"},
       {{"Language/English.LNG", "Language/English.LNG"},
        {"Language/Deutsch.LNG", "Language/Deutsch.LNG"},
        {"Language/English.cfg", "Language/English.cfg"}}},
      {"one language file, spelt otherwise",
       {"VNTRL.INI", "language/english.lng"},
       {{"VNTRL_Look.INI", "VNTRL_Look.INI"},
        {"language/Deutsch.LNG", "Language/Deutsch.LNG"},
        {"language/English.cfg", "Language/English.cfg"}}},
      {"look only",
       {"VNTRL_Look.INI"},
       {{"VNTRL.INI", "VNTRL.INI"},
        {"Language/English.LNG", "Language/English.LNG"},
        {"Language/Deutsch.LNG", "Language/Deutsch.LNG"},
        {"Language/English.cfg", "Language/English.cfg"}}},
  };
  for (const auto& c : cases) {
    fs::remove_all(user);
    for (const std::string& name : c.present) tree.file("home/.config/vantorel/" + name, "mine");
    layerFor(tree, executable).programFilePath();
    for (const std::string& name : c.present) EXPECT_EQ(contentOf(user + name), "mine") << c.name;
    for (const auto& [mine, shared] : c.copied)
      EXPECT_EQ(contentOf(user + mine), contentOf(tree.path("share/vantorel/") + shared))
          << c.name << ": " << mine;
    // Nothing else: no Default.LNG, no second Language folder.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(user)) files += entry.is_regular_file();
    EXPECT_EQ(files, c.present.size() + c.copied.size()) << c.name;
  }
}

// VNTRL.INI, the mark of a first run that was done, comes last: while a
// shared file cannot be copied (here the user's Language folder cannot be
// written), it is not copied either, so the next run tries again.
TEST(PosixProgramFolder, TheConfigurationIsCopiedOnlyOnceEveryOtherSharedFileIsThere) {
  TempTree tree;
  layShared(tree);
  chmod(tree.root.c_str(), 0755);
  const std::string executable = tree.file("usr/bin/vantorel", "", 0755);
  const std::string user = tree.folder("home/.config/vantorel") + "/";
  tree.folder("home/.config/vantorel/Language");
  chown(user.c_str(), 65534, 65534);
  chmod(user.c_str(), 0755);
  chmod((user + "Language").c_str(), 0555);
  for (const std::string folder : {"home", "home/.config"}) chmod(tree.path(folder).c_str(), 0755);
  EXPECT_EQ(runAsNobody({}, [&] {
              layerFor(tree, executable).programFilePath();
              return true;
            }),
            0);
  EXPECT_FALSE(fs::exists(user + "VNTRL.INI"));
  EXPECT_TRUE(fs::exists(user + "VNTRL_Look.INI"));

  chmod((user + "Language").c_str(), 0755);
  chown((user + "Language").c_str(), 65534, 65534);
  EXPECT_EQ(runAsNobody({}, [&] {
              layerFor(tree, executable).programFilePath();
              return true;
            }),
            0);
  EXPECT_EQ(contentOf(user + "VNTRL.INI"), contentOf(tree.path("share/vantorel/VNTRL.INI")));
  EXPECT_EQ(contentOf(user + "Language/English.LNG"),
            contentOf(tree.path("share/vantorel/Language/English.LNG")));
}

// Where /proc/self/exe cannot be read, the program's file is found by the
// name it was started by; never is the current folder taken for its own.
TEST(PosixProgramFolder, TheProgramFileIsFoundByItsNameWhereProcCannotTellIt) {
  TempTree tree;
  const std::string program = tree.file("opt/app/vantorel", "", 0755);
  tree.file("opt/app/text-only", "", 0644);
  tree.folder("opt/app/folder");
  tree.file("relative/vantorel", "", 0755);
  ASSERT_EQ(symlink(program.c_str(), tree.path("bin-link").c_str()), 0);
  tree.folder("bin");
  ASSERT_EQ(symlink(program.c_str(), tree.path("bin/vantorel").c_str()), 0);
  const std::string opt = tree.path("opt");
  const std::string path = "relative:" + tree.path("opt/app/folder") + ":" + tree.path("bin");
  const struct {
    std::optional<std::string> procExe;
    std::string startedAs;
    std::string currentFolder;
    std::optional<std::string> want;
  } cases[] = {
      {program, "whatever", "/", program},
      {tree.path("bin-link"), "", "/", program},
      {std::nullopt, program, "/", program},
      {std::nullopt, tree.path("bin-link"), "/", program},
      {std::nullopt, "app/vantorel", opt, program},
      {std::nullopt, "./app/../app/vantorel", opt, program},
      {std::nullopt, "vantorel", opt, program},   // in PATH's second absolute folder, by a link
      {std::nullopt, "text-only", tree.path("opt/app"), std::nullopt},
      {std::nullopt, "folder", tree.path("opt/app"), std::nullopt},
      {std::nullopt, "app/missing", opt, std::nullopt},
      {std::nullopt, "app/vantorel", "", std::nullopt},
      {std::nullopt, "", opt, std::nullopt},
      {tree.path("gone (deleted)"), "vantorel", "/", program},
  };
  for (const auto& c : cases)
    EXPECT_EQ(findExecutable(c.procExe, c.startedAs, path, c.currentFolder), c.want)
        << c.procExe.value_or("-") << " " << c.startedAs;
  // The relative folder in PATH would have given the current folder's file.
  EXPECT_EQ(findExecutable(std::nullopt, "vantorel", "relative", tree.root), std::nullopt);
}

TEST(PosixProgramFolder, BuiltInMessagesAreGermanWhereTheLocaleIs) {
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool german;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", true},
      {nullptr, "de_AT", "en_GB.UTF-8", true},
      {"de_CH.UTF-8", "en_US", "en_US", true},
      {"", "", "de", true},
      {"C.UTF-8", nullptr, "de_DE.UTF-8", false},
      {nullptr, "en_US.UTF-8", "de_DE.UTF-8", false},
      {nullptr, nullptr, "fr_FR", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(germanLocale(c.lcAll, c.lcMessages, c.lang), c.german)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
}

// A run that has no usable folder for the user's files, or cannot find its
// own program file, does not start: it says what is wrong, in English or
// German, and its program folder is none where anything could be read or
// written (neither the executable's folder nor the current one).
TEST(PosixProgramFolder, ARunWithoutAUsableFolderSaysWhyAndDoesNotStart) {
  TempTree tree;
  layShared(tree);
  chmod(tree.root.c_str(), 0755);
  const std::string executable = tree.file("usr/bin/vantorel", "", 0755);
  tree.file("usr/bin/VNTRL_Look.INI", "planted");  // no VNTRL.INI: installed mode
  tree.file("a-file", "x");
  tree.folder("locked/vantorel");
  chmod(tree.path("locked/vantorel").c_str(), 0555);
  chown(tree.path("locked/vantorel").c_str(), 65534, 65534);
  const struct {
    const char* name;
    std::string executable;
    std::string configHome;
    bool german;
    bool asNobody;
    Strings said;  // parts of the message
  } cases[] = {
      {"no home", executable, "", false, false, {"HOME is not set", "XDG_CONFIG_HOME"}},
      {"kein home", executable, "", true, false, {"HOME ist nicht", "XDG_CONFIG_HOME"}},
      {"below a file", executable, tree.path("a-file/config"), false, false,
       {"cannot create the folder", tree.path("a-file/config/vantorel/"), std::strerror(ENOTDIR)}},
      {"unter einer Datei", executable, tree.path("a-file/config"), true, false,
       {"nicht anlegen", tree.path("a-file/config/vantorel/"), std::strerror(ENOTDIR)}},
      {"not writable", executable, tree.path("locked"), false, true,
       {"cannot write into the folder", tree.path("locked/vantorel/"), std::strerror(EACCES)}},
      {"no program file", "", tree.path("home"), false, false,
       {"cannot find its own program file", "(\"./vantorel\")"}},
      {"keine Programmdatei", "", tree.path("home"), true, false,
       {"findet seine eigene Programmdatei nicht", "(\"./vantorel\")"}},
  };
  for (const auto& c : cases) {
    const auto problem = [&] {
      PosixEnvironment environment;
      environment.executable = c.executable;
      environment.startedAs = "./vantorel";
      environment.dataFolder = tree.path("share/vantorel/");
      environment.configHome = c.configHome;
      environment.german = c.german;
      PosixPlatform layer(environment, nullptr);
      const std::optional<std::string> text = layer.startProblem();
      return text ? *text + "\n@" + layer.programFilePath() : std::string("(none)");
    };
    const std::string said = c.asNobody ? textAsNobody({}, problem) : problem();
    for (const std::string& part : c.said)
      EXPECT_NE(said.find(part), std::string::npos) << c.name << ": " << said;
    EXPECT_EQ(said.substr(said.rfind('@') + 1), "/dev/null/vantorel") << c.name;
  }
  EXPECT_EQ(namesIn(tree.path("usr/bin")), (Strings{"VNTRL_Look.INI", "vantorel"}));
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
      return true;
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

// Making a file writable gives the owner's write bit to the owner's own file
// and nothing else: never a bit for the group or others, never a change
// through a symbolic link (it would reach whatever file the link names).
TEST(PosixFiles, ClearingAttributesOnlyGivesTheOwnerWriteAccessToItsOwnFile) {
  TempTree tree;
  const bool root = geteuid() == 0;
  const uid_t other = 65534;  // as root: a file of another user
  const struct {
    const char* name;
    mode_t mode;
    bool foreign;       // owned by another user (only where this process is root)
    const char* link;   // the path handed over is a link to the file
    bool want;
    mode_t wantMode;
  } cases[] = {
      {"own-read-only", 0444, false, nullptr, true, 0644},
      {"own-group-read", 0440, false, nullptr, true, 0640},
      {"own-writable", 0604, false, nullptr, true, 0604},
      {"own-behind-link", 0444, false, "link-to-own", false, 0444},
      {"foreign", 0644, true, nullptr, false, 0644},
      {"foreign-bashrc", 0644, true, "planted-playlist", false, 0644},
      {"foreign-read-only", 0444, true, nullptr, false, 0444},
  };
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  for (const auto& c : cases) {
    if (c.foreign && !root) continue;  // only root can make such a file
    const std::string file = tree.file(c.name, "content", c.mode);
    if (c.foreign) {
      ASSERT_EQ(chown(file.c_str(), other, other), 0);
    }
    std::string handed = file;
    if (c.link) {
      handed = tree.path(c.link);
      ASSERT_EQ(symlink(file.c_str(), handed.c_str()), 0);
    }
    EXPECT_EQ(layer.clearAttributes(handed), c.want) << c.name;
    struct stat info;
    ASSERT_EQ(lstat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.wantMode) << c.name;
    EXPECT_EQ(info.st_uid, c.foreign ? other : geteuid()) << c.name;
    if (c.link) {
      ASSERT_EQ(lstat(handed.c_str(), &info), 0);
      EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.name;
    }
  }
  EXPECT_FALSE(layer.clearAttributes(tree.path("missing")));
}

// A playlist that is a symbolic link stays one: the file it finally leads to
// gets the new content, through a temporary file in that file's own folder
// (here on another file system where /dev/shm is one). A link that leads
// nowhere yet gets its target written; a loop of links is no file at all.
TEST(PosixFiles, ALinkedPlaylistStaysALinkAndWhatItLeadsToIsReplaced) {
  TempTree tree;
  TempTree elsewhere(fs::is_directory("/dev/shm") ? "/dev/shm" : tree.root);
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  const std::string real = elsewhere.file("real.m3u8", "old", 0640);
  tree.folder("d");
  tree.folder("lists");
  const std::string list = tree.path("d/VNTRLlaylist.m3u8");
  ASSERT_EQ(symlink("../lists/middle", list.c_str()), 0);
  ASSERT_EQ(symlink(real.c_str(), tree.path("lists/middle").c_str()), 0);
  const std::string dangling = tree.path("d/VNTRLlaylist.pls");
  ASSERT_EQ(symlink("../lists/later.pls", dangling.c_str()), 0);
  const std::string loop = tree.path("d/VNTRLlaylist.xspf");
  ASSERT_EQ(symlink("VNTRLlaylist.xspf", loop.c_str()), 0);

  ASSERT_TRUE(layer.writeFile(list, "new"));
  ASSERT_TRUE(layer.writeFileInPieces(dangling, [](const ContentSink& sink) {
    sink("later ");
    sink("content");
    return true;
  }));
  EXPECT_FALSE(layer.writeFile(loop, "lost"));

  EXPECT_EQ(fs::read_symlink(list), "../lists/middle");
  EXPECT_EQ(fs::read_symlink(tree.path("lists/middle")), real);
  EXPECT_EQ(fs::read_symlink(dangling), "../lists/later.pls");
  EXPECT_EQ(fs::read_symlink(loop), "VNTRLlaylist.xspf");
  EXPECT_EQ(contentOf(real), "new");
  EXPECT_EQ(contentOf(tree.path("lists/later.pls")), "later content");
  struct stat info;
  ASSERT_EQ(stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(namesIn(tree.path("d")),
            (Strings{"VNTRLlaylist.m3u8", "VNTRLlaylist.pls", "VNTRLlaylist.xspf"}));
  EXPECT_EQ(namesIn(tree.path("lists")), (Strings{"later.pls", "middle"}));
  EXPECT_EQ(namesIn(elsewhere.root), Strings{"real.m3u8"});
}

// The new file keeps the old one's group, and its owner where this process
// may give a file away (root); where it may not, the write still succeeds.
TEST(PosixFiles, ReplacedFilesKeepTheirOwnerAndGroupWherePermitted) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other users and groups need root to be made";
  TempTree tree;
  chmod(tree.root.c_str(), 0777);
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool asNobody;  // written by a process of user 65534 in group 100
    uid_t wantOwner;
    gid_t wantGroup;
  } cases[] = {
      {"root-users", 0, 100, 0660, false, 0, 100},
      {"nobody-users", 65534, 100, 0666, false, 65534, 100},
      {"nobody-writes-users", 65534, 100, 0664, true, 65534, 100},
      {"nobody-writes-root-group", 65534, 0, 0666, true, 65534, 65534},
      {"nobody-writes-roots-file", 0, 0, 0666, true, 65534, 65534},
  };
  for (const auto& c : cases) {
    const std::string file = tree.file(c.name, "old", c.mode);
    ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
    const auto write = [&] { return layerFor(tree, tree.path("vantorel")).writeFile(file, "new"); };
    if (c.asNobody) {
      EXPECT_EQ(runAsNobody({100}, write), 0) << c.name;
    } else {
      EXPECT_TRUE(write()) << c.name;
    }
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(contentOf(file), "new") << c.name;
    EXPECT_EQ(info.st_uid, c.wantOwner) << c.name;
    EXPECT_EQ(info.st_gid, c.wantGroup) << c.name;
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.name;
  }
}

// A name as long as a name may be (an extension of 240 letters) is written:
// the temporary file's name does not grow with it.
TEST(PosixFiles, APlaylistWithTheLongestNameIsWritten) {
  TempTree tree;
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  const std::string name = "VNTRLlaylist." + std::string(240, 'x');
  const std::string list = tree.folder("d") + "/" + name;
  ASSERT_TRUE(layer.writeFileInPieces(list, [](const ContentSink& sink) {
    sink("new");
    return true;
  }));
  EXPECT_EQ(contentOf(list), "new");
  EXPECT_EQ(namesIn(tree.path("d")), Strings{name});
}

namespace {

// What killAWriteHalfWay saw: whether the child got as far as the write
// (it had handed the first MiB over when it was killed), and how it ended.
struct KilledWrite {
  bool reached = false;
  int status = 0;
};

// Writes `list` in a child process and kills it once the first MiB of the
// content has been handed over. With `hideProc` the child first hides /proc
// from itself in a mount namespace of its own, and ends with 2 where it
// cannot.
KilledWrite killAWriteHalfWay(const TempTree& tree, const std::string& list, bool hideProc) {
  KilledWrite killed;
  int told[2];
  if (pipe(told) != 0) return killed;
  const pid_t child = fork();
  if (child < 0) return killed;
  if (child == 0) {
    if (hideProc &&
        (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
         mount("none", "/proc", "tmpfs", 0, nullptr) != 0))
      _exit(2);
    PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
    layer.writeFileInPieces(list, [&](const ContentSink& sink) {
      sink(std::string(1 << 20, 'x'));
      (void)!write(told[1], "w", 1);
      pause();
      return true;
    });
    _exit(0);
  }
  close(told[1]);
  char byte = 0;
  killed.reached = read(told[0], &byte, 1) == 1;
  close(told[0]);
  kill(child, SIGKILL);
  waitpid(child, &killed.status, 0);
  return killed;
}

}  // namespace

// A write killed half-way leaves the old file and nothing else. Temporary
// files that runs killed at another moment left (named by the program, not
// locked by a run that still writes) go with the next write into the
// folder; names of any other kind stay.
TEST(PosixFiles, AKilledWriteLeavesNothingAndLeftTemporariesAreRemoved) {
  TempTree tree;
  const std::string folder = tree.folder("d") + "/";
  const std::string list = tree.file("d/VNTRLlaylist.m3u8", "old");
  ASSERT_TRUE(killAWriteHalfWay(tree, list, false).reached);
  EXPECT_EQ(namesIn(folder), Strings{"VNTRLlaylist.m3u8"});
  EXPECT_EQ(contentOf(list), "old");

  // What a kill between naming the temporary file and the rename leaves, one
  // that a run still writes (it holds its lock), and names that are not the
  // program's temporary files.
  tree.file("d/.vntrl-tmp-Ab3dEf9hIj0L", "left");
  const std::string live = tree.file("d/.vntrl-tmp-LiveRun00042", "live");
  const int lock = open(live.c_str(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const Strings others = {".vntrl-tmp-short", ".vntrl-tmp-Ab3dEf9hIj0L2", ".VNTRLlaylist.m3u8.Ab3dEf",
                          "vntrl-tmp-Ab3dEf9hIj0L", ".vntrl-tmp-FolderFolder", ".vntrl-tmp-LinkLinkLink"};
  for (const std::string& name : others) {
    if (name == ".vntrl-tmp-FolderFolder") {
      tree.folder("d/" + name);
    } else if (name == ".vntrl-tmp-LinkLinkLink") {
      ASSERT_EQ(symlink("VNTRLlaylist.m3u8", (folder + name).c_str()), 0);
    } else {
      tree.file("d/" + name, "other");
    }
  }
  Strings want = others;
  want.push_back(".vntrl-tmp-LiveRun00042");
  want.push_back("VNTRLlaylist.m3u8");
  std::sort(want.begin(), want.end());
  ASSERT_TRUE(layerFor(tree, tree.path("vantorel")).writeFile(list, "new"));
  EXPECT_EQ(namesIn(folder), want);
  EXPECT_EQ(contentOf(list), "new");
  // Once that run has ended, its file goes too.
  close(lock);
  ASSERT_TRUE(layerFor(tree, tree.path("vantorel")).writeFile(list, "newer"));
  want.erase(std::find(want.begin(), want.end(), ".vntrl-tmp-LiveRun00042"));
  EXPECT_EQ(namesIn(folder), want);
  EXPECT_EQ(contentOf(tree.path("d/.vntrl-tmp-LinkLinkLink")), "newer");
}

// Where a file without a name cannot be given one later (no /proc), the
// temporary file has a name of the program's own from the start: a write
// killed half-way leaves that name beside the old file, and the next write
// into the folder removes it.
TEST(PosixFiles, WithoutProcAKilledWriteLeavesANameTheNextWriteRemoves) {
  if (geteuid() != 0) GTEST_SKIP() << "hiding /proc needs a mount namespace of root";
  TempTree tree;
  const std::string folder = tree.folder("d") + "/";
  const std::string list = tree.file("d/VNTRLlaylist.m3u8", "old");
  const KilledWrite killed = killAWriteHalfWay(tree, list, true);
  if (!killed.reached && WIFEXITED(killed.status) && WEXITSTATUS(killed.status) == 2)
    GTEST_SKIP() << "no mount namespace can be made here";
  ASSERT_TRUE(killed.reached);
  const Strings left = namesIn(folder);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].substr(0, 11), ".vntrl-tmp-");
  EXPECT_EQ(left[0].size(), 23u);
  EXPECT_EQ(fs::file_size(folder + left[0]), 1u << 20);
  EXPECT_EQ(contentOf(list), "old");
  ASSERT_TRUE(layerFor(tree, tree.path("vantorel")).writeFile(list, "new"));
  EXPECT_EQ(namesIn(folder), Strings{"VNTRLlaylist.m3u8"});
  EXPECT_EQ(contentOf(list), "new");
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

// A started player gets only its standard streams: no other descriptor of
// this process (a parent waiting for the end of a pipe would wait until the
// player ends). It lists its own descriptors and then waits; apart from 0, 1
// and 2 it may only have its script open, as the shell keeps it.
TEST(PosixPrograms, StartedProcessesInheritNoOtherDescriptor) {
  TempTree tree;
  const std::string record = tree.path("record.txt");
  const std::string script = tree.file(
      "bin/lister",
      // The output goes to the record for good first: a redirection of a
      // single command would keep a copy of the old output open meanwhile.
      "#!/bin/sh\n"
      "exec > '" + record + ".part'\n"
      "ls -l /proc/$$/fd\n"
      "echo $$\n"
      "echo END\n"
      "exec > /dev/null\n"
      "mv '" + record + ".part' '" + record + "'\n"
      "exec sleep 20\n",
      0755);
  PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
  // Descriptors without close-on-exec: a file at 9, as a shell's "9<file"
  // leaves it, and the write end of a pipe whose reader waits for its end.
  const int marker = open(tree.file("marker", "m").c_str(), O_RDONLY);
  ASSERT_GE(marker, 0);
  ASSERT_EQ(dup2(marker, 9), 9);
  close(marker);
  int waiting[2];
  ASSERT_EQ(pipe(waiting), 0);

  ASSERT_TRUE(layer.startProcess("\"" + script + "\"", kShowNormal));
  close(9);
  close(waiting[1]);
  std::istringstream lines(awaitFile(record));
  std::string pid, line;
  Strings others;
  while (std::getline(lines, line) && line != "END") {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) {  // "total 0", the shell's process number
      if (line.find(' ') == std::string::npos) pid = line;
      continue;
    }
    const size_t space = line.rfind(' ', arrow - 1);
    const int fd = std::stoi(line.substr(space + 1, arrow - space - 1));
    if (fd > 2 && line.substr(arrow + 4) != script) others.push_back(line);
  }
  EXPECT_EQ(others, Strings{});
  // The pipe's reader sees its end while the player still runs.
  pollfd end{waiting[0], POLLIN, 0};
  EXPECT_EQ(poll(&end, 1, 5000), 1);
  char byte;
  EXPECT_EQ(read(waiting[0], &byte, 1), 0);
  close(waiting[0]);
  if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
}

// A started player handles every signal in the default way, whatever this
// process ignores or blocks (after kill -TERM a player that ignored it would
// play on).
TEST(PosixPrograms, StartedProcessesHandleEverySignalInTheDefaultWay) {
  TempTree tree;
  const std::string record = tree.path("record.txt");
  const std::string script = tree.file(
      "bin/signals",
      // Read by the shell itself before it starts any command: around a
      // fork it blocks signals for a moment.
      "#!/bin/sh\n"
      "exec > '" + record + ".part'\n"
      "while read -r key value; do\n"
      "  case $key in SigBlk:|SigIgn:) echo \"$key $value\";; esac\n"
      "done < /proc/$$/status\n"
      "echo END\n"
      "exec > /dev/null\n"
      "mv '" + record + ".part' '" + record + "'\n",
      0755);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int s : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGPIPE, SIGALRM})
      signal(s, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    sigaddset(&blocked, SIGTERM);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    PosixPlatform layer = layerFor(tree, tree.path("vantorel"));
    _exit(layer.startProcess("\"" + script + "\"", kShowNormal) ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(awaitFile(record), "SigBlk: 0000000000000000\nSigIgn: 0000000000000000\nEND\n");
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

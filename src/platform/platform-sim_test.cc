/*
 * Pins down how a simulated Windows machine behaves: its files, registry texts, code pages,
 * process starts, message boxes and dialogs. A typical test builds a SimPlatform, sets up files,
 * faults or queued answers, makes the calls a program would make, and then compares the results
 * with the state left behind and with the entries in events. Setup and queries such as addFile,
 * attributes and fileContent add no event, so the tests can count events exactly. A scenario that
 * contradicts itself throws ScenarioError, whereas a failure a program could meet comes back as
 * false or an empty result.
 */
#include "platform/platform-sim.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using Strings = std::vector<std::string>;

// Runs f and hands back the text of the ScenarioError it throws. When nothing is thrown, the fixed
// text matches none of the expected messages or fragments, so a missing refusal fails the test
// with a readable value. Exceptions of other types pass through to the test framework.
std::string why(const std::function<void()>& f) {
  try {
    f();
  } catch (const ScenarioError& e) {
    return e.why;
  }
  return "(no ScenarioError)";
}

// --- Files and folders -------------------------------------------------------

TEST(SimPlatformFiles, NamesCompareWithoutCaseAndKeepTheirCase) {
  // The default program path puts Vantorel.exe in C:\Vantorel, which is why the listing at the end
  // names it although the test adds only Default.LNG there.
  SimPlatform sim;
  sim.addFile("C:\\Vantorel\\Default.LNG", "1=x");
  sim.addFile("C:\\Data\\\xC9t\xE9.txt", "accents");  // "Été.txt" in code page 1252

  EXPECT_TRUE(sim.fileExists("c:\\VANTOREL\\default.lng"));
  EXPECT_EQ(sim.readFile("C:\\vantorel\\DEFAULT.lng"), "1=x");
  // Case folding covers accented letters in their single-byte form as well: byte C9 is the capital
  // of E9, so all these spellings reach one file.
  EXPECT_EQ(sim.readFile("C:\\DATA\\\xC9T\xC9.TXT"), "accents");
  EXPECT_EQ(sim.readFile("C:\\data\\\xE9t\xE9.txt"), "accents");

  // Overwriting through another spelling keeps the stored name.
  ASSERT_TRUE(sim.writeFile("C:\\VANTOREL\\default.lng", "2=y"));
  EXPECT_EQ(sim.fileContent("C:\\Vantorel\\Default.LNG"), "2=y");
  EXPECT_EQ(sim.listFolder("C:\\Vantorel\\*", false), (Strings{"Vantorel.exe", "Default.LNG"}));
}

TEST(SimPlatformFiles, PathsAreReadAsWindowsReadsThem) {
  SimPlatform sim;
  sim.addFile("C:\\Music\\Rock\\a.mp3", "A");
  // The spellings cover forward slashes, a doubled backslash, dot segments, trailing dots and
  // spaces, and letter case. No folder Pop exists, so "Pop\.." must be resolved on the text of the
  // path alone, without looking for the folder.
  const Strings samePath = {"C:/Music/Rock/a.mp3", "C:\\Music\\\\Rock\\a.mp3",
                            "C:\\Music\\Pop\\..\\Rock\\.\\a.mp3", "C:\\Music\\Rock\\a.mp3. .",
                            "c:\\music\\rock\\A.MP3"};
  for (const std::string& path : samePath) EXPECT_EQ(sim.readFile(path), "A") << path;
  // None of these may reach the file: a path without a drive, a server share, a file name with a
  // trailing backslash, a wildcard where a name is needed, and a path relative to the current
  // folder of a drive.
  const Strings noFile = {"Music\\Rock\\a.mp3", "\\\\server\\share\\a.mp3",
                          "C:\\Music\\Rock\\a.mp3\\", "C:\\Music\\Rock\\a?.mp3", "C:a.mp3"};
  for (const std::string& path : noFile) EXPECT_FALSE(sim.readFile(path)) << path;
}

TEST(SimPlatformFiles, ListingFollowsTheOrderOfAdditionWithImpliedFolders) {
  // Passing a program path creates that file and its parent folders first, so Vantorel comes
  // before Other in C:\Tools and the program heads its own folder.
  SimPlatform sim("C:\\Tools\\Vantorel\\Vantorel.exe");
  sim.addFile("C:\\Tools\\Vantorel\\b.txt");
  sim.addFile("C:\\Tools\\Vantorel\\Language\\English.LNG");  // implies "Language"
  sim.addFile("C:\\Tools\\Vantorel\\a.txt");
  // The folder exists already through English.LNG. Adding it again may change its attributes but
  // must not move it behind a.txt.
  sim.addFolder("C:\\Tools\\Vantorel\\Language\\", kAttributeHidden);  // keeps its place
  sim.addFile("C:\\Tools\\Other\\x.txt");
  sim.addFile("C:\\Tools\\Vantorel\\Vantorel.exe", "MZ");  // the program stays first

  EXPECT_EQ(sim.listFolder("C:\\Tools\\Vantorel\\*", true),
            (Strings{"Vantorel.exe", "b.txt", "Language", "a.txt"}));
  EXPECT_EQ(sim.listFolder("C:\\Tools\\*", true), (Strings{"Vantorel", "Other"}));
  EXPECT_EQ(sim.listFolder("C:\\*", true), (Strings{"Tools"}));
  EXPECT_EQ(sim.readFile("C:\\Tools\\Vantorel\\Vantorel.exe"), "MZ");

  // A file written later comes last; an overwritten one keeps its place.
  sim.writeFile("C:\\Tools\\Vantorel\\new.txt", "n");
  sim.writeFile("C:\\Tools\\Vantorel\\b.txt", "b2");
  // The full listing of this folder above used up its one turn. Without this call the next listing
  // would come back empty.
  sim.forgetListedFolders();
  EXPECT_EQ(sim.listFolder("C:\\Tools\\Vantorel\\*", true),
            (Strings{"Vantorel.exe", "b.txt", "Language", "a.txt", "new.txt"}));
}

TEST(SimPlatformFiles, VisitingAFolderGivesTheListingWithEachEntrysKind) {
  SimPlatform sim;
  sim.addFile("C:\\d\\a.mp3");
  sim.addFolder("C:\\d\\Sub");
  sim.addFile("C:\\d\\h.mp3", "", kAttributeHidden);
  sim.addFolder("C:\\d\\s", kAttributeSystem);
  sim.addFile("C:\\d\\b.txt");
  // The masks cover everything, files by extension, a prefix that fits two folders (Sub and s),
  // and a folder that does not exist. Each runs with and without the hidden, system and folder
  // entries.
  for (const std::string mask :
       {"C:\\d\\*", "C:\\d\\*.mp3", "C:\\d\\s*", "C:\\none\\*"}) {
    for (const bool all : {false, true}) {
      std::vector<std::string> names;
      std::vector<bool> folders;
      sim.forgetListedFolders();  // a run lists all entries of a folder once
      sim.visitFolder(mask, all, [&](std::string_view name, bool folder) {
        names.emplace_back(name);
        folders.push_back(folder);
      });
      // The visit with all set has used the folder's turn, so listFolder needs a fresh start to be
      // comparable.
      sim.forgetListedFolders();
      EXPECT_EQ(names, sim.listFolder(mask, all)) << mask << all;
      // The folder flag handed to the visitor must agree with what folderExists says about the
      // same name. For the missing folder there are no names and the loop does not run.
      for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(folders[i], sim.folderExists("C:\\d\\" + names[i])) << mask << names[i];
    }
  }
  // A listing that fails part of the way gives the same entries.
  sim.setListingFailsAfter("C:\\d", 2);
  std::vector<std::string> names;
  sim.forgetListedFolders();
  // Here visitFolder reports the break by returning false, yet the two entries before it have been
  // delivered. The listFolder result below carries only the names, so a caller cannot tell from it
  // that the listing was cut short.
  EXPECT_FALSE(sim.visitFolder("C:\\d\\*", true,
                               [&](std::string_view name, bool) { names.emplace_back(name); }));
  EXPECT_EQ(names, (std::vector<std::string>{"a.mp3", "Sub"}));
  sim.forgetListedFolders();
  EXPECT_EQ(names, sim.listFolder("C:\\d\\*", true));
}

// As on the real layers, a run lists all entries of a folder once: listed
// again, under whatever spelling and mask, it names nothing and is complete.
// Listings of ordinary files only are not held back.
TEST(SimPlatformFiles, ARunListsAllEntriesOfAFolderOnce) {
  SimPlatform sim;
  sim.addFile("C:\\d\\a.mp3");
  sim.addFile("C:\\d\\Sub\\b.mp3");
  EXPECT_EQ(sim.listFolder("C:\\d\\*", true), (Strings{"a.mp3", "Sub"}));
  Strings again;
  // The path resolves to C:\d, which has been listed, so the other spelling and the narrower mask
  // do not open it again. The return value is still true: an empty repeat is not an error.
  EXPECT_TRUE(sim.visitFolder("c:\\D\\Sub\\..\\*.mp3", true,
                              [&](std::string_view name, bool) { again.emplace_back(name); }));
  EXPECT_EQ(again, Strings{});
  EXPECT_EQ(sim.listFolder("C:\\d\\*", false), (Strings{"a.mp3"}));
  // The limit is kept per folder: listing C:\d does not use up the turn of its subfolder.
  EXPECT_EQ(sim.listFolder("C:\\d\\Sub\\*", true), (Strings{"b.mp3"}));
  sim.forgetListedFolders();
  EXPECT_EQ(sim.listFolder("C:\\d\\*", true), (Strings{"a.mp3", "Sub"}));
}

TEST(SimPlatformFiles, ListingWithoutAllEntriesKeepsOrdinaryFilesOnly) {
  SimPlatform sim;
  sim.addFile("C:\\d\\plain.txt");
  // Read-only and archive do not make a file special. Hidden, system and folder entries are the
  // ones left out of a listing without all entries.
  sim.addFile("C:\\d\\readonly.txt", "", kAttributeReadOnly | kAttributeArchive);
  sim.addFile("C:\\d\\hidden.txt", "", kAttributeHidden);
  sim.addFile("C:\\d\\system.txt", "", kAttributeSystem);
  sim.addFolder("C:\\d\\sub\\");
  EXPECT_EQ(sim.listFolder("C:\\d\\*", false), (Strings{"plain.txt", "readonly.txt"}));
  EXPECT_EQ(sim.listFolder("C:\\d\\*", true),
            (Strings{"plain.txt", "readonly.txt", "hidden.txt", "system.txt", "sub"}));
}

TEST(SimPlatformFiles, MasksMatchWithWildcardsAndWithoutCase) {
  SimPlatform sim;
  for (const char* name : {"English.LNG", "german.lng", "English.cfg", "x.LNGX", "a.b.LNG", "noext"})
    sim.addFile(std::string("C:\\L\\") + name);
  // One mask and the names it must give, in the order in which the files were added.
  struct Case {
    const char* mask;
    Strings names;
  };
  // Some cases are easy to get wrong: "*.*" also matches a name without a dot, "?" stands for
  // exactly one character so "?.LNG*" takes x.LNGX but not a.b.LNG, an empty mask after the
  // backslash matches nothing, and a file used as a folder gives an empty list.
  const Case cases[] = {
      {"C:\\L\\*.LNG", {"English.LNG", "german.lng", "a.b.LNG"}},
      {"C:\\L\\*", {"English.LNG", "german.lng", "English.cfg", "x.LNGX", "a.b.LNG", "noext"}},
      {"C:\\L\\*.*", {"English.LNG", "german.lng", "English.cfg", "x.LNGX", "a.b.LNG", "noext"}},
      {"C:\\L\\English.*", {"English.LNG", "English.cfg"}},
      {"C:\\L\\?.LNG*", {"x.LNGX"}},
      {"C:\\L\\*e*", {"English.LNG", "german.lng", "English.cfg", "noext"}},
      {"C:\\L\\GERMAN.LNG", {"german.lng"}},
      {"C:\\L\\", {}},
      {"C:\\Missing\\*", {}},
      {"C:\\L\\noext\\*", {}},
  };
  for (const Case& c : cases) {
    // Most cases list the same folder with all entries, so each needs the folder's turn back.
    sim.forgetListedFolders();
    EXPECT_EQ(sim.listFolder(c.mask, true), c.names) << c.mask;
  }
  // A mask matches a short name too, as on Windows: "x.LNGX" is "X~1.LNG".
  sim.setShortName("C:\\L\\x.LNGX", "X~1.LNG");
  // The match is made on the short name but the long name is returned, in its usual place between
  // german.lng and a.b.LNG. Listings without all entries are not limited to one turn, so nothing
  // has to be forgotten first.
  EXPECT_EQ(sim.listFolder("C:\\L\\*.LNG", false),
            (Strings{"English.LNG", "german.lng", "x.LNGX", "a.b.LNG"}));
  EXPECT_EQ(sim.listFolder("C:\\L\\X~1.*", false), (Strings{"x.LNGX"}));
}

TEST(SimPlatformFiles, AttributesOfFilesAndFolders) {
  SimPlatform sim;
  sim.addFile("C:\\x\\f.txt", "", kAttributeReadOnly | kAttributeHidden);
  sim.addFolder("C:\\x\\sub\\", kAttributeSystem);

  // Attributes come back as they were set, and folders get the directory bit in addition. C:\x was
  // only implied by the paths added, and still counts as a folder, as does the root of its drive.
  EXPECT_EQ(sim.attributes("C:\\x\\f.txt"), kAttributeReadOnly | kAttributeHidden);
  EXPECT_EQ(sim.attributes("C:\\x\\sub"), kAttributeSystem | kAttributeDirectory);
  EXPECT_EQ(sim.attributes("C:\\x\\sub\\"), kAttributeSystem | kAttributeDirectory);
  EXPECT_EQ(sim.attributes("C:\\x"), uint32_t{kAttributeDirectory});
  EXPECT_EQ(sim.attributes("C:\\"), uint32_t{kAttributeDirectory});
  // A trailing backslash is accepted for a folder but turns the path of a file into one that does
  // not exist.
  EXPECT_FALSE(sim.attributes("C:\\x\\f.txt\\"));
  EXPECT_FALSE(sim.attributes("C:\\x\\missing"));
  EXPECT_FALSE(sim.attributes("D:\\"));
  EXPECT_TRUE(sim.fileExists("C:\\x\\f.txt"));  // hidden files count
  EXPECT_FALSE(sim.fileExists("C:\\x\\sub"));
  EXPECT_TRUE(sim.folderExists("C:\\x\\sub"));

  EXPECT_TRUE(sim.clearAttributes("C:\\x\\f.txt"));
  EXPECT_TRUE(sim.clearAttributes("C:\\x\\sub"));
  EXPECT_FALSE(sim.clearAttributes("C:\\x\\missing"));
  // Zero is a real answer here and differs from the empty result for a missing path. For the
  // folder, clearing removes the system bit but leaves the directory bit, which is not an
  // attribute that can be taken away.
  EXPECT_EQ(sim.attributes("C:\\x\\f.txt"), 0u);
  EXPECT_EQ(sim.attributes("C:\\x\\sub"), uint32_t{kAttributeDirectory});
  // The failed call on the missing path is recorded as well, so three calls give three events.
  ASSERT_EQ(sim.events.size(), 3u);
  EXPECT_EQ(sim.events[0].kind, SimEvent::Kind::ClearAttributes);
  EXPECT_EQ(sim.events[2].path, "C:\\x\\missing");
}

TEST(SimPlatformFiles, SetupRefusesContradictions) {
  SimPlatform sim;
  sim.addFile("C:\\x\\f.txt");
  // The checks look for a fragment of the message, so the rest of the wording can change without
  // breaking them. A path may be a file or a folder but not both, and setDenyWrite needs an
  // existing folder while setUnreadable needs an existing file.
  EXPECT_NE(why([&] { sim.addFile("C:\\x\\f.txt\\g.txt"); }).find("is a file already"),
            std::string::npos);
  EXPECT_NE(why([&] { sim.addFile("C:\\x"); }).find("is a folder already"), std::string::npos);
  EXPECT_NE(why([&] { sim.addFile("C:\\x\\"); }).find("names a folder"), std::string::npos);
  EXPECT_NE(why([&] { sim.addFile("x\\f.txt"); }).find("not a full path"), std::string::npos);
  EXPECT_NE(why([&] { sim.setDenyWrite("C:\\x\\f.txt"); }).find("no folder"), std::string::npos);
  EXPECT_NE(why([&] { sim.setUnreadable("C:\\x"); }).find("no file"), std::string::npos);
  // A drive root names no file, so the constructor itself must refuse it as a program path.
  EXPECT_NE(why([] { SimPlatform bad("C:\\"); }).find("program path"), std::string::npos);
}

TEST(SimPlatformFiles, ReadFileGivesNothingForMissingUnreadableAndFolders) {
  SimPlatform sim;
  // The explicit length keeps the zero byte inside the text: a, NUL, b, CR and LF make 5 bytes.
  // Without it the string would end after "a".
  sim.addFile("C:\\x\\ok.txt", std::string("a\0b\r\n", 5));
  sim.addFile("C:\\x\\locked.txt", "secret");
  sim.setUnreadable("C:\\x\\locked.txt");
  EXPECT_EQ(sim.readFile("C:\\x\\ok.txt"), std::string("a\0b\r\n", 5));
  EXPECT_FALSE(sim.readFile("C:\\x\\locked.txt"));
  EXPECT_TRUE(sim.fileExists("C:\\x\\locked.txt"));
  // fileContent looks at the stored bytes directly and ignores the unreadable mark, so tests can
  // check a file that the program under test could not open.
  EXPECT_EQ(sim.fileContent("C:\\x\\locked.txt"), "secret");
  EXPECT_FALSE(sim.readFile("C:\\x"));
  EXPECT_FALSE(sim.readFile("C:\\x\\missing.txt"));
}

TEST(SimPlatformFiles, WriteFileCreatesOrReplacesAndFailsWithoutHarm) {
  SimPlatform sim;
  // The folder holds one file for each condition that might block a write. Only read-only turns
  // out to do so; hidden, system and unreadable files are replaced.
  sim.addFile("C:\\x\\old.txt", "old", kAttributeArchive);
  sim.addFile("C:\\x\\ro.txt", "ro", kAttributeReadOnly);
  sim.addFile("C:\\x\\hidden.txt", "h", kAttributeHidden);
  sim.addFile("C:\\x\\system.txt", "s", kAttributeSystem);
  sim.addFile("C:\\x\\locked.txt", "l");
  sim.setUnreadable("C:\\x\\locked.txt");
  sim.addFile("C:\\locked\\in.txt", "in");
  sim.setDenyWrite("C:\\locked");

  EXPECT_TRUE(sim.writeFile("C:\\x\\old.txt", "new"));
  EXPECT_TRUE(sim.writeFile("C:\\x\\fresh.txt", "fresh"));
  EXPECT_EQ(sim.fileContent("C:\\x\\old.txt"), "new");
  EXPECT_EQ(sim.fileContent("C:\\x\\fresh.txt"), "fresh");
  EXPECT_EQ(sim.attributes("C:\\x\\fresh.txt"), uint32_t{kAttributeArchive});
  // The new file replaces a hidden or system one, and has the new file's
  // attributes.
  EXPECT_TRUE(sim.writeFile("C:\\x\\hidden.txt", "h2"));
  EXPECT_TRUE(sim.writeFile("C:\\x\\system.txt", "s2"));
  EXPECT_EQ(sim.fileContent("C:\\x\\hidden.txt"), "h2");
  EXPECT_EQ(sim.attributes("C:\\x\\system.txt"), uint32_t{kAttributeArchive});
  // A file that cannot be opened for reading is replaced all the same, and
  // the new one can be read.
  EXPECT_TRUE(sim.writeFile("C:\\x\\locked.txt", "l2"));
  EXPECT_EQ(sim.readFile("C:\\x\\locked.txt"), "l2");

  // A write that must fail, with the content that must still be there afterwards.
  struct Case {
    const char* path;
    const char* oldContent;  // nullptr: there is no file afterwards either
  };
  // The reasons in order: a read-only file, an existing and a new file in a folder that denies
  // writing, a parent folder that does not exist, a path that is a folder, and a file name with a
  // trailing backslash.
  const Case failures[] = {
      {"C:\\x\\ro.txt", "ro"},
      {"C:\\locked\\in.txt", "in"},    {"C:\\locked\\new.txt", nullptr},
      {"C:\\missing\\new.txt", nullptr}, {"C:\\x", nullptr},
      {"C:\\x\\old.txt\\", nullptr},
  };
  for (const Case& c : failures) {
    EXPECT_FALSE(sim.writeFile(c.path, "changed")) << c.path;
    const auto content = sim.fileContent(c.path);
    if (c.oldContent)
      EXPECT_EQ(content, c.oldContent) << c.path;
    else
      EXPECT_FALSE(content) << c.path;
  }
  // The last failing case spelled this file with a trailing backslash, and looking it up that way
  // finds nothing. Its content is therefore checked again under its proper name.
  EXPECT_EQ(sim.fileContent("C:\\x\\old.txt"), "new");

  // One event per call, with the path as the program gave it.
  ASSERT_EQ(sim.events.size(), 5u + std::size(failures));
  // The five successful writes come first, so index 1 is fresh.txt and index 5 is the first
  // failure, the read-only file.
  EXPECT_EQ(sim.events[1].kind, SimEvent::Kind::Write);
  EXPECT_EQ(sim.events[1].path, "C:\\x\\fresh.txt");
  EXPECT_EQ(sim.events[1].bytes, "fresh");
  EXPECT_TRUE(sim.events[1].ok);
  EXPECT_FALSE(sim.events[5].ok);
}

TEST(SimPlatformFiles, CopyOverwritesAndFailsLikeWindows) {
  SimPlatform sim;
  sim.addFile("C:\\L\\English.lng", "1=Hello", kAttributeReadOnly);
  sim.addFile("C:\\L\\locked.lng", "x");
  sim.setUnreadable("C:\\L\\locked.lng");
  sim.addFile("C:\\V\\Default.LNG", "1=Old");
  sim.addFile("C:\\V\\look.ini", "old look", kAttributeHidden);
  sim.addFolder("C:\\RO\\");
  sim.setDenyWrite("C:\\RO");

  // The target is spelled Default.lng but exists as Default.LNG. Its content is replaced, its
  // stored name stays, and it takes over the read-only attribute of the source with archive added.
  EXPECT_TRUE(sim.copyFile("C:\\L\\English.lng", "C:\\V\\Default.lng"));
  EXPECT_EQ(sim.fileContent("C:\\V\\Default.LNG"), "1=Hello");
  EXPECT_EQ(sim.attributes("C:\\V\\Default.LNG"), kAttributeReadOnly | kAttributeArchive);
  EXPECT_EQ(sim.folderEntries("C:\\V"), (Strings{"Default.LNG", "look.ini"}));

  // Copying refuses a hidden target, unlike writeFile, which replaces one. Clearing the attributes
  // first, as done below, is what lets the copy through.
  EXPECT_FALSE(sim.copyFile("C:\\L\\English.lng", "C:\\V\\look.ini"));  // hidden target
  EXPECT_EQ(sim.fileContent("C:\\V\\look.ini"), "old look");
  sim.clearAttributes("C:\\V\\look.ini");
  EXPECT_TRUE(sim.copyFile("C:\\L\\English.lng", "C:\\V\\look.ini"));

  // The failures in order: a missing source, an unreadable source, a folder as source, a target
  // folder that denies writing, a missing target folder, and a file copied onto itself under
  // another spelling.
  EXPECT_FALSE(sim.copyFile("C:\\L\\missing.lng", "C:\\V\\a"));
  EXPECT_FALSE(sim.copyFile("C:\\L\\locked.lng", "C:\\V\\b"));
  EXPECT_FALSE(sim.copyFile("C:\\L", "C:\\V\\c"));
  EXPECT_FALSE(sim.copyFile("C:\\L\\English.lng", "C:\\RO\\d"));
  EXPECT_FALSE(sim.copyFile("C:\\L\\English.lng", "C:\\Nowhere\\e"));
  EXPECT_FALSE(sim.copyFile("C:\\L\\English.lng", "c:\\l\\ENGLISH.LNG"));
  // None of the failed copies may leave a partial or empty target behind, so a, b and c must not
  // appear.
  EXPECT_EQ(sim.folderEntries("C:\\V"), (Strings{"Default.LNG", "look.ini"}));

  const SimEvent& first = sim.events.front();
  EXPECT_EQ(first.kind, SimEvent::Kind::Copy);
  EXPECT_EQ(first.from, "C:\\L\\English.lng");
  // The event keeps the path as the caller wrote it, not the stored spelling Default.LNG.
  EXPECT_EQ(first.to, "C:\\V\\Default.lng");
  EXPECT_TRUE(first.ok);
  EXPECT_FALSE(sim.events[1].ok);
}

// --- System values -------------------------------------------------------------

TEST(SimPlatformSystem, RegistryTextsCarryTheirNulAndFitIn260Bytes) {
  SimPlatform sim;
  const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  // A value that was never set gives an empty result, not an empty text.
  EXPECT_FALSE(sim.readRegistryText(key, "ProgramFilesDir", RegistryView::Programs32));

  // The text has 16 characters and is stored with its terminator, so a reader gets 17 bytes. The
  // expected string needs its explicit length for the same reason.
  sim.setRegistryText(key, "ProgramFilesDir", "C:\\Program Files");
  EXPECT_EQ(sim.readRegistryText("software\\microsoft\\windows\\currentversion", "programfilesdir", RegistryView::Programs32),
            std::string("C:\\Program Files\0", 17));

  // The limit counts the terminator: 259 characters and the NUL make 260 bytes and fit, while 260
  // characters make 261 and the read gives nothing, not a shortened text.
  sim.setRegistryText(key, "ProgramFilesDir", std::string(259, 'x'));  // 260 with the NUL
  EXPECT_EQ(sim.readRegistryText(key, "ProgramFilesDir", RegistryView::Programs32)->size(), 260u);
  sim.setRegistryText(key, "ProgramFilesDir", std::string(260, 'x'));  // 261
  EXPECT_FALSE(sim.readRegistryText(key, "ProgramFilesDir", RegistryView::Programs32));

  // Raw bytes are stored without a terminator being added, so callers cannot rely on every
  // registry text ending in NUL.
  sim.setRegistryBytes(key, "ProgramFilesDir", "no terminator");
  EXPECT_EQ(sim.readRegistryText(key, "ProgramFilesDir", RegistryView::Programs32), "no terminator");
  sim.removeRegistryValue(key, "ProgramFilesDir");
  EXPECT_FALSE(sim.readRegistryText(key, "ProgramFilesDir", RegistryView::Programs32));
}

TEST(SimPlatformSystem, AnsiConversionsFollowTheMachinesCodePage) {
  SimPlatform sim;
  // The literals are split because "a" is a hexadecimal digit and would otherwise be read as part
  // of the escape before it. In code page 1252 byte 80 is the euro sign, which takes three bytes
  // in UTF-8.
  EXPECT_EQ(sim.ansiToUtf8("\x80\xE9" "a"), "\xE2\x82\xAC\xC3\xA9" "a");
  bool exact = true;
  // Code page 1252 has no Zhe, so it becomes a question mark and exact turns false. The later call
  // under 1251 has to set exact back to true, since the variable still holds false from here.
  EXPECT_EQ(sim.ansiFromUtf8("\xD0\x96 \xC3\xA9", &exact), "? \xE9");  // Zhe, e-acute
  EXPECT_FALSE(exact);
  sim.codePage = 1251;
  EXPECT_EQ(sim.ansiToUtf8("\xC6"), "\xD0\x96");
  EXPECT_EQ(sim.ansiFromUtf8("\xD0\x96", &exact), "\xC6");
  EXPECT_TRUE(exact);
}

TEST(SimPlatformFiles, ShortPathNeedsAShortNameForEveryName) {
  // Paths are UTF-8 in this test. The folder has a short name at first but the file has none, and
  // one missing part is enough for shortPath to give nothing.
  SimPlatform sim;
  sim.addFile("C:\\M\xC3\xBCsik\\\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3");  // C:\Müsik\Кино.mp3
  sim.setShortName("C:\\M\xC3\xBCsik\\", "MSIK~1");
  EXPECT_FALSE(sim.shortPath("C:\\M\xC3\xBCsik\\\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3"));
  // The short name is attached through a spelling that differs in case, in both the Latin and the
  // Cyrillic part, and must still land on the same file.
  sim.setShortName("c:\\m\xC3\x9Csik\\\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE.MP3", "8F3A~1.MP3");
  EXPECT_EQ(sim.shortPath("C:\\M\xC3\xBCsik\\\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE.mp3"),
            "C:\\MSIK~1\\8F3A~1.MP3");
  EXPECT_FALSE(sim.shortPath("C:\\M\xC3\xBCsik\\missing.mp3"));
  // Names compare without regard to case in other scripts too.
  EXPECT_TRUE(sim.fileExists("C:\\M\xC3\x9CSIK\\\xD0\x9A\xD0\x98\xD0\x9D\xD0\x9E.MP3"));
}

TEST(SimPlatformSystem, StartProcessLooksForTheProgramItNames) {
  SimPlatform sim("C:\\Vantorel\\Vantorel.exe");
  sim.addFile("C:\\W\\w.exe");
  sim.addFile("C:\\Program Files\\P\\p.exe");
  sim.addFile("C:\\Vantorel\\helper.exe");
  sim.addFile("C:\\Windows\\System32\\notepad.exe");
  sim.addFile("C:\\Windows\\regedit.exe");
  sim.addFile("C:\\Windows\\System32\\tool.exe");

  // A command line and whether it must find a program to start.
  struct Case {
    const char* commandLine;
    bool started;
  };
  // A quoted name is taken as it stands. An unquoted one ends at the first space, so "C:\Program
  // Files\P\p.exe" is looked up as "C:\Program" and fails. A name without a folder is searched for
  // in the program's own folder, the System folder and the Windows folder.
  const Case cases[] = {
      {"\"C:\\W\\w.exe\" \"C:\\Vantorel\\VNTRLlaylist.m3u\"", true},
      {"\"C:\\Program Files\\P\\p.exe\" x", true},
      {"\"C:\\W\\missing.exe\" x", false},
      {"\"C:\\W\" x", false},               // a folder
      {"\"C:\\W\\w\" x", false},            // a quoted path gets no ".exe"
      {"Notepad.exe \"C:\\Vantorel\\VNTRL.INI\"", true},  // System folder
      {"regedit.exe", true},                // Windows folder
      {"helper.exe x", true},               // program folder
      {"tool x", true},                     // ".exe" added to a bare name
      {"missing.exe x", false},
      {"C:\\W\\w.exe x", true},             // an unquoted full path
      {"C:\\Program Files\\P\\p.exe", false},  // cut at the first space
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sim.startProcess(c.commandLine, 1), c.started) << c.commandLine;

  // Without a known System folder the bare name has nowhere to be found, although notepad.exe
  // still exists on the simulated disk.
  sim.systemDirectory.reset();
  EXPECT_FALSE(sim.startProcess("Notepad.exe x", 6));
  const SimEvent& last = sim.events.back();
  EXPECT_EQ(last.kind, SimEvent::Kind::Start);
  // A start that fails is recorded too, with the whole command line and the show value as passed
  // in.
  EXPECT_EQ(last.commandLine, "Notepad.exe x");
  EXPECT_EQ(last.show, 6);
  EXPECT_FALSE(last.ok);
}

// --- Message boxes ---------------------------------------------------------------

TEST(SimPlatformUser, MessageBoxesTakeTheirAnswersInOrder) {
  SimPlatform sim;
  // The numbers are button codes: 7 is No and 1 is OK. They are used up in the order queued, one
  // for each box.
  sim.answerMessageBox(7);
  sim.answerMessageBox(1);
  EXPECT_EQ(sim.messageBox("Overwrite?", "T", kStyleYesNo), kButtonNo);
  EXPECT_EQ(sim.messageBox("Note", "T", kStyleInformation), kButtonOk);
  // Without answers: the first button.
  EXPECT_EQ(sim.messageBox("Again?", "T", kStyleYesNo), kButtonYes);
  EXPECT_EQ(sim.messageBox("Plain", "", kStyleOk), kButtonOk);

  ASSERT_EQ(sim.events.size(), 4u);
  EXPECT_EQ(sim.events[0].text, "Overwrite?");
  EXPECT_EQ(sim.events[0].style, kStyleYesNo);
  EXPECT_EQ(sim.events[0].button, kButtonNo);
  // The unanswered flag tells a scripted answer from the default one, which the button alone could
  // not show.
  EXPECT_FALSE(sim.events[1].unanswered);
  EXPECT_TRUE(sim.events[2].unanswered);
  EXPECT_EQ(sim.events[2].button, kButtonYes);
}

TEST(SimPlatformUser, MessageBoxAnswersThatDoNotFitAreRefused) {
  SimPlatform sim;
  // Button 6 is Yes, and an information box offers only OK. The script is refused instead of the
  // answer being ignored.
  sim.answerMessageBox(6);
  EXPECT_EQ(why([&] { sim.messageBox("x", "T", kStyleInformation); }),
            "answers[0]: the message box (style 64) has no button 6");

  SimPlatform sim2;
  // Message boxes and dialogs share one queue, so an answer of the wrong kind at its front stops
  // the run instead of being skipped.
  sim2.answerDialog("choose", {SimAction::close()});
  EXPECT_EQ(why([&] { sim2.messageBox("x", "T", kStyleInformation); }),
            "answers[0] is for the dialog \"choose\", but a message box is shown");
}

TEST(SimPlatformUser, ARunThatKeepsAskingWithoutAnswersIsStopped) {
  SimPlatform sim;
  // The limit is the number of unanswered boxes still allowed: three pass and the fourth throws.
  // This ends a program that would otherwise repeat a question forever.
  sim.unansweredMessageBoxLimit = 3;
  sim.unansweredDialogLimit = 2;
  for (int i = 0; i < 3; ++i) sim.messageBox("x", "T", kStyleInformation);
  EXPECT_NE(why([&] { sim.messageBox("x", "T", kStyleInformation); }).find("after the last answer"),
            std::string::npos);

  // Dialogs are counted on their own.
  DialogDescription d;
  d.name = "language";
  // Any event ends the dialog with 0, so the close command sent to an unanswered dialog is enough
  // to finish it.
  DialogHandler closes = [](const DialogEvent&) { return std::optional<int>(0); };
  sim.runDialog(d, closes);
  sim.runDialog(d, closes);
  EXPECT_NE(why([&] { sim.runDialog(d, closes); }).find("after the last answer"), std::string::npos);
  // Three boxes and two dialogs were recorded. The two refused calls add no event.
  EXPECT_EQ(sim.events.size(), 5u);
}

// --- Dialogs ---------------------------------------------------------------------

DialogControl makeControl(std::optional<int> id, ControlKind kind, bool groupStart = false) {
  DialogControl c;
  c.id = id;
  c.kind = kind;
  c.groupStart = groupStart;
  // The first radio button of a group starts out checked, so each group built with this helper
  // begins with exactly one choice.
  c.checked = kind == ControlKind::Radio && groupStart;
  return c;
}

// A dialog with a list, two radio groups, a label and some buttons.
DialogDescription sampleDialog(bool withDefault, bool withControl1, bool withControl2) {
  // The three flags decide which of the buttons 101, 1 and 2 exist, as Enter and Escape depend on
  // them. The order of the controls matters: a test reads controls[4] and expects radio button
  // 201, the start of the first group.
  DialogDescription d;
  d.name = "sample";
  DialogControl list = makeControl(100, ControlKind::DropDown);
  list.items = {"Deutsch", "English"};
  d.controls.push_back(list);
  d.controls.push_back(makeControl(std::nullopt, ControlKind::Label));
  d.controls.push_back(makeControl(50, ControlKind::Label));
  d.controls.push_back(makeControl(200, ControlKind::GroupBox));
  d.controls.push_back(makeControl(201, ControlKind::Radio, true));
  d.controls.push_back(makeControl(202, ControlKind::Radio));
  d.controls.push_back(makeControl(210, ControlKind::GroupBox));
  d.controls.push_back(makeControl(211, ControlKind::Radio, true));
  d.controls.push_back(makeControl(212, ControlKind::Radio));
  d.controls.push_back(makeControl(213, ControlKind::Radio));
  if (withDefault) d.controls.push_back(makeControl(101, ControlKind::DefaultButton));
  if (withControl1) d.controls.push_back(makeControl(1, ControlKind::Button));
  if (withControl2) d.controls.push_back(makeControl(2, ControlKind::Button));
  d.controls.push_back(makeControl(9, ControlKind::Button));  // ends the dialog
  return d;
}

// Logs every event as text; button 9, 101, 1 and 2 and the close command end
// the dialog with their id (0 for close).
struct Recorder {
  std::vector<std::string> seen;
  DialogHandler handler() {
    // The handler keeps a pointer to this Recorder, which must therefore outlive the dialog run.
    // An empty return value leaves the dialog open, and a number ends it with that result.
    return [this](const DialogEvent& e) -> std::optional<int> {
      switch (e.kind) {
        case DialogEvent::Kind::Select:
          seen.push_back("select " + std::to_string(e.id) + " " + e.text);
          return std::nullopt;
        case DialogEvent::Kind::Click:
          seen.push_back("click " + std::to_string(e.id));
          if (e.id == 9 || e.id == 101 || e.id == 1 || e.id == 2) return e.id;
          return std::nullopt;
        case DialogEvent::Kind::Close:
          seen.push_back("close");
          return 0;
      }
      // Each case above returns, so this is reached only by an event kind that has no case.
      return std::nullopt;
    };
  }
};

TEST(SimPlatformUser, DialogActionsBecomeEvents) {
  SimPlatform sim;
  // select names only the entry; the event carries 100 because that is the dialog's drop-down
  // list. The clicks on label 50 and group box 200 are valid script steps although no event
  // reaches the handler.
  sim.answerDialog("sample", {SimAction::select("English"), SimAction::click(202),
                              SimAction::click(213), SimAction::click(212),
                              SimAction::click(50), SimAction::click(200), SimAction::click(9)});
  Recorder r;
  EXPECT_EQ(sim.runDialog(sampleDialog(true, true, true), r.handler()), 9);
  // Labels and group boxes send nothing.
  EXPECT_EQ(r.seen, (Strings{"select 100 English", "click 202", "click 213", "click 212", "click 9"}));

  ASSERT_EQ(sim.events.size(), 1u);
  const SimEvent& e = sim.events[0];
  EXPECT_EQ(e.kind, SimEvent::Kind::Dialog);
  EXPECT_EQ(e.result, 9);
  EXPECT_FALSE(e.unanswered);
  // Each radio group keeps one checked button; the description stays as shown.
  EXPECT_EQ(e.checkedRadios, (std::vector<int>{202, 212}));
  EXPECT_TRUE(e.dialog.controls[4].checked);
}

TEST(SimPlatformUser, EnterEscapeAndCloseFollowTheDialogsButtons) {
  // Which buttons the dialog has, the single action tried on it, and what the handler must see.
  struct Case {
    bool withDefault, withControl1, withControl2;
    SimAction action;
    Strings seen;
    int result;  // -1: the action ends nothing, then button 9 is clicked
  };
  // Enter goes to the default button first, then to control 1, and otherwise does nothing. Escape
  // goes to control 2 and does not fall back to control 1. Close needs no button.
  const Case cases[] = {
      {true, true, true, SimAction::enter(), {"click 101"}, 101},
      {false, true, true, SimAction::enter(), {"click 1"}, 1},
      {false, false, true, SimAction::enter(), {"click 9"}, -1},
      {true, true, true, SimAction::escape(), {"click 2"}, 2},
      {true, true, false, SimAction::escape(), {"click 9"}, -1},
      {false, false, false, SimAction::close(), {"close"}, 0},
  };
  for (const Case& c : cases) {
    SimPlatform sim;
    std::vector<SimAction> actions{c.action};
    // An action that ends nothing would leave the dialog open at the end of the script, which is
    // refused. The extra click gives such a case a regular end.
    if (c.result < 0) actions.push_back(SimAction::click(9));
    sim.answerDialog("sample", actions);
    Recorder r;
    EXPECT_EQ(sim.runDialog(sampleDialog(c.withDefault, c.withControl1, c.withControl2), r.handler()),
              c.result < 0 ? 9 : c.result);
    EXPECT_EQ(r.seen, c.seen);
  }
}

TEST(SimPlatformUser, DialogScriptsThatDoNotFitAreRefused) {
  // A queue of answers and the full message with which it must be refused.
  struct Case {
    std::vector<SimAnswer> answers;
    const char* why;
  };
  // Messages count answers from 0 but the actions within one from 1. An empty action list is not
  // the same as no answer: it leaves the dialog open and is refused, while a dialog without an
  // answer gets the close command.
  const Case cases[] = {
      {{SimAnswer::dialogActions("other", {SimAction::close()})},
       "answers[0] is for the dialog \"other\", but the dialog \"sample\" is shown"},
      {{SimAnswer::messageBox(1)}, "answers[0] is for a message box, but the dialog \"sample\" is shown"},
      {{SimAnswer::dialogActions("sample", {SimAction::click(77)})},
       "answers[0], action 1: the dialog \"sample\" has no control 77"},
      {{SimAnswer::dialogActions("sample", {SimAction::select("Klingon")})},
       "answers[0], action 1: the drop-down list has no entry \"Klingon\""},
      {{SimAnswer::dialogActions("sample", {SimAction::click(9), SimAction::click(1), SimAction::close()})},
       "answers[0], action 1 ended the dialog \"sample\", but 2 more actions are left"},
      {{SimAnswer::dialogActions("sample", {SimAction::click(201)})},
       "answers[0]: the dialog \"sample\" is still open after the last action"},
      {{SimAnswer::dialogActions("sample", {})},
       "answers[0]: the dialog \"sample\" is still open after the last action"},
  };
  for (const Case& c : cases) {
    SimPlatform sim;
    sim.answers.assign(c.answers.begin(), c.answers.end());
    Recorder r;
    EXPECT_EQ(why([&] { sim.runDialog(sampleDialog(true, true, true), r.handler()); }), c.why);
    // A refused dialog is not recorded, not even when some of its actions had been carried out.
    EXPECT_TRUE(sim.events.empty());
  }

  DialogDescription noList;
  noList.name = "plain";
  SimPlatform sim;
  // Selecting needs a drop-down list in the dialog, and this one has no controls at all.
  sim.answerDialog("plain", {SimAction::select("x")});
  Recorder r;
  EXPECT_EQ(why([&] { sim.runDialog(noList, r.handler()); }),
            "answers[0], action 1: the dialog \"plain\" has no drop-down list");
}

TEST(SimPlatformUser, UnansweredDialogsGetTheCloseCommand) {
  SimPlatform sim;
  Recorder r;
  EXPECT_EQ(sim.runDialog(sampleDialog(true, true, true), r.handler()), 0);
  EXPECT_EQ(r.seen, Strings{"close"});
  ASSERT_EQ(sim.events.size(), 1u);
  EXPECT_TRUE(sim.events[0].unanswered);

  // A dialog that ignores the close command would never end.
  DialogHandler stubborn = [](const DialogEvent&) { return std::optional<int>(); };
  // The handler never returns a result, so the close command cannot end the dialog. The run must
  // report this instead of waiting.
  EXPECT_NE(why([&] { sim.runDialog(sampleDialog(true, true, true), stubborn); }).find("stays open"),
            std::string::npos);
}

TEST(SimPlatformUser, DialogsReportNamedResultsAndOptionChoices) {
  SimPlatform sim;
  OptionChoices choices;
  choices.writingMode = WritingModeChoice::New;
  DialogDescription d = sampleDialog(false, false, true);
  // Names are attached to result numbers. Result 9 is left out on purpose of the second run, which
  // must then report an empty name.
  d.resultNames = {{2, "cancel"}, {-1, "edit"}};
  d.options = &choices;
  sim.answerDialog("sample", {SimAction::click(202), SimAction::escape()});
  sim.answerDialog("sample", {SimAction::click(9)});
  // The handler changes choices while the dialog runs. The event must show the value at the end,
  // Add, not the value New that was set before the dialog opened.
  auto handler = [&](const DialogEvent& e) -> std::optional<int> {
    if (e.kind == DialogEvent::Kind::Click && e.id == 202)
      choices.writingMode = WritingModeChoice::Add;
    if (e.kind == DialogEvent::Kind::Click && (e.id == 2 || e.id == 9)) return e.id;
    return std::nullopt;
  };
  EXPECT_EQ(sim.runDialog(d, handler), 2);
  EXPECT_EQ(sim.runDialog(d, handler), 9);
  ASSERT_EQ(sim.events.size(), 2u);
  EXPECT_EQ(sim.events[0].resultName, "cancel");
  ASSERT_TRUE(sim.events[0].options);
  EXPECT_EQ(sim.events[0].options->writingMode, WritingModeChoice::Add);
  // The description in the event drops its pointer to choices, which belongs to the caller. The
  // recorded options are read from the event's own field.
  EXPECT_EQ(sim.events[0].dialog.options, nullptr);
  EXPECT_EQ(sim.events[1].resultName, "");
  EXPECT_EQ(sim.events[1].result, 9);
}

TEST(SimPlatformUser, EventsReachTheListenerAsTheyHappen) {
  SimPlatform sim;
  sim.addFile("C:\\x\\a.txt", "a");
  std::vector<SimEvent::Kind> heard;
  sim.onEvent = [&](const SimEvent& e) { heard.push_back(e.kind); };
  sim.copyFile("C:\\x\\a.txt", "C:\\x\\b.txt");
  sim.messageBox("m", "t", 0);
  sim.writeFile("C:\\x\\c.txt", "c");
  // No x.exe exists, so this start fails, and the listener hears of it all the same.
  sim.startProcess("x.exe", 1);
  EXPECT_EQ(heard, (std::vector<SimEvent::Kind>{SimEvent::Kind::Copy, SimEvent::Kind::MessageBox,
                                                 SimEvent::Kind::Write, SimEvent::Kind::Start}));
}

}  // namespace

TEST(SimPlatformFiles, InjectedFaults) {
  SimPlatform sim;
  sim.addFile("C:\\V\\old.m3u", "old");
  sim.addFile("C:\\V\\a.lng", "0123456789");
  sim.addFile("C:\\M\\1.mp3");
  sim.addFile("C:\\M\\2.mp3");
  sim.addFile("C:\\M\\3.mp3");
  // The limit belongs to C:\V. Six bytes fail and leave the old content whole, five succeed, and
  // the same 10 bytes that do not fit here can be copied to C:\M.
  sim.setDiskFullAfter("C:\\V\\", 5);
  EXPECT_FALSE(sim.writeFile("C:\\V\\old.m3u", "123456"));  // one byte too many
  EXPECT_EQ(sim.fileContent("C:\\V\\old.m3u"), "old");
  EXPECT_TRUE(sim.writeFile("C:\\V\\old.m3u", "12345"));
  EXPECT_FALSE(sim.copyFile("C:\\V\\a.lng", "C:\\V\\b.lng"));  // 10 bytes do not fit
  EXPECT_TRUE(sim.copyFile("C:\\V\\a.lng", "C:\\M\\a.lng"));
  sim.setCopyFails("C:\\M\\1.mp3");
  EXPECT_FALSE(sim.copyFile("C:\\M\\1.mp3", "C:\\M\\x.mp3"));
  sim.setListingFailsAfter("C:\\M\\", 2);
  EXPECT_EQ(sim.listFolder("C:\\M\\*", true), (std::vector<std::string>{"1.mp3", "2.mp3"}));
  sim.setVanishes("C:\\M\\2.mp3");  // listed already: gone at once
  sim.forgetListedFolders();
  // The listing still names 2.mp3 although the file is gone. This imitates a file deleted between
  // being listed and being opened, which the two checks below confirm.
  EXPECT_EQ(sim.listFolder("C:\\M\\*", true), (std::vector<std::string>{"1.mp3", "2.mp3"}));
  EXPECT_FALSE(sim.attributes("C:\\M\\2.mp3"));
  EXPECT_FALSE(sim.readFile("C:\\M\\2.mp3"));
}

// A vanishing file is there until a listing names it; a listing that breaks
// off before it leaves it there. Once gone, a write or copy to its path makes
// a new file that stays.
TEST(SimPlatformFiles, AVanishingFileIsThereUntilAListingNamesIt) {
  SimPlatform sim;
  sim.addFile("C:\\T\\sel.txt", "C:\\a.mp3\r\n");
  sim.addFile("C:\\T\\z.txt", "z");
  sim.addFile("C:\\T\\h.txt", "h", kAttributeHidden);
  sim.setVanishes("C:\\T\\sel.txt");
  sim.setVanishes("C:\\T\\z.txt");
  sim.setVanishes("C:\\T\\h.txt");
  // A listing that breaks off before its first entry names nothing, so none of the three files may
  // vanish yet.
  sim.setListingFailsAfter("C:\\T", 0);
  EXPECT_EQ(sim.listFolder("C:\\T\\*", true), Strings{});
  EXPECT_EQ(sim.readFile("C:\\T\\sel.txt"), "C:\\a.mp3\r\n");
  EXPECT_TRUE(sim.fileExists("C:\\T\\sel.txt"));

  // Named by a listing of ordinary files only, which leaves the hidden one
  // and the file that the mask does not match alone.
  sim.setListingFailsAfter("C:\\T", 10);
  // Ten is more than the folder holds, so this listing runs to its end. It names sel.txt, and only
  // that file vanishes, right after being named.
  EXPECT_EQ(sim.listFolder("C:\\T\\s*", false), Strings{"sel.txt"});
  EXPECT_FALSE(sim.attributes("C:\\T\\sel.txt"));
  EXPECT_FALSE(sim.readFile("C:\\T\\sel.txt"));
  EXPECT_FALSE(sim.fileContent("C:\\T\\sel.txt"));
  EXPECT_FALSE(sim.copyFile("C:\\T\\sel.txt", "C:\\T\\copy.txt"));
  EXPECT_EQ(sim.readFile("C:\\T\\z.txt"), "z");
  EXPECT_EQ(sim.readFile("C:\\T\\h.txt"), "h");
  // The vanished sel.txt keeps its place in the listing. This call also names z.txt for the first
  // time, which makes that file vanish too.
  EXPECT_EQ(sim.listFolder("C:\\T\\*", false), (Strings{"sel.txt", "z.txt"}));

  // A new file at the vanished one's path, in its place in the listing.
  ASSERT_TRUE(sim.writeFile("C:\\T\\sel.txt", "new"));
  EXPECT_EQ(sim.readFile("C:\\T\\sel.txt"), "new");
  // The source is the new sel.txt and the target is the path of the vanished z.txt, so both ways
  // of creating a file are covered.
  ASSERT_TRUE(sim.copyFile("C:\\T\\sel.txt", "C:\\T\\z.txt"));
  EXPECT_EQ(sim.readFile("C:\\T\\z.txt"), "new");
  // Both files are named once more but must stay, as the checks after it show: vanishing happens
  // once and does not pass to a new file at the same path.
  EXPECT_EQ(sim.listFolder("C:\\T\\*", false), (Strings{"sel.txt", "z.txt"}));
  EXPECT_EQ(sim.readFile("C:\\T\\sel.txt"), "new");
  EXPECT_EQ(sim.readFile("C:\\T\\z.txt"), "new");
}

TEST(SimPlatformFiles, TextFilesEndLinesAtALoneLineFeedWhereTheSystemDoes) {
  SimPlatform sim;
  sim.addFile("C:\\l.txt", "a\nb\r\nc\rd\n");
  EXPECT_EQ(sim.readTextFile("C:\\l.txt"), "a\nb\r\nc\rd\n");
  // With the flag set, a lone LF becomes CR LF, while an existing CR LF is not doubled and a lone
  // CR stays as it is. Of the four line marks in the sample, the first and the last change.
  sim.host.lineFeedEndsLines = true;
  EXPECT_EQ(sim.readTextFile("C:\\l.txt"), "a\r\nb\r\nc\rd\r\n");
}

#include "selection/file_set.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/platform-sim.h"
#include "run/run_state.h"
#include "selection/selected_files.h"

void PrintTo(const FileSet& files, std::ostream* out) {
  *out << "{";
  for (size_t i = 0; i < files.size(); ++i) *out << (i ? ", \"" : "\"") << files[i] << "\"";
  *out << "}";
}

namespace {

using Files = std::vector<std::string>;

TEST(FileSetTest, KeepsThePathsInTheirOrder) {
  FileSet files;
  EXPECT_TRUE(files.empty());
  files.add("C:\\a.mp3");
  files.add("C:\\music\\", "one.mp3");
  files.add("C:\\music\\", "two.mp3");
  files.add("C:\\other\\", "three.mp3");
  files.add("C:\\b.mp3");
  files.add("C:\\music\\", "four.mp3");  // the same folder again, after others
  files.add("");
  files.add("C:\\music\\", "");
  EXPECT_EQ(files.size(), 8u);
  EXPECT_EQ(files, (Files{"C:\\a.mp3", "C:\\music\\one.mp3", "C:\\music\\two.mp3",
                          "C:\\other\\three.mp3", "C:\\b.mp3", "C:\\music\\four.mp3", "",
                          "C:\\music\\"}));
  std::string scratch;
  EXPECT_EQ(files.path(2, scratch), "C:\\music\\two.mp3");
  EXPECT_EQ(files.path(0, scratch), "C:\\a.mp3");
  EXPECT_EQ(files[3], "C:\\other\\three.mp3");
  files.clear();
  EXPECT_TRUE(files.empty());
  files.add("C:\\x\\", "y");
  EXPECT_EQ(files, (Files{"C:\\x\\y"}));
}

// Files are mostly looked up in their order, which the set makes quick; any
// other order (a shuffle, backwards, the same file twice, jumps over whole
// folders, a file stored whole between folders) gives the same paths.
TEST(FileSetTest, LooksUpPathsInAnyOrder) {
  FileSet files;
  Files want;
  for (int folder = 0; folder < 6; ++folder) {
    const std::string name = "C:\\f" + std::to_string(folder) + "\\";
    for (int file = 0; file < folder % 3 + 1; ++file) {
      files.add(name, std::to_string(file) + ".mp3");
      want.push_back(name + std::to_string(file) + ".mp3");
    }
    if (folder == 2) {
      files.add("D:\\whole.mp3");
      want.push_back("D:\\whole.mp3");
    }
  }
  ASSERT_EQ(files.size(), want.size());
  std::vector<size_t> orders[4];
  for (size_t i = 0; i < want.size(); ++i) orders[0].push_back(i);
  for (size_t i = want.size(); i-- > 0;) orders[1].push_back(i);
  for (size_t i = 0; i < want.size(); ++i) orders[2].push_back((i * 7) % want.size());
  orders[3] = {0, 0, want.size() - 1, 1, want.size() - 1, 4, 4, 3, 12, 2, 5, 6};
  for (const std::vector<size_t>& order : orders) {
    std::string scratch;
    for (size_t i : order) EXPECT_EQ(files.path(i, scratch), want[i]) << i;
  }
}

TEST(FileSetTest, NamesOfEveryLengthAndByte) {
  // Lengths around the steps of the stored length and around the block
  // size, bytes of every value.
  std::vector<std::string> names;
  for (size_t length : {size_t{0}, size_t{1}, size_t{127}, size_t{128}, size_t{16383},
                        size_t{16384}, size_t{65533}, size_t{65534}, size_t{65535},
                        size_t{65536}, size_t{200000}}) {
    std::string name(length, '\0');
    for (size_t i = 0; i < length; ++i) name[i] = static_cast<char>(i * 7 + length);
    names.push_back(name);
  }
  FileSet files;
  Files want;
  for (int round = 0; round < 3; ++round) {
    for (const std::string& name : names) {
      files.add(round == 1 ? "C:\\f\\" : "", name);
      want.push_back((round == 1 ? "C:\\f\\" : "") + name);
    }
  }
  EXPECT_TRUE(files == want);
  // Many short names fill many blocks.
  FileSet many;
  Files manyWant;
  for (int i = 0; i < 50000; ++i) {
    const std::string folder = "C:\\Folder " + std::to_string(i / 100) + "\\";
    const std::string name = "Track " + std::to_string(i) + " \xC3\xA9t\xC3\xA9.mp3";
    many.add(folder, name);
    manyWant.push_back(folder + name);
  }
  EXPECT_TRUE(many == manyWant);
}

TEST(FileSetTest, ComparesAndPrintsAsTheListOfPaths) {
  const FileSet files = {"C:\\a.mp3", "C:\\b.mp3"};
  FileSet same;
  same.add("C:\\", "a.mp3");
  same.add("C:\\", "b.mp3");
  EXPECT_TRUE(files == same);
  EXPECT_TRUE(files == (Files{"C:\\a.mp3", "C:\\b.mp3"}));
  EXPECT_FALSE(files == (Files{"C:\\a.mp3"}));
  const FileSet fromList = Files{"x", "y"};
  EXPECT_EQ(fromList.paths(), (Files{"x", "y"}));
  std::ostringstream out;
  PrintTo(files, &out);
  EXPECT_EQ(out.str(), "{\"C:\\a.mp3\", \"C:\\b.mp3\"}");
}

// A machine that counts the attribute queries, and that lists folders
// either with its own listing or with the interface's, which asks for each
// entry's attributes.
struct CountingSim : SimPlatform {
  bool interfaceListing = false;
  int attributeQueries = 0;
  std::optional<uint32_t> attributes(const std::string& path) override {
    ++attributeQueries;
    return SimPlatform::attributes(path);
  }
  bool visitFolder(const std::string& mask, bool allEntries, const FolderVisitor& visit) override {
    if (interfaceListing) return Platform::visitFolder(mask, allEntries, visit);
    return SimPlatform::visitFolder(mask, allEntries, visit);
  }
};

TEST(FileSetTest, TheWalkTakesFoldersFromTheListingWithoutAskingEachEntry) {
  Files found[2];
  int queries[2];
  for (const bool interfaceListing : {false, true}) {
    CountingSim sim;
    sim.interfaceListing = interfaceListing;
    RunState run(sim);
    sim.addFile("C:\\m\\a.mp3");
    sim.addFile("C:\\m\\sub\\b.mp3");
    sim.addFile("C:\\m\\sub\\c.txt");
    sim.addFile("C:\\m\\x.mp3\\inside.mp3");  // a folder that looks like a file
    sim.addFile("C:\\m\\z.mp3", "", kAttributeHidden);
    sim.addFile("C:\\m\\gone.mp3");
    sim.setVanishes("C:\\m\\gone.mp3");
    sim.addFile("C:\\one.mp3");
    ASSERT_TRUE(buildFileSet(run, {"C:\\m", "C:\\one.mp3"}, "MP3;", false));
    found[interfaceListing] = run.fileSet.paths();
    queries[interfaceListing] = sim.attributeQueries;
  }
  EXPECT_EQ(found[0], (Files{"C:\\one.mp3", "C:\\m\\a.mp3", "C:\\m\\z.mp3", "C:\\m\\gone.mp3",
                             "C:\\m\\sub\\b.mp3", "C:\\m\\x.mp3\\inside.mp3"}));
  EXPECT_EQ(found[1], found[0]);
  // Only the selected entries are asked about: "C:\m" and "C:\one.mp3".
  EXPECT_EQ(queries[0], 2);
  EXPECT_EQ(queries[1], 2 + 8);  // and, by the interface's listing, every entry
}

}  // namespace

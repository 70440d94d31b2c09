// The files of a run, in the order in which they go into the playlist,
// kept compactly: a selection of a whole music collection holds hundreds of
// thousands of paths. The names are packed in large blocks, one after the
// other; the folder of files that were added one after the other from the
// same folder is kept once for all of them.
#ifndef VANTOREL_SELECTION_FILE_SET_H_
#define VANTOREL_SELECTION_FILE_SET_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class FileSet {
 public:
  FileSet() = default;
  FileSet(std::initializer_list<std::string_view> paths);
  FileSet(const std::vector<std::string>& paths);  // NOLINT: the tests assign lists

  // Appends the path folder + name.
  void add(std::string_view folder, std::string_view name);
  void add(std::string_view path) { add({}, path); }

  size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  void clear();

  // The path of file i (< size()). It is put together in scratch, which the
  // result may point into, unless it is stored whole.
  std::string_view path(size_t i, std::string& scratch) const;
  std::string operator[](size_t i) const;
  std::vector<std::string> paths() const;

  friend bool operator==(const FileSet& a, const FileSet& b) { return a.paths() == b.paths(); }
  friend bool operator==(const FileSet& a, const std::vector<std::string>& b) {
    return a.paths() == b;
  }

 private:
  // Files from `first` on (up to the next run) are in this folder.
  struct FolderRun {
    size_t first;
    uint32_t folder;
  };

  // Blocks of kBlockSize bytes, and blocks of their own for longer names.
  // A name is kept as its length (7 bits to a byte, the low ones first) and
  // its bytes; names_ has the block of each times kBlockSize plus its place
  // there.
  static constexpr size_t kBlockSize = size_t{1} << 16;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = kBlockSize;  // in the last block of kBlockSize bytes
  std::vector<uint32_t> names_;
  std::vector<std::string> folders_;  // [0] is "" (a path stored whole)
  std::vector<FolderRun> runs_;
  // The run of the last file looked up: files are mostly looked up in
  // their order, so the next one is in that run or the one after it.
  mutable size_t lastRun_ = 0;

  std::string_view name(size_t i) const;
  const std::string& folderOf(size_t i) const;
};

// Prints the paths in test failures; defined with the tests, so that the
// program itself needs no streams.
void PrintTo(const FileSet& files, std::ostream* out);

#endif  // VANTOREL_SELECTION_FILE_SET_H_

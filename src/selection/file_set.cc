#include "selection/file_set.h"

#include <algorithm>
#include <stdexcept>

namespace {

size_t lengthBytes(size_t length) {
  size_t bytes = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++bytes;
  }
  return bytes;
}

}  // namespace

FileSet::FileSet(std::initializer_list<std::string_view> paths) {
  for (std::string_view path : paths) add(path);
}

FileSet::FileSet(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) add(path);
}

void FileSet::clear() {
  blocks_.clear();
  used_ = kBlockSize;
  names_.clear();
  folders_.clear();
  runs_.clear();
  lastRun_ = 0;
}

void FileSet::add(std::string_view folder, std::string_view name) {
  // The folder: the one of the file before when it is the same.
  if (folders_.empty()) folders_.emplace_back();
  const uint32_t current = runs_.empty() ? 0 : runs_.back().folder;
  if (folders_[current] != folder) {
    uint32_t index = 0;
    if (!folder.empty()) {
      folders_.emplace_back(folder);
      index = static_cast<uint32_t>(folders_.size() - 1);
    }
    runs_.push_back({names_.size(), index});
  }

  const size_t size = lengthBytes(name.size()) + name.size();
  if (blocks_.size() >= (size_t{1} << 16) || names_.size() >= UINT32_MAX)
    throw std::length_error("too many files");
  char* at;
  size_t block;
  if (size > kBlockSize) {
    // A block of its own; the next name starts a new block of kBlockSize.
    blocks_.push_back(std::make_unique<char[]>(size));
    block = blocks_.size() - 1;
    at = blocks_.back().get();
    names_.push_back(static_cast<uint32_t>(block * kBlockSize));
    used_ = kBlockSize;
  } else {
    if (used_ + size > kBlockSize) {
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      used_ = 0;
    }
    block = blocks_.size() - 1;
    at = blocks_.back().get() + used_;
    names_.push_back(static_cast<uint32_t>(block * kBlockSize + used_));
    used_ += size;
  }
  size_t length = name.size();
  while (length >= 0x80) {
    *at++ = static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  *at++ = static_cast<char>(length);
  std::copy(name.begin(), name.end(), at);
}

std::string_view FileSet::name(size_t i) const {
  const uint32_t place = names_[i];
  const char* at = blocks_[place / kBlockSize].get() + place % kBlockSize;
  size_t length = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char byte = static_cast<unsigned char>(*at++);
    length |= static_cast<size_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) break;
  }
  return std::string_view(at, length);
}

const std::string& FileSet::folderOf(size_t i) const {
  const auto holds = [this, i](size_t run) {
    return run < runs_.size() && runs_[run].first <= i &&
           (run + 1 == runs_.size() || i < runs_[run + 1].first);
  };
  if (holds(lastRun_)) return folders_[runs_[lastRun_].folder];
  if (holds(lastRun_ + 1)) return folders_[runs_[++lastRun_].folder];
  // The last run that starts at or before i.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), i,
                              [](size_t index, const FolderRun& r) { return index < r.first; });
  if (run == runs_.begin()) return folders_[0];
  lastRun_ = static_cast<size_t>(std::prev(run) - runs_.begin());
  return folders_[runs_[lastRun_].folder];
}

std::string_view FileSet::path(size_t i, std::string& scratch) const {
  const std::string& folder = folderOf(i);
  if (folder.empty()) return name(i);
  scratch.assign(folder).append(name(i));
  return scratch;
}

std::string FileSet::operator[](size_t i) const {
  std::string scratch;
  return std::string(path(i, scratch));
}

std::vector<std::string> FileSet::paths() const {
  std::vector<std::string> all;
  all.reserve(size());
  for (size_t i = 0; i < size(); ++i) all.push_back((*this)[i]);
  return all;
}

#pragma once
// Reading files of the cache without following links: a link in the cache never leads a read
// out of it, and a pipe or device in place of a file never blocks a reader.
#include <cstdint>
#include <filesystem>

#include "platform/win/files.h"
#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

class ReadOnlyFile {
 public:
  // Opens the path itself; a link at the path is opened as a link and reads nothing.
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // True for an open regular file, with its current size.
  bool IsRegular(std::uint64_t& size) const;
  // Bytes read, 0 at the end, -1 on failure.
  std::int64_t Read(std::uint8_t* buffer, std::size_t capacity) const;

 private:
  Win::HANDLE file_;
};

// The whole content of a regular file (not a link, a folder or anything else) of at most
// `maximum` bytes. `out` is emptied first.
bool ReadFileLimited(const std::filesystem::path& path, std::uint64_t maximum, Bytes& out);

}  // namespace Vantorel::Packages

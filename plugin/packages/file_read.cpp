/*
 * Opens a path without following a link, decides from the open handle whether it is a plain disk
 * file, and reads it with bounded calls. Callers must ask `IsRegular` before reading, because the
 * constructor reports no failure. `ReadFileLimited` does this and uses the size it gets both for
 * the limit check and as the amount to read.
 */
#include "plugin/packages/file_read.h"

#include <algorithm>

#include "platform/win/file_information.h"
#include "platform/win/paths.h"

namespace Vantorel::Packages {

namespace {

// Full sharing lets others write, rename or delete the file while it is open here.
constexpr std::uint32_t kShareAll = Win::FILE_SHARE_READ | Win::FILE_SHARE_WRITE | Win::FILE_SHARE_DELETE;
constexpr std::size_t kLargestRead = std::size_t{1} << 30;

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
    : file_(Win::CreateFile(Win::ToWindowsPath(path), Win::GENERIC_READ, kShareAll, Win::OPEN_EXISTING,
                            Win::FILE_FLAG_OPEN_REPARSE_POINT)) {}

ReadOnlyFile::~ReadOnlyFile() {
  if (file_ != Win::INVALID_HANDLE_VALUE) Win::CloseHandle(file_);
}

bool ReadOnlyFile::IsRegular(std::uint64_t& size) const {
  Win::BY_HANDLE_FILE_INFORMATION information;
  if (file_ == Win::INVALID_HANDLE_VALUE || Win::GetFileType(file_) != Win::FILE_TYPE_DISK ||
      !Win::GetFileInformationByHandle(file_, &information)) {
    return false;
  }
  if (information.dwFileAttributes & (Win::FILE_ATTRIBUTE_DIRECTORY | Win::FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301.
  size = std::uint64_t{information.nFileSizeHigh} << 32 | information.nFileSizeLow;
  return true;
}

std::int64_t ReadOnlyFile::Read(std::uint8_t* buffer, std::size_t capacity) const {
  std::uint32_t got = 0;
  const auto wanted = static_cast<std::uint32_t>(std::min(capacity, kLargestRead));
  if (!Win::ReadFile(file_, buffer, wanted, &got)) return -1;
  return got;
}

bool ReadFileLimited(const std::filesystem::path& path, std::uint64_t maximum, Bytes& out) {
  out.clear();
  ReadOnlyFile file(path);
  std::uint64_t size = 0;
  if (!file.IsRegular(size) || size > maximum) return false;
  out.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < out.size()) {
    const std::int64_t got = file.Read(out.data() + done, out.size() - done);
    // An end before `size` bytes means the file shrank meanwhile; half a file is never returned.
    if (got <= 0) {
      out.clear();
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace Vantorel::Packages

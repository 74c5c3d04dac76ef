#include "plugin/packages/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Vantorel::Packages {

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReadOnlyFile::IsRegular(std::uint64_t& size) const {
  struct stat info{};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

ssize_t ReadOnlyFile::Read(std::uint8_t* buffer, std::size_t capacity) const {
  ssize_t got;
  do {
    got = ::read(fd_, buffer, capacity);
  } while (got < 0 && errno == EINTR);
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
    const ssize_t got = file.Read(out.data() + done, out.size() - done);
    if (got <= 0) {
      out.clear();
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace Vantorel::Packages

#include "plugin/packages/durable_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "plugin/packages/digest.h"
#include "plugin/packages/file_read.h"

namespace Vantorel::Packages {

namespace fs = std::filesystem;

namespace {

#ifndef VANTOREL_RELEASE
FileOperationHook& Hook() {
  static FileOperationHook hook;
  return hook;
}
#endif

// False when the test seam fails the operation.
bool Allowed([[maybe_unused]] FileOperation operation, [[maybe_unused]] const fs::path& path) {
#ifndef VANTOREL_RELEASE
  if (Hook() && !Hook()(operation, path)) {
    errno = EIO;
    return false;
  }
#endif
  return true;
}

bool SyncFolder(const fs::path& folder) {
  if (!Allowed(FileOperation::SyncFolder, folder)) return false;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

fs::path FolderOf(const fs::path& path) {
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

#ifndef VANTOREL_RELEASE
void SetFileOperationHook(FileOperationHook hook) { Hook() = std::move(hook); }
#endif

OutputFile::~OutputFile() { Close(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool OutputFile::Open(const fs::path& path, Mode mode) {
  Close();
  if (!Allowed(FileOperation::OpenForWriting, path)) return false;
  const int how = mode == Mode::Append ? O_APPEND : O_TRUNC;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | how, 0644);
  path_ = path;
  return fd_ >= 0;
}

bool OutputFile::Write(ByteView bytes) {
  if (fd_ < 0 || !Allowed(FileOperation::Write, path_)) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool OutputFile::SyncAndClose() {
  if (fd_ < 0) return false;
  const bool synced = Allowed(FileOperation::SyncFile, path_) && ::fsync(fd_) == 0;
  const bool closed = ::close(std::exchange(fd_, -1)) == 0;
  return synced && closed;
}

void OutputFile::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool CreateFolders(const fs::path& folder) {
  fs::path done;
  for (const fs::path& part : folder) {
    done /= part;
    std::error_code error;
    if (fs::is_directory(fs::status(done, error))) continue;
    if (!Allowed(FileOperation::CreateFolder, done) || !fs::create_directory(done, error)) {
      return false;
    }
    if (!SyncFolder(FolderOf(done))) return false;
  }
  return true;
}

std::error_code RenameDurably(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (!Allowed(FileOperation::Rename, from)) return std::make_error_code(std::errc::io_error);
  fs::rename(from, to, error);
  if (error) return error;
  const bool synced = SyncFolder(FolderOf(to)) &&
                      (FolderOf(from) == FolderOf(to) || SyncFolder(FolderOf(from)));
  if (!synced) return std::error_code(errno ? errno : EIO, std::generic_category());
  return {};
}

std::error_code RemoveTree(const fs::path& path) {
  if (!Allowed(FileOperation::Remove, path)) return std::make_error_code(std::errc::io_error);
  std::error_code error;
  fs::remove_all(path, error);
  return error;
}

bool CopyFileDurably(const fs::path& from, const fs::path& to, std::stop_token cancel) {
  ReadOnlyFile source(from);
  std::uint64_t size = 0;
  if (!source.IsRegular(size)) return false;
  OutputFile target;
  if (!target.Open(to, OutputFile::Mode::Truncate)) return false;
  std::vector<std::uint8_t> buffer(kHashBlockBytes);
  while (!cancel.stop_requested()) {
    const ssize_t got = source.Read(buffer.data(), buffer.size());
    if (got < 0) return false;
    if (got == 0) return target.SyncAndClose();
    if (!target.Write(ByteView(buffer.data(), static_cast<std::size_t>(got)))) return false;
  }
  return false;
}

void SetWriteTimeNow(const fs::path& path) {
  if (!Allowed(FileOperation::SetTime, path)) return;
  std::error_code ignored;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ignored);
}

}  // namespace Vantorel::Packages

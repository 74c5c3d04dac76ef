/*
 * Performs the cache's file changes through Win32 calls and `std::filesystem`, asking the test
 * hook, in builds that have it, before a change is made. New content goes through `OutputFile`:
 * open, write, then `SyncAndClose`, whose result is the only sign that the data was flushed. To
 * publish a file under its final name, call `RenameDurably` after that sync, because the rename
 * does not flush the content for the caller.
 */
#include "plugin/packages/durable_write.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win/error_category.h"
#include "platform/win/file_information.h"
#include "platform/win/paths.h"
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

constexpr std::uint32_t kShareAll = Win::FILE_SHARE_READ | Win::FILE_SHARE_WRITE | Win::FILE_SHARE_DELETE;
constexpr std::size_t kLargestWrite = std::size_t{1} << 30;

// False when the test seam fails the operation.
bool Allowed([[maybe_unused]] FileOperation operation, [[maybe_unused]] const fs::path& path) {
#ifndef VANTOREL_RELEASE
  if (Hook() && !Hook()(operation, path)) {
    Win::SetLastError(Win::ERROR_IO_DEVICE);
    return false;
  }
#endif
  return true;
}

// A folder's new entries reach the disk when the folder itself is flushed.
bool SyncFolder(const fs::path& folder) {
  if (!Allowed(FileOperation::SyncFolder, folder)) return false;
  // `CreateFile` opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, and `FlushFileBuffers` needs
  // write access, hence GENERIC_WRITE.
  Win::HANDLE handle = Win::CreateFile(Win::ToWindowsPath(folder), Win::GENERIC_WRITE, kShareAll,
                                       Win::OPEN_EXISTING, Win::FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == Win::INVALID_HANDLE_VALUE) return false;
  const bool synced = Win::FlushFileBuffers(handle);
  Win::CloseHandle(handle);
  return synced;
}

fs::path FolderOf(const fs::path& path) {
  fs::path parent = path.parent_path();
  // A bare relative name such as "cache" has an empty parent, which cannot be opened; its folder
  // is the current one.
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

#ifndef VANTOREL_RELEASE
void SetFileOperationHook(FileOperationHook hook) { Hook() = std::move(hook); }
#endif

OutputFile::~OutputFile() { Close(); }

// The source keeps the invalid handle, so two objects never close the same one.
OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::exchange(other.file_, Win::INVALID_HANDLE_VALUE)), path_(std::move(other.path_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Close();
    file_ = std::exchange(other.file_, Win::INVALID_HANDLE_VALUE);
    path_ = std::move(other.path_);
  }
  return *this;
}

// The file is opened as itself: when that turns out to be a link, nothing was changed through
// it, and it is refused.
bool OutputFile::Open(const fs::path& path, Mode mode) {
  // Reopening drops the earlier file without a sync; call `SyncAndClose` first if its content must
  // last.
  Close();
  if (!Allowed(FileOperation::OpenForWriting, path)) return false;
  const std::uint32_t access = mode == Mode::Append ? Win::FILE_APPEND_DATA : Win::GENERIC_WRITE;
  const std::uint32_t disposition = mode == Mode::Append ? Win::OPEN_ALWAYS : Win::CREATE_ALWAYS;
  file_ = Win::CreateFile(Win::ToWindowsPath(path), access, kShareAll, disposition,
                          Win::FILE_FLAG_OPEN_REPARSE_POINT);
  path_ = path;
  Win::BY_HANDLE_FILE_INFORMATION information;
  if (IsOpen() && (!Win::GetFileInformationByHandle(file_, &information) ||
                   (information.dwFileAttributes & Win::FILE_ATTRIBUTE_REPARSE_POINT))) {
    Close();
  }
  return IsOpen();
}

bool OutputFile::Write(ByteView bytes) {
  if (!IsOpen() || !Allowed(FileOperation::Write, path_)) return false;
  while (!bytes.empty()) {
    std::uint32_t wrote = 0;
    const auto chunk = static_cast<std::uint32_t>(std::min(bytes.size(), kLargestWrite));
    // Success with zero bytes would loop forever, so it counts as failure. Earlier pieces of a
    // failed write stay in the file.
    if (!Win::WriteFile(file_, bytes.data(), chunk, &wrote) || wrote == 0) return false;
    bytes = bytes.subspan(wrote);
  }
  return true;
}

bool OutputFile::SyncAndClose() {
  if (!IsOpen()) return false;
  const bool synced = Allowed(FileOperation::SyncFile, path_) && Win::FlushFileBuffers(file_);
  // The handle is closed even when the flush fails, so the object is closed after every call.
  const bool closed = Win::CloseHandle(std::exchange(file_, Win::INVALID_HANDLE_VALUE));
  return synced && closed;
}

void OutputFile::Close() {
  if (IsOpen()) Win::CloseHandle(std::exchange(file_, Win::INVALID_HANDLE_VALUE));
}

bool CreateFolders(const fs::path& folder) {
  // For a/b/c this visits a, a/b and a/b/c. A folder that exists is skipped, also one reached
  // through a link, since `status` follows links; a new one is flushed into its parent before the
  // next level is made.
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
  if (!Allowed(FileOperation::Rename, from)) return std::make_error_code(std::errc::io_error);
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
  // which would not be one step.
  if (!Win::MoveFileEx(Win::ToWindowsPath(from), Win::ToWindowsPath(to),
                       Win::MOVEFILE_REPLACE_EXISTING | Win::MOVEFILE_WRITE_THROUGH)) {
    return Win::LastErrorCode();
  }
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
    const std::int64_t got = source.Read(buffer.data(), buffer.size());
    if (got < 0) return false;
    // Only the end of the source leads to success. Cancellation or an error returns false and can
    // leave a partial file at `to`, which the destructor closes unsynced.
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

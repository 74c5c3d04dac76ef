#pragma once
// The cache's writes. Data reaches the disk before the name it is published under, and a name
// reaches the disk with its folder, so a crash leaves either the old or the new content.
// Every operation passes one hook first, through which tests fail or interrupt it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <system_error>

#include "platform/win/files.h"
#include "plugin/packages/bytes.h"

namespace Vantorel::Packages {

enum class FileOperation {
  CreateFolder,
  OpenForWriting,
  Write,
  SyncFile,
  SyncFolder,
  Rename,
  Remove,
  SetTime,
};

// A file open for writing; closed (without a sync) when destroyed.
class OutputFile {
 public:
  enum class Mode { Truncate, Append };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;

  // A link at the path is refused, never followed.
  bool Open(const std::filesystem::path& path, Mode mode);
  bool IsOpen() const { return file_ != Win::INVALID_HANDLE_VALUE; }
  bool Write(ByteView bytes);
  // Flushes the content to the disk and closes; false when either fails.
  bool SyncAndClose();
  void Close();

 private:
  Win::HANDLE file_ = Win::INVALID_HANDLE_VALUE;
  std::filesystem::path path_;
};

// Creates the missing folders of the path; each new folder is recorded in its parent on disk.
bool CreateFolders(const std::filesystem::path& folder);

// Renames (replacing a file at `to`) in one step that returns once both folders record the
// change on disk.
std::error_code RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the path and everything under it; a link is removed, not followed. Callers that can
// live with what stays ignore the result.
std::error_code RemoveTree(const std::filesystem::path& path);

// Copies a regular file (not a link) onto `to`, created or truncated, flushed to disk.
bool CopyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::stop_token cancel);

// Sets the last write time to now; errors ignored.
void SetWriteTimeNow(const std::filesystem::path& path);

#ifndef VANTOREL_RELEASE
// Test seam: called before every operation above; an answer of false fails the operation. Set
// it while no other thread works on the cache. Release builds have no seam.
using FileOperationHook = std::function<bool(FileOperation, const std::filesystem::path&)>;
void SetFileOperationHook(FileOperationHook hook);
#endif

}  // namespace Vantorel::Packages

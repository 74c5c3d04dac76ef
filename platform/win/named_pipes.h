#pragma once
// Internal to the Windows layer: the client end of a named pipe, which files.h opens for a path
// "\\?\pipe\NAME" or "\\.\pipe\NAME". Here a named pipe is the Unix stream socket NAME in
// $XDG_RUNTIME_DIR (else $TMPDIR, else the system's temporary folder), which is where programs
// such as the Discord client listen on Linux. The pipe is in byte mode: a read returns what has
// arrived, at most the buffer, and blocks until something has.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/win/files.h"

namespace Win {

// The pipe's name when the path names a pipe; none for any other path.
std::optional<std::string_view> PipeNameOf(std::string_view path);

// Connects to the pipe. A name without a listening end is ERROR_FILE_NOT_FOUND; only
// OPEN_EXISTING can open a pipe (ERROR_INVALID_PARAMETER otherwise).
HANDLE OpenNamedPipeClient(std::string_view name, uint32_t creationDisposition);

// ReadFile and WriteFile on a pipe handle. A read of a pipe whose other end has closed fails
// with ERROR_BROKEN_PIPE; a write to it with ERROR_NO_DATA.
bool ReadPipe(HANDLE pipe, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead);
bool WritePipe(HANDLE pipe, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten);

}  // namespace Win

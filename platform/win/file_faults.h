#pragma once
// For tests: one hook that every call of files.h asks before it changes the file system, so that
// a test can fail the n-th change or end the process there, the way a locked file, a full disk,
// a crash or a power cut would. Reads, listings and flushes never ask.
#include <functional>
#include <string_view>

#include "platform/win/errors.h"

namespace Win {

enum class FileChange {
    CreateFile,       // a file created or truncated
    WriteFile,        // bytes written (the path of the open file)
    MoveFile,         // the path that is moved
    DeleteFile,
    CreateDirectory,  // only when a folder is really created
    RemoveDirectory,
    SetFileTime,
    SetFileAttributes,
};

// ERROR_SUCCESS lets the call go on; any other code fails it with that code and no change.
using FileChangeHook = std::function<DWORD(FileChange change, std::string_view path)>;

// Replaces the hook for the whole process; an empty hook asks nothing. Set it while no other
// thread changes files.
void SetFileChangeHook(FileChangeHook hook);

// What the machine says about a change, asked by the file calls before each one: a protected
// folder denies it to a process without rights (elevation.h); then, in test mode
// (VANTOREL_TEST_ROOT set), a process whose VANTOREL_CRASH_AT_FILE_CHANGE is N kills itself
// right before its N-th change; then the hook decides. ERROR_SUCCESS lets the change happen.
DWORD AskFileChange(FileChange change, std::string_view path);

// Power cuts. From TrackUnflushedWrites on, every file written through WriteFile is remembered
// with its length when it last reached the disk (FlushFileBuffers), or before its first write.
// DropUnflushedWrites then cuts each of them back to that length, under whatever name it has by
// then, as a power cut loses what never reached the disk, and ends the tracking. Renames and new
// folders are kept: they count as on the disk.
void TrackUnflushedWrites();
void DropUnflushedWrites();

}  // namespace Win

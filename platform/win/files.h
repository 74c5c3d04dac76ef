#pragma once
// Files as the Windows file calls give them, over host files. Paths are Windows texts (UTF-8),
// mapped through paths.h. Failures leave a Windows error code for GetLastError (errors.h).
//
// Sharing: an open that does not allow others to read takes an exclusive lock on the file;
// any other open takes a shared lock, and fails with ERROR_SHARING_VIOLATION while someone
// holds the exclusive one. The locks are advisory host locks (flock), so they hold between
// processes of this machine too. This is coarser than Windows (which also tracks write and
// delete sharing) and enough for what the product relies on: a file locked without read sharing
// cannot be opened.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/errors.h"

namespace Win {

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

inline constexpr uint32_t GENERIC_READ = 0x80000000;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000;
// Only the file's times and attributes may be changed through the handle.
inline constexpr uint32_t FILE_WRITE_ATTRIBUTES = 0x100;
// Every write goes to the end of the file, as one write, so that lines appended by several
// threads or processes never interleave.
inline constexpr uint32_t FILE_APPEND_DATA = 0x4;

inline constexpr uint32_t FILE_SHARE_READ = 0x1;
inline constexpr uint32_t FILE_SHARE_WRITE = 0x2;
inline constexpr uint32_t FILE_SHARE_DELETE = 0x4;

inline constexpr uint32_t CREATE_ALWAYS = 2;
inline constexpr uint32_t OPEN_EXISTING = 3;
inline constexpr uint32_t OPEN_ALWAYS = 4;

// A file that may be neither written, replaced nor deleted until the attribute is cleared. Here a
// file whose owner has no write permission.
inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
// A symbolic link (on Windows also a junction): a name surrogate that points elsewhere.
inline constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// Opens a folder too (for its times, or with GENERIC_WRITE to flush its entries); without it a
// folder cannot be opened.
inline constexpr uint32_t FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
// Opens a link itself instead of what it points at: the handle's attributes carry
// FILE_ATTRIBUTE_REPARSE_POINT (file_information.h), nothing is read or written through it
// (ERROR_ACCESS_DENIED) and an existing link is never truncated nor replaced by a new file.
inline constexpr uint32_t FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;

// Opens (OPEN_EXISTING), creates and truncates (CREATE_ALWAYS) or opens and creates when missing
// (OPEN_ALWAYS) a file, or connects to a named pipe ("\\?\pipe\NAME" or "\\.\pipe\NAME",
// OPEN_EXISTING only; a pipe that nobody serves is ERROR_FILE_NOT_FOUND; see named_pipes.h for
// where pipes live on this machine). INVALID_HANDLE_VALUE on failure. A folder cannot be opened
// (ERROR_ACCESS_DENIED) unless FILE_FLAG_BACKUP_SEMANTICS is among the flags; the folder of a
// new file must exist (ERROR_PATH_NOT_FOUND). An open never waits, not even for a pipe or a
// device that the host keeps in a folder.
HANDLE CreateFile(std::string_view path, uint32_t desiredAccess, uint32_t shareMode, uint32_t creationDisposition,
                  uint32_t flagsAndAttributes = 0);
bool ReadFile(HANDLE file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead);
bool WriteFile(HANDLE file, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten);
// The file's written bytes are on the disk when this returns true; for a folder opened with
// GENERIC_WRITE and FILE_FLAG_BACKUP_SEMANTICS, its entries (new names in it) are.
bool FlushFileBuffers(HANDLE file);
// Closes any handle of this machine: a file, a folder search or an event (events.h).
bool CloseHandle(HANDLE handle);

struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

struct WIN32_FILE_ATTRIBUTE_DATA {
    uint32_t dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;  // 100-ns units since 1601-01-01 UTC
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
};

// Sets the times that are given (null pointers are left alone) of a file or folder opened with
// FILE_WRITE_ATTRIBUTES or GENERIC_WRITE. This machine keeps no creation time: it is ignored.
bool SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime);

// Attributes of a file or folder; false (with the error) when there is none. A link carries
// FILE_ATTRIBUTE_REPARSE_POINT (and FILE_ATTRIBUTE_DIRECTORY when it points at a folder); its
// size and times are those of what it points at.
bool GetFileAttributesEx(std::string_view path, WIN32_FILE_ATTRIBUTE_DATA* data);

inline constexpr uint32_t MOVEFILE_REPLACE_EXISTING = 0x1;
// The call returns once the rename is on the disk, in the folders of both names.
inline constexpr uint32_t MOVEFILE_WRITE_THROUGH = 0x8;

// Of the attributes only FILE_ATTRIBUTE_READONLY is kept, and only on files; the others are
// accepted and ignored.
bool SetFileAttributes(std::string_view path, uint32_t attributes);

// Renames a file or folder within one drive. With MOVEFILE_REPLACE_EXISTING an existing file at
// `to` is replaced in one step; a folder or a read-only file there is never replaced
// (ERROR_ACCESS_DENIED).
bool MoveFileEx(std::string_view from, std::string_view to, uint32_t flags);

// Deletes a file or a link, never a folder nor a read-only file (ERROR_ACCESS_DENIED).
bool DeleteFile(std::string_view path);

// Deletes an empty folder (ERROR_DIR_NOT_EMPTY otherwise), or a link to a folder without
// touching what it points at. A file is refused (ERROR_DIRECTORY).
bool RemoveDirectory(std::string_view path);

// Creates the folder and every missing parent. Returns the error code itself, as the shell call
// does: ERROR_SUCCESS, ERROR_ALREADY_EXISTS when the folder is there already, ERROR_FILE_EXISTS
// when a file holds its name, or why it failed.
uint32_t SHCreateDirectoryEx(std::string_view path);

struct WIN32_FIND_DATA {
    uint32_t dwFileAttributes = 0;
    std::string cFileName;
};

// Lists a folder: `pattern` is the folder's text followed by "\*" (the one pattern this machine
// knows; any other is ERROR_INVALID_PARAMETER). Entries come in the order the system keeps them,
// "." and ".." first; an entry that vanishes while the list is read is skipped.
HANDLE FindFirstFile(std::string_view pattern, WIN32_FIND_DATA* data);
// False with ERROR_NO_MORE_FILES after the last entry.
bool FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
bool FindClose(HANDLE find);

inline constexpr uint32_t FILE_BEGIN = 0;
inline constexpr uint32_t FILE_CURRENT = 1;
inline constexpr uint32_t FILE_END = 2;

// Moves the file's position by `distance` from the start, the current position or the end; the
// new position in `newPosition` when it is given. A position before the start is
// ERROR_NEGATIVE_SEEK; one past the end is allowed (a read there gives no bytes).
bool SetFilePointerEx(HANDLE file, int64_t distance, int64_t* newPosition, uint32_t moveMethod);

}  // namespace Win

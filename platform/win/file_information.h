#pragma once
// What an open handle tells about its file, as GetFileInformationByHandle and GetFileType give
// it: read from the handle itself, so that it describes the very file that was opened, even when
// its name has changed since.
#include <cstdint>

#include "platform/win/files.h"

namespace Win {

struct BY_HANDLE_FILE_INFORMATION {
    uint32_t dwFileAttributes = 0;  // as GetFileAttributesEx gives them
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    uint32_t dwVolumeSerialNumber = 0;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    uint32_t nNumberOfLinks = 0;
    uint32_t nFileIndexHigh = 0;  // with the volume, names the file itself
    uint32_t nFileIndexLow = 0;
};

// False (ERROR_INVALID_HANDLE) for a handle that is no open file or folder.
bool GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);

inline constexpr uint32_t FILE_TYPE_UNKNOWN = 0;
inline constexpr uint32_t FILE_TYPE_DISK = 1;  // a file, a folder or a link on a drive
inline constexpr uint32_t FILE_TYPE_CHAR = 2;  // a character device
inline constexpr uint32_t FILE_TYPE_PIPE = 3;  // a pipe or a socket, a named pipe's handle too

// FILE_TYPE_UNKNOWN with ERROR_INVALID_HANDLE for a handle that is no open file.
uint32_t GetFileType(HANDLE file);

}  // namespace Win

#pragma once
// File handles as CreateFile, ReadFile and GetFileAttributesEx give them, over host files. Paths
// are Windows texts (UTF-8), mapped through paths.h. Failures leave a Windows error code for
// GetLastError.
//
// Sharing: an open that does not allow others to read takes an exclusive lock on the file;
// any other open takes a shared lock, and fails with ERROR_SHARING_VIOLATION while someone
// holds the exclusive one. The locks are advisory host locks (flock), so they hold between
// processes of this machine too. This is coarser than Windows (which also tracks write and
// delete sharing) and enough for what the product relies on: a file locked without read sharing
// cannot be opened.
#include <cstdint>
#include <string_view>

namespace Win {

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

inline constexpr uint32_t GENERIC_READ = 0x80000000;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000;

inline constexpr uint32_t FILE_SHARE_READ = 0x1;
inline constexpr uint32_t FILE_SHARE_WRITE = 0x2;
inline constexpr uint32_t FILE_SHARE_DELETE = 0x4;

inline constexpr uint32_t CREATE_ALWAYS = 2;
inline constexpr uint32_t OPEN_EXISTING = 3;

inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_INVALID_NAME = 123;

inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

// The last error of the calling thread.
uint32_t GetLastError();
void SetLastError(uint32_t error);

// Opens (OPEN_EXISTING) or creates and truncates (CREATE_ALWAYS) a file. INVALID_HANDLE_VALUE on
// failure. A folder cannot be opened (ERROR_ACCESS_DENIED).
HANDLE CreateFile(std::string_view path, uint32_t desiredAccess, uint32_t shareMode, uint32_t creationDisposition);
bool ReadFile(HANDLE file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead);
bool WriteFile(HANDLE file, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten);
bool CloseHandle(HANDLE file);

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

// Attributes of a file or folder; false (with the error) when there is none.
bool GetFileAttributesEx(std::string_view path, WIN32_FILE_ATTRIBUTE_DATA* data);

}  // namespace Win

#include "platform/win/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/win/paths.h"

namespace Win {
namespace {

thread_local uint32_t lastError = ERROR_SUCCESS;

struct FileObject {
    int descriptor = -1;
};

uint32_t ErrorFromErrno(int error, const std::filesystem::path& path) {
    switch (error) {
        case ENOENT: {
            std::error_code ignored;
            return std::filesystem::is_directory(path.parent_path(), ignored) ? ERROR_FILE_NOT_FOUND
                                                                               : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case ENAMETOOLONG: return ERROR_INVALID_NAME;
        case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
        default: return ERROR_INVALID_PARAMETER;
    }
}

FileObject* ObjectOf(HANDLE file) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE) return nullptr;
    return static_cast<FileObject*>(file);
}

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochDifference = 116444736000000000ull;

FILETIME ToFileTime(const timespec& time) {
    uint64_t ticks = kEpochDifference + static_cast<uint64_t>(time.tv_sec) * 10000000ull +
                     static_cast<uint64_t>(time.tv_nsec) / 100;
    return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

int OpenFlags(uint32_t desiredAccess, uint32_t creationDisposition) {
    bool read = (desiredAccess & GENERIC_READ) != 0;
    bool write = (desiredAccess & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC | (read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY));
    if (creationDisposition == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
    return flags;
}

HANDLE Fail(uint32_t error) {
    lastError = error;
    return INVALID_HANDLE_VALUE;
}

}  // namespace

uint32_t GetLastError() { return lastError; }
void SetLastError(uint32_t error) { lastError = error; }

HANDLE CreateFile(std::string_view path, uint32_t desiredAccess, uint32_t shareMode, uint32_t creationDisposition) {
    if (creationDisposition != OPEN_EXISTING && creationDisposition != CREATE_ALWAYS) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    std::optional<std::filesystem::path> host = ToHostPath(path);
    if (!host) return Fail(ERROR_INVALID_NAME);
    int descriptor = open(host->c_str(), OpenFlags(desiredAccess, creationDisposition), 0644);
    if (descriptor < 0) return Fail(ErrorFromErrno(errno, *host));
    struct stat info;
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(descriptor);
        return Fail(ERROR_ACCESS_DENIED);
    }
    int lock = (shareMode & FILE_SHARE_READ) ? LOCK_SH : LOCK_EX;
    if (flock(descriptor, lock | LOCK_NB) != 0) {
        int error = errno;
        close(descriptor);
        return Fail(ErrorFromErrno(error, *host));
    }
    lastError = ERROR_SUCCESS;
    return new FileObject{descriptor};
}

bool ReadFile(HANDLE file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    FileObject* object = ObjectOf(file);
    if (object == nullptr) {
        lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    ssize_t count = read(object->descriptor, buffer, bytesToRead);
    if (count < 0) {
        lastError = errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
        return false;
    }
    if (bytesRead != nullptr) *bytesRead = static_cast<uint32_t>(count);
    return true;
}

bool WriteFile(HANDLE file, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    FileObject* object = ObjectOf(file);
    if (object == nullptr) {
        lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    ssize_t count = write(object->descriptor, buffer, bytesToWrite);
    if (count < 0) {
        lastError = errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER;
        return false;
    }
    if (bytesWritten != nullptr) *bytesWritten = static_cast<uint32_t>(count);
    return true;
}

bool CloseHandle(HANDLE file) {
    FileObject* object = ObjectOf(file);
    if (object == nullptr) {
        lastError = ERROR_INVALID_HANDLE;
        return false;
    }
    close(object->descriptor);  // also releases its lock
    delete object;
    return true;
}

bool GetFileAttributesEx(std::string_view path, WIN32_FILE_ATTRIBUTE_DATA* data) {
    std::optional<std::filesystem::path> host = ToHostPath(path);
    if (!host || data == nullptr) {
        lastError = ERROR_INVALID_NAME;
        return false;
    }
    struct stat info;
    if (stat(host->c_str(), &info) != 0) {
        lastError = ErrorFromErrno(errno, *host);
        return false;
    }
    *data = WIN32_FILE_ATTRIBUTE_DATA{};
    data->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->ftCreationTime = ToFileTime(info.st_ctim);
    data->ftLastAccessTime = ToFileTime(info.st_atim);
    data->ftLastWriteTime = ToFileTime(info.st_mtim);
    auto size = static_cast<uint64_t>(info.st_size);
    data->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
    data->nFileSizeLow = static_cast<uint32_t>(size);
    lastError = ERROR_SUCCESS;
    return true;
}

}  // namespace Win

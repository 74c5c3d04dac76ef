/*
 * Keeps one last-error code per thread, turns codes into English text and maps host errno values
 * to Windows codes. The stored code changes only through SetLastError: neither the text lookup nor
 * the errno mapping touches it, so a caller that wants a mapped code reported must store it
 * itself. Both lookups have a default, so an unlisted value still gets an answer.
 */
#include "platform/win/errors.h"

#include <cerrno>
#include <system_error>

namespace Win {
namespace {

// Thread-local, so a failure on one thread can't overwrite the code another thread is about to
// read. A new thread starts with ERROR_SUCCESS.
thread_local DWORD lastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

std::string FormatMessage(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return "The operation completed successfully.";
        case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
        case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
        case ERROR_ACCESS_DENIED: return "Access is denied.";
        case ERROR_INVALID_HANDLE: return "The handle is invalid.";
        case ERROR_NOT_ENOUGH_MEMORY:
            return "Not enough memory resources are available to process this command.";
        case ERROR_INVALID_DATA: return "The data is invalid.";
        case ERROR_NOT_SAME_DEVICE: return "The system cannot move the file to a different disk drive.";
        case ERROR_NO_MORE_FILES: return "There are no more files.";
        case ERROR_FILE_EXISTS: return "The file exists.";
        case ERROR_WRITE_PROTECT: return "The media is write protected.";
        case ERROR_SHARING_VIOLATION:
            return "The process cannot access the file because it is being used by another process.";
        case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
        case ERROR_BROKEN_PIPE: return "The pipe has been ended.";
        case ERROR_DISK_FULL: return "There is not enough space on the disk.";
        case ERROR_INVALID_NAME:
            return "The filename, directory name, or volume label syntax is incorrect.";
        case ERROR_NEGATIVE_SEEK:
            return "An attempt was made to move the file pointer before the beginning of the file.";
        case ERROR_DIR_NOT_EMPTY: return "The directory is not empty.";
        case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
        case ERROR_BAD_EXE_FORMAT: return "The file is not a valid Win32 application.";
        case ERROR_FILENAME_EXCED_RANGE: return "The filename or extension is too long.";
        case ERROR_NO_DATA: return "The pipe is being closed.";
        case ERROR_DIRECTORY: return "The directory name is invalid.";
        case ERROR_OPERATION_ABORTED:
            return "The I/O operation has been aborted because of either a thread exit or an "
                   "application request.";
        case ERROR_IO_DEVICE:
            return "The request could not be performed because of an I/O device error.";
        case ERROR_RESOURCE_TYPE_NOT_FOUND: return "The specified resource type cannot be found in the image file.";
        case ERROR_RESOURCE_NAME_NOT_FOUND: return "The specified resource name cannot be found in the image file.";
        // The number stays visible for codes without a text: 5000 gives "Unknown error 5000."
        default: return "Unknown error " + std::to_string(code) + ".";
    }
}

// Several errno values share one code, so the mapping can't be reversed. The path matters for
// ENOENT alone.
DWORD ErrorFromErrno(int error, const std::filesystem::path& path) {
    switch (error) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: {
            // Taking an error_code keeps is_directory from throwing; a parent that can't be
            // examined then counts as missing.
            std::error_code ignored;
            // An empty path or a bare name has no parent to look up and counts as a missing file.
            // For "a/b.txt" the result is ERROR_FILE_NOT_FOUND if "a" is a folder, else
            // ERROR_PATH_NOT_FOUND.
            bool folderExists = path.empty() || !path.has_parent_path() ||
                                std::filesystem::is_directory(path.parent_path(), ignored);
            return folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        // On Linux EWOULDBLOCK has the same value as EAGAIN, so a separate EAGAIN case would not
        // compile there.
        case EWOULDBLOCK:  // a lock that another open holds
        case EBUSY:
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
        case EPIPE: return ERROR_BROKEN_PIPE;
        case EBADF: return ERROR_INVALID_HANDLE;
        // An unlisted errno must still map to a failure, never to ERROR_SUCCESS.
        default: return ERROR_IO_DEVICE;
    }
}

}  // namespace Win

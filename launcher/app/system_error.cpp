/*
 * Words Windows error codes in two ways: as the system's message with the number, and as a
 * one-word kind. last_system_error applies the first to the calling thread's last error.
 */
#include "launcher/app/system_error.h"

namespace util {

std::string system_error_text(Win::DWORD code) {
    return Win::FormatMessage(code) + " (os error " + std::to_string(code) + ")";
}

// Later system calls may overwrite the thread's last error, so call this straight after the failed
// call, before any cleanup or logging.
Failure last_system_error() { return Failure{system_error_text(Win::GetLastError())}; }

std::string error_kind_name(Win::DWORD code) {
    // Codes may share a name: a missing file (2) and a missing folder on the way to it (3) are
    // both "NotFound".
    switch (code) {
        case Win::ERROR_FILE_NOT_FOUND:
        case Win::ERROR_PATH_NOT_FOUND: return "NotFound";
        case Win::ERROR_ACCESS_DENIED: return "PermissionDenied";
        case Win::ERROR_ALREADY_EXISTS: return "AlreadyExists";
        case Win::ERROR_BROKEN_PIPE: return "BrokenPipe";
        case Win::ERROR_INVALID_PARAMETER: return "InvalidInput";
        case Win::ERROR_NOT_ENOUGH_MEMORY: return "OutOfMemory";
        case Win::ERROR_INVALID_NAME:
        case Win::ERROR_FILENAME_EXCED_RANGE: return "InvalidFilename";
        case Win::ERROR_DIR_NOT_EMPTY: return "DirectoryNotEmpty";
        case Win::ERROR_DISK_FULL: return "StorageFull";
        case Win::ERROR_WRITE_PROTECT: return "ReadOnlyFilesystem";
        case Win::ERROR_NOT_SAME_DEVICE: return "CrossesDevices";
        case Win::ERROR_DIRECTORY: return "NotADirectory";
        default: return "Uncategorized";
    }
}

}  // namespace util

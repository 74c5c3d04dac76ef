/*
 * Maps the Windows path to a host folder and asks statvfs about it, setting the last error on
 * either failure.
 */
#include "platform/win/volumes.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <optional>

#include "platform/win/errors.h"
#include "platform/win/paths.h"

namespace Win {

bool GetDiskFreeSpaceEx(std::string_view folder, uint64_t* freeBytesAvailableToCaller, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes) {
    std::optional<std::filesystem::path> host = ToHostPath(folder);
    if (!host) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    struct statvfs info;
    if (statvfs(host->c_str(), &info) != 0) {
        SetLastError(ErrorFromErrno(errno, *host));
        return false;
    }
    // Block counts are in units of f_frsize, and are widened first so that the product is computed
    // in 64 bits. f_bavail leaves out blocks reserved for privileged users, which f_bfree
    // includes.
    if (freeBytesAvailableToCaller != nullptr) *freeBytesAvailableToCaller = uint64_t(info.f_bavail) * info.f_frsize;
    if (totalBytes != nullptr) *totalBytes = uint64_t(info.f_blocks) * info.f_frsize;
    if (totalFreeBytes != nullptr) *totalFreeBytes = uint64_t(info.f_bfree) * info.f_frsize;
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace Win

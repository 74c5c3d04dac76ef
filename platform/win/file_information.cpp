/*
 * Describes an open handle by calling fstat on its descriptor, so a later rename doesn't change
 * which file is meant. Only a link opened as itself is also looked up by its stored path, to reach
 * the target. Both calls set the last error on success as well.
 */
#include "platform/win/file_information.h"

#include <sys/stat.h>

#include "platform/win/file_object.h"
#include "platform/win/file_status.h"
#include "platform/win/paths.h"

namespace Win {
namespace {

// A link opened as itself names its target only by its path.
EntryStatus StatusOfHandle(const FileObject& file, const struct stat& own) {
    // Anything but a link is its own target, and that target is known.
    EntryStatus status{own, own, true};
    if (!file.isLink) return status;
    std::optional<std::filesystem::path> host = ToHostPath(file.path);
    status.targetKnown = host && stat(host->c_str(), &status.target) == 0;
    // With a dangling link the link's own data stands in, so the target is filled in either way.
    if (!status.targetKnown) status.target = own;
    return status;
}

}  // namespace

bool GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information) {
    auto* object = ObjectOf<FileObject>(file, HandleKind::File);
    struct stat own;
    if (object == nullptr || information == nullptr || fstat(object->descriptor, &own) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    EntryStatus status = StatusOfHandle(*object, own);
    // For a link, times and size come from the target, while volume, file index and link count
    // come from the link itself.
    const struct stat& info = status.target;
    *information = BY_HANDLE_FILE_INFORMATION{};
    information->dwFileAttributes = AttributesOf(status);
    information->ftCreationTime = ToFileTime(info.st_ctim);
    information->ftLastAccessTime = ToFileTime(info.st_atim);
    information->ftLastWriteTime = ToFileTime(info.st_mtim);
    information->dwVolumeSerialNumber = static_cast<uint32_t>(own.st_dev);
    auto size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    // A size of 5 GiB, 5368709120 bytes, splits into high 1 and low 1073741824.
    information->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
    information->nFileSizeLow = static_cast<uint32_t>(size);
    information->nNumberOfLinks = static_cast<uint32_t>(own.st_nlink);
    information->nFileIndexHigh = static_cast<uint32_t>(static_cast<uint64_t>(own.st_ino) >> 32);
    information->nFileIndexLow = static_cast<uint32_t>(own.st_ino);
    SetLastError(ERROR_SUCCESS);
    return true;
}

uint32_t GetFileType(HANDLE file) {
    // Pipe handles have a kind of their own and would fail the file lookup below, so they are
    // answered first.
    if (IsHandleOfKind(file, HandleKind::Pipe)) {
        SetLastError(ERROR_SUCCESS);
        return FILE_TYPE_PIPE;
    }
    auto* object = ObjectOf<FileObject>(file, HandleKind::File);
    struct stat own;
    if (object == nullptr || fstat(object->descriptor, &own) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    SetLastError(ERROR_SUCCESS);
    if (S_ISFIFO(own.st_mode) || S_ISSOCK(own.st_mode)) return FILE_TYPE_PIPE;
    if (S_ISCHR(own.st_mode)) return FILE_TYPE_CHAR;
    return FILE_TYPE_DISK;
}

}  // namespace Win

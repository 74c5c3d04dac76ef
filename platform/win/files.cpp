/*
 * Carries out the Windows file calls with POSIX calls on host files. A path is first mapped by
 * ToHostPath, then the refusals that Windows would give and the host would not are checked, then
 * the change hook is asked, and only after that is the host changed. Open files and folder
 * searches are heap objects behind a HANDLE: CreateFile and FindFirstFile make them, ObjectOf
 * checks their kind in the calls that use them, and CloseHandle deletes them. Results go through
 * the small helpers that set the last error, except in SHCreateDirectoryEx, which returns its
 * code.
 */
#include "platform/win/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/win/elevation.h"
#include "platform/win/file_faults.h"
#include "platform/win/file_object.h"
#include "platform/win/file_status.h"
#include "platform/win/named_pipes.h"
#include "platform/win/paths.h"
#include "platform/win/unflushed_writes.h"

namespace Win {
namespace {

namespace fs = std::filesystem;

// A search holds the whole listing, read when it starts, so changes to the folder after that do
// not show. The index names the entry to hand out next; once it equals the number of entries the
// search is over.
struct FindObject : HandleObject {
    FindObject() : HandleObject(HandleKind::Find) {}
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

// Sets the code and gives the false that the caller returns, so a failure is one statement.
bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

HANDLE FailHandle(uint32_t error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

bool Succeed() {
    SetLastError(ERROR_SUCCESS);
    return true;
}

// Looks at the entry itself: a link is not a regular file and so never counts as read-only, nor
// does an entry that cannot be read.
bool IsReadOnlyFile(const fs::path& host) {
    struct stat info;
    return lstat(host.c_str(), &info) == 0 && IsReadOnlyStatus(info);
}

// A pipe or device in a folder never blocks an open: Windows has none there to wait for.
int OpenFlags(uint32_t desiredAccess, uint32_t creationDisposition, uint32_t flagsAndAttributes) {
    bool read = (desiredAccess & GENERIC_READ) != 0;
    bool write = (desiredAccess & (GENERIC_WRITE | FILE_APPEND_DATA)) != 0;
    // Access that asks for neither reading nor writing, such as FILE_WRITE_ATTRIBUTES, opens
    // read-only, which is enough for futimens to change the times.
    int flags = O_CLOEXEC | O_NONBLOCK | (read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY));
    // With O_APPEND the host moves to the end and writes in one step, so two handles appending to
    // one file do not overwrite each other.
    if (desiredAccess & FILE_APPEND_DATA) flags |= O_APPEND;
    if (creationDisposition == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
    if (creationDisposition == OPEN_ALWAYS) flags |= O_CREAT;
    if (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) flags |= O_NOFOLLOW;
    return flags;
}

// The default of -1 means that the open failed, with the reason in errno.
struct Opened {
    int descriptor = -1;
    bool isLink = false;
};

// A folder opened for writing is opened for its entries (to flush them) and its times; a link
// opened as itself gives a descriptor of the link alone.
Opened OpenHost(const fs::path& host, int flags, uint32_t flagsAndAttributes) {
    int descriptor = open(host.c_str(), flags, 0644);
    if (descriptor >= 0) return {descriptor, false};
    // Kept because the two special cases below are told apart by the first failure.
    int error = errno;
    // The host refuses to open a folder for writing with EISDIR. A read-only descriptor serves
    // instead, since fsync and futimens accept it.
    if (error == EISDIR && (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
        return {open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), false};
    }
    // With O_NOFOLLOW a link at the end of the path fails with ELOOP. O_PATH then gives a
    // descriptor that names the link without opening its content.
    if (error == ELOOP && (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT)) {
        return {open(host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC), true};
    }
    errno = error;
    return {};
}

// After a write-through rename the new names are on the disk in both folders.
bool FlushFolderOf(const fs::path& host) {
    int folder = open(host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    bool flushed = fsync(folder) == 0;
    close(folder);
    return flushed;
}

// Does not follow links, so a link to a folder is not a folder here and DeleteFile may remove it.
// An error reads as false.
bool IsDirectory(const fs::path& host) {
    std::error_code ignored;
    return fs::is_directory(fs::symlink_status(host, ignored));
}

// A link counts as existing even when its target is gone, because its name is taken all the same.
bool Exists(const fs::path& host) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(host, ignored));
}

}  // namespace

HANDLE CreateFile(std::string_view path, uint32_t desiredAccess, uint32_t shareMode, uint32_t creationDisposition,
                  uint32_t flagsAndAttributes) {
    // Pipe names come first, as they are no paths on a drive, and the disposition is passed on for
    // the pipe code to judge.
    if (std::optional<std::string_view> pipe = PipeNameOf(path)) return OpenNamedPipeClient(*pipe, creationDisposition);
    if (creationDisposition != OPEN_EXISTING && creationDisposition != CREATE_ALWAYS &&
        creationDisposition != OPEN_ALWAYS) {
        return FailHandle(ERROR_INVALID_PARAMETER);
    }
    std::optional<fs::path> host = ToHostPath(path);
    if (!host) return FailHandle(ERROR_INVALID_NAME);
    bool writes = (desiredAccess & (GENERIC_WRITE | FILE_APPEND_DATA)) != 0;
    // Checked here and not left to open, because the host lets a privileged user write to a file
    // without write permission.
    if (writes && IsReadOnlyFile(*host)) return FailHandle(ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS asks the hook even for an existing file, since opening it empties it.
    // OPEN_ALWAYS asks only when the name is missing.
    bool creates = creationDisposition == CREATE_ALWAYS || (creationDisposition == OPEN_ALWAYS && !Exists(*host));
    if (creates) {
        if (DWORD veto = AskFileChange(FileChange::CreateFile, path)) return FailHandle(veto);
    }
    auto [descriptor, isLink] = OpenHost(*host, OpenFlags(desiredAccess, creationDisposition, flagsAndAttributes),
                                         flagsAndAttributes);
    if (descriptor < 0) return FailHandle(ErrorFromErrno(errno, *host));
    struct stat info;
    bool folderAllowed = (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0;
    // A folder opens without trouble on the host when only reading is asked, so it has to be
    // recognised afterwards and closed again.
    if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) && !folderAllowed) {
        close(descriptor);
        return FailHandle(ERROR_ACCESS_DENIED);
    }
    // Only FILE_SHARE_READ decides. LOCK_NB makes a conflict fail at once instead of waiting. The
    // lock belongs to this one open, so a second CreateFile in the same process conflicts just as
    // one in another process does. A link's own descriptor is left out because flock does not work
    // on O_PATH descriptors.
    int lock = (shareMode & FILE_SHARE_READ) ? LOCK_SH : LOCK_EX;
    if (!isLink && flock(descriptor, lock | LOCK_NB) != 0) {
        // Saved first, as close may change errno.
        int error = errno;
        close(descriptor);
        return FailHandle(ErrorFromErrno(error, *host));
    }
    SetLastError(ERROR_SUCCESS);
    return new FileObject(descriptor, path, isLink);
}

// The end of the file is a success with 0 bytes. The count is cleared before the handle is
// checked, so a failed read of a file reports 0 and not an old value.
bool ReadFile(HANDLE file, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
    if (IsHandleOfKind(file, HandleKind::Pipe)) return ReadPipe(file, buffer, bytesToRead, bytesRead);
    if (bytesRead != nullptr) *bytesRead = 0;
    auto* object = ObjectOf<FileObject>(file, HandleKind::File);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (object->isLink) return Fail(ERROR_ACCESS_DENIED);
    ssize_t count;
    // A signal that arrives before anything was read ends the call with EINTR, which is no failure
    // of the file.
    do {
        count = read(object->descriptor, buffer, bytesToRead);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return Fail(errno == EISDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    if (bytesRead != nullptr) *bytesRead = static_cast<uint32_t>(count);
    return Succeed();
}

// May write fewer bytes than asked and still return true, so callers have to compare the count.
bool WriteFile(HANDLE file, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten) {
    if (IsHandleOfKind(file, HandleKind::Pipe)) return WritePipe(file, buffer, bytesToWrite, bytesWritten);
    if (bytesWritten != nullptr) *bytesWritten = 0;
    auto* object = ObjectOf<FileObject>(file, HandleKind::File);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (object->isLink) return Fail(ERROR_ACCESS_DENIED);
    if (DWORD veto = AskFileChange(FileChange::WriteFile, object->path)) return Fail(veto);
    // Noted before the write is tried, and so also when it then fails; FlushFileBuffers reports
    // the matching flush only after fsync succeeded.
    NoteUnflushedWrite(object->descriptor);
    ssize_t count;
    do {
        count = write(object->descriptor, buffer, bytesToWrite);
    } while (count < 0 && errno == EINTR);
    // The host answers EBADF when the descriptor was opened for reading only, which Windows calls
    // a denied access.
    if (count < 0) return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    if (bytesWritten != nullptr) *bytesWritten = static_cast<uint32_t>(count);
    return Succeed();
}

bool FlushFileBuffers(HANDLE file) {
    auto* object = ObjectOf<FileObject>(file, HandleKind::File);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (fsync(object->descriptor) != 0) return Fail(ErrorFromErrno(errno));
    NoteFlush(object->descriptor);
    return Succeed();
}

bool SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime) {
    (void)creationTime;
    auto* object = ObjectOf<FileObject>(file, HandleKind::File);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (DWORD veto = AskFileChange(FileChange::SetFileTime, object->path)) return Fail(veto);
    // futimens takes the access time first and the write time second. A null time becomes
    // UTIME_OMIT, which leaves that time as it is.
    const timespec times[2] = {ToTimespec(lastAccessTime), ToTimespec(lastWriteTime)};
    if (futimens(object->descriptor, times) != 0) return Fail(ErrorFromErrno(errno));
    return Succeed();
}

// The handle must not be used again, as its object is deleted. Only file objects have a descriptor
// to close here; a success leaves the last error untouched.
bool CloseHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE);
    auto* object = static_cast<HandleObject*>(handle);
    if (auto* file = ObjectOf<FileObject>(handle, HandleKind::File)) {
        close(file->descriptor);  // also releases its lock
    }
    delete object;
    return true;
}

bool GetFileAttributesEx(std::string_view path, WIN32_FILE_ATTRIBUTE_DATA* data) {
    std::optional<fs::path> host = ToHostPath(path);
    if (!host || data == nullptr) return Fail(ERROR_INVALID_NAME);
    std::optional<EntryStatus> status = StatusOf(*host);
    if (!status) return Fail(ErrorFromErrno(errno, *host));
    // For a link these are the target's size and times, while the attributes below need both
    // halves of the status.
    const struct stat& info = status->target;
    *data = WIN32_FILE_ATTRIBUTE_DATA{};
    data->dwFileAttributes = AttributesOf(*status);
    data->ftCreationTime = ToFileTime(info.st_ctim);
    data->ftLastAccessTime = ToFileTime(info.st_atim);
    data->ftLastWriteTime = ToFileTime(info.st_mtim);
    auto size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    // A size of 5368709120 bytes (5 GiB) gives 1 in the high half and 0x40000000 in the low one.
    data->nFileSizeHigh = static_cast<uint32_t>(size >> 32);
    data->nFileSizeLow = static_cast<uint32_t>(size);
    return Succeed();
}

bool SetFileAttributes(std::string_view path, uint32_t attributes) {
    std::optional<fs::path> host = ToHostPath(path);
    if (!host) return Fail(ERROR_INVALID_NAME);
    struct stat info;
    if (lstat(host->c_str(), &info) != 0) return Fail(ErrorFromErrno(errno, *host));
    // Folders, links and other entries have no read-only attribute here, so the call succeeds
    // without a change.
    if (!S_ISREG(info.st_mode)) return Succeed();
    // Setting the attribute takes the write bit from everyone, clearing it gives it back to the
    // owner alone: 0664 becomes 0444 and then 0644.
    mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (info.st_mode & ~mode_t{0222}) : (info.st_mode | S_IWUSR);
    // Nothing would change, so the hook is not asked.
    if ((mode & 07777) == (info.st_mode & 07777)) return Succeed();
    if (DWORD veto = AskFileChange(FileChange::SetFileAttributes, path)) return Fail(veto);
    if (chmod(host->c_str(), mode & 07777) != 0) return Fail(ErrorFromErrno(errno, *host));
    return Succeed();
}

bool MoveFileEx(std::string_view from, std::string_view to, uint32_t flags) {
    std::optional<fs::path> source = ToHostPath(from);
    std::optional<fs::path> target = ToHostPath(to);
    if (!source || !target) return Fail(ERROR_INVALID_NAME);
    if (!Exists(*source)) return Fail(ErrorFromErrno(ENOENT, *source));
    if (Exists(*target)) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
        // rename needs write permission on the folder only and would replace a read-only file, so
        // that is refused here.
        if (IsDirectory(*target) || IsReadOnlyFile(*target)) return Fail(ERROR_ACCESS_DENIED);
    }
    if (DWORD denied = ProtectedFolderVeto(to)) return Fail(denied);
    if (DWORD veto = AskFileChange(FileChange::MoveFile, from)) return Fail(veto);
    // The host replaces an existing target in one step, so no moment exists in which the name is
    // missing.
    if (rename(source->c_str(), target->c_str()) != 0) return Fail(ErrorFromErrno(errno, *target));
    if (flags & MOVEFILE_WRITE_THROUGH) {
        bool sameFolder = source->parent_path() == target->parent_path();
        // The target's folder goes first, so the new name is flushed before the removal of the old
        // one. A failure here comes after the rename, which stays done.
        if (!FlushFolderOf(*target) || (!sameFolder && !FlushFolderOf(*source))) return Fail(ErrorFromErrno(errno));
    }
    return Succeed();
}

bool DeleteFile(std::string_view path) {
    std::optional<fs::path> host = ToHostPath(path);
    if (!host) return Fail(ERROR_INVALID_NAME);
    // unlink asks for permission on the folder and not on the file, so without this test a
    // read-only file would be deleted. Both checks are false for a missing entry, which the next
    // line reports.
    if (IsDirectory(*host) || IsReadOnlyFile(*host)) return Fail(ERROR_ACCESS_DENIED);
    if (!Exists(*host)) return Fail(ErrorFromErrno(ENOENT, *host));
    if (DWORD veto = AskFileChange(FileChange::DeleteFile, path)) return Fail(veto);
    if (unlink(host->c_str()) != 0) return Fail(ErrorFromErrno(errno, *host));
    return Succeed();
}

bool RemoveDirectory(std::string_view path) {
    std::optional<fs::path> host = ToHostPath(path);
    if (!host) return Fail(ERROR_INVALID_NAME);
    struct stat linkInfo;
    if (lstat(host->c_str(), &linkInfo) != 0) return Fail(ErrorFromErrno(errno, *host));
    bool link = S_ISLNK(linkInfo.st_mode);
    if (!link && !S_ISDIR(linkInfo.st_mode)) return Fail(ERROR_DIRECTORY);
    std::error_code ignored;
    // This test follows the link: one to a file, or one whose target is gone, is refused like a
    // file.
    if (link && !fs::is_directory(*host, ignored)) return Fail(ERROR_DIRECTORY);
    if (DWORD veto = AskFileChange(FileChange::RemoveDirectory, path)) return Fail(veto);
    // rmdir does not accept a link, and unlink removes the link without touching the folder behind
    // it.
    int removed = link ? unlink(host->c_str()) : rmdir(host->c_str());
    if (removed != 0) return Fail(ErrorFromErrno(errno, *host));
    return Succeed();
}

uint32_t SHCreateDirectoryEx(std::string_view path) {
    std::optional<fs::path> host = ToHostPath(path);
    if (!host) return ERROR_INVALID_NAME;
    if (Exists(*host)) {
        std::error_code ignored;
        // Follows links, unlike the check above: a link to a folder counts as the folder, one
        // without a target as a file that holds the name.
        return fs::is_directory(*host, ignored) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    }
    if (DWORD veto = AskFileChange(FileChange::CreateDirectory, path)) return veto;
    std::error_code error;
    fs::create_directories(*host, error);
    return error ? ErrorFromErrno(error.value(), *host) : ERROR_SUCCESS;
}

HANDLE FindFirstFile(std::string_view pattern, WIN32_FIND_DATA* data) {
    // The size is tested first because substr would otherwise start before the text.
    if (data == nullptr || pattern.size() < 2 || pattern.substr(pattern.size() - 2) != "\\*") {
        return FailHandle(ERROR_INVALID_PARAMETER);
    }
    std::optional<fs::path> host = ToHostPath(pattern.substr(0, pattern.size() - 2));
    if (!host) return FailHandle(ERROR_INVALID_NAME);
    std::error_code error;
    fs::directory_iterator it(*host, error);
    if (error) {
        // The search names "<folder>\*": a missing folder is a missing path.
        return FailHandle(ErrorFromErrno(error.value(), *host / "*"));
    }
    auto* find = new FindObject();
    // The host iterator leaves out these two, so they are added by hand; an empty folder therefore
    // still has a first entry to return.
    find->entries.push_back({FILE_ATTRIBUTE_DIRECTORY, "."});
    find->entries.push_back({FILE_ATTRIBUTE_DIRECTORY, ".."});
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        std::optional<EntryStatus> status = StatusOf(it->path());
        // The entry went away between listing and reading it; the loop still moves on to the next
        // one.
        if (!status) continue;
        find->entries.push_back({AttributesOf(*status), it->path().filename().string()});
    }
    *data = find->entries[find->next++];
    SetLastError(ERROR_SUCCESS);
    return find;
}

bool FindNextFile(HANDLE handle, WIN32_FIND_DATA* data) {
    auto* find = ObjectOf<FindObject>(handle, HandleKind::Find);
    if (find == nullptr || data == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
    *data = find->entries[find->next++];
    return Succeed();
}

bool FindClose(HANDLE handle) {
    // The kind is checked so that a file handle is not closed by mistake through this call.
    if (ObjectOf<FindObject>(handle, HandleKind::Find) == nullptr) return Fail(ERROR_INVALID_HANDLE);
    return CloseHandle(handle);
}

bool SetFilePointerEx(HANDLE file, int64_t distance, int64_t* newPosition, uint32_t moveMethod) {
    auto* object = ObjectOf<FileObject>(file, HandleKind::File);
    if (object == nullptr) return Fail(ERROR_INVALID_HANDLE);
    // An unknown method falls to SEEK_END here but is refused on the next line, before the
    // position moves.
    int whence = moveMethod == FILE_BEGIN ? SEEK_SET : moveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (moveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER);
    off_t position = lseek(object->descriptor, off_t(distance), whence);
    if (position < 0) return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
    if (newPosition != nullptr) *newPosition = int64_t(position);
    return Succeed();
}

}  // namespace Win

/*
 * Removes, renames and copies through the Win calls and turns the first failure into a Status with
 * the system's error. Removal is recursive: remove_path picks the way by PathInfo, and
 * remove_folder_tree calls it again for each entry. A copy passes copy_bytes to
 * replace_file_durably as its writing step. Nothing is rolled back, so a removal that stops midway
 * has already deleted what came before.
 */
#include "launcher/app/file_changes.h"

#include <string>

#include "launcher/app/files.h"
#include "launcher/app/open_file.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"

namespace util {
namespace {

constexpr std::size_t kCopyBlockBytes = 1 << 20;

Status delete_file_forced(std::string_view path, bool read_only) {
    if (Win::DeleteFile(path)) {
        return {};
    }
    // Read before a further call can overwrite it. Only a refused access on a read-only file earns
    // a second try; a sharing violation, for one, is returned at once.
    Win::DWORD error = Win::GetLastError();
    if (error != Win::ERROR_ACCESS_DENIED || !read_only) {
        return Failure{system_error_text(error)};
    }
    if (!Win::SetFileAttributes(path, Win::FILE_ATTRIBUTE_NORMAL) || !Win::DeleteFile(path)) {
        return last_system_error();
    }
    return {};
}

Status remove_folder_tree(std::string_view folder) {
    // The list is complete before the first deletion. An unreadable folder lists as empty, and
    // RemoveDirectory is then left to accept or refuse it.
    for (const FolderEntry& entry : list_dir(folder)) {
        if (Status removed = remove_path(path_join(folder, entry.name)); !removed) {
            return removed;
        }
    }
    return remove_empty_folder(folder);
}

Status copy_bytes(const OpenFile& source, const OpenFile& target) {
    std::string block = source.read_buffer(kCopyBlockBytes);
    std::uint32_t got = 0;
    while (Win::ReadFile(source.get(), block.data(), std::uint32_t(block.size()), &got)) {
        if (got == 0) {
            return {};
        }
        if (!target.write_all(std::string_view(block.data(), got))) {
            return last_system_error();
        }
    }
    return last_system_error();
}

}  // namespace

Status rename_path(std::string_view from, std::string_view to) {
    // Without flags the call neither replaces a target nor copies across drives.
    if (!Win::MoveFileEx(from, to, 0)) {
        return last_system_error();
    }
    return {};
}

Status remove_path(std::string_view path) {
    Result<PathInfo> info = path_info(path);
    if (!info) {
        return Failure{info.error()};
    }
    return remove_path(path, info.value());
}

Status remove_path(std::string_view path, const PathInfo& info) {
    if (!info.exists) {
        return {};
    }
    if (!info.is_dir) {
        return delete_file_forced(path, info.read_only);
    }
    // `is_dir` also holds for a link to a folder, so this check must come before the tree removal,
    // which would otherwise empty the folder that the link points at.
    if (info.is_link) {
        return remove_empty_folder(path);  // removes the link itself
    }
    return remove_folder_tree(path);
}

Status remove_empty_folder(std::string_view path) {
    if (!Win::RemoveDirectory(path)) {
        return last_system_error();
    }
    return {};
}

// The copy reaches the disk before its name does: a power cut right after the rename must not
// leave an empty or partial file where the player's or the bundle's file was.
Status copy_file_replacing(std::string_view from, std::string_view to, std::string_view temporary) {
    // Opened before the temporary file is created, so a missing source leaves nothing behind.
    OpenFile source(Win::CreateFile(from, Win::GENERIC_READ, kShareAll, Win::OPEN_EXISTING));
    if (!source.valid()) {
        return last_system_error();
    }
    return replace_file_durably(to, temporary,
                                [&source](const OpenFile& target) { return copy_bytes(source, target); });
}

Status set_file_times(std::string_view path, Win::FILETIME time) {
    // Windows opens a folder only with the backup flag.
    OpenFile file(Win::CreateFile(path, Win::FILE_WRITE_ATTRIBUTES, kShareAll, Win::OPEN_EXISTING,
                                  Win::FILE_FLAG_BACKUP_SEMANTICS));
    if (!file.valid() || !Win::SetFileTime(file.get(), nullptr, &time, &time)) {
        return last_system_error();
    }
    return {};
}

}  // namespace util

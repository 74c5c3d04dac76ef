/*
 * Puts results and error texts around the platform's file calls. Reading runs through
 * read_file_in_blocks, whose blocks read_file joins; replacing runs through replace_file_durably,
 * to which write_file_atomic gives a writing step and a temporary name. Error codes are fetched
 * right after the call that failed, since a later call may overwrite them.
 */
#include "launcher/app/files.h"

#include "launcher/app/open_file.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "platform/win/files.h"

namespace util {

std::vector<FolderEntry> list_dir(std::string_view folder) {
    std::vector<FolderEntry> entries;
    Win::WIN32_FIND_DATA found;
    Win::HANDLE find = Win::FindFirstFile(std::string(folder) + "\\*", &found);
    if (find == Win::INVALID_HANDLE_VALUE) {
        return entries;
    }
    do {
        // Taking these in would send remove_folder_tree into the folder itself and its parent.
        // `continue` still runs FindNextFile in the loop condition.
        if (found.cFileName == "." || found.cFileName == "..") {
            continue;
        }
        // A link to a folder has both attributes set, so both flags below have to rule the link
        // out.
        bool link = found.dwFileAttributes & Win::FILE_ATTRIBUTE_REPARSE_POINT;
        bool folder_entry = found.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY;
        entries.push_back({path_to_string(found.cFileName), !link && folder_entry, !link && !folder_entry});
    } while (Win::FindNextFile(find, &found));
    Win::FindClose(find);
    return entries;
}

Result<std::string> read_file(std::string_view path) {
    std::string bytes;
    Status read = read_file_in_blocks(path, 64 * 1024, [&](std::string_view block) { bytes.append(block); });
    if (!read) {
        return Failure{read.error()};
    }
    return bytes;
}

bool path_exists(std::string_view path) {
    Win::WIN32_FILE_ATTRIBUTE_DATA attributes;
    return Win::GetFileAttributesEx(path, &attributes);
}

Result<PathInfo> path_info(std::string_view path) {
    Win::WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!Win::GetFileAttributesEx(path, &attributes)) {
        Win::DWORD error = Win::GetLastError();
        // The last name or one of its parents is missing. Other errors, such as a refused access,
        // stay errors, so that remove_path does not count such a path as removed.
        if (error == Win::ERROR_FILE_NOT_FOUND || error == Win::ERROR_PATH_NOT_FOUND) {
            return PathInfo{};
        }
        return Failure{system_error_text(error)};
    }
    PathInfo info;
    info.exists = true;
    info.is_dir = attributes.dwFileAttributes & Win::FILE_ATTRIBUTE_DIRECTORY;
    info.is_link = attributes.dwFileAttributes & Win::FILE_ATTRIBUTE_REPARSE_POINT;
    info.read_only = attributes.dwFileAttributes & Win::FILE_ATTRIBUTE_READONLY;
    // Widened before the shift, as a 32-bit value cannot be shifted by 32. High 1 and low 5 give
    // 4294967301.
    info.size = (std::uint64_t{attributes.nFileSizeHigh} << 32) | attributes.nFileSizeLow;
    return info;
}

Status read_file_in_blocks(std::string_view path, std::size_t block_size,
                           const std::function<void(std::string_view)>& consume) {
    OpenFile file(Win::CreateFile(path, Win::GENERIC_READ, kShareAll, Win::OPEN_EXISTING));
    if (!file.valid()) {
        return last_system_error();
    }
    std::string block = file.read_buffer(block_size);
    std::uint32_t got = 0;
    while (Win::ReadFile(file.get(), block.data(), std::uint32_t(block.size()), &got)) {
        if (got == 0) {
            return {};
        }
        // The view covers just the bytes read and points into `block`, which the next read
        // overwrites, so `consume` must copy what it wants to keep.
        consume(std::string_view(block.data(), got));
    }
    return last_system_error();
}

Status create_folder_tree(std::string_view path) {
    // The error code is the return value here, not something to fetch with GetLastError.
    Win::DWORD error = Win::SHCreateDirectoryEx(path);
    if (error == Win::ERROR_SUCCESS || error == Win::ERROR_ALREADY_EXISTS) {
        return {};
    }
    return Failure{system_error_text(error)};
}

Status replace_file_durably(std::string_view path, std::string_view temporary,
                            const std::function<Status(const OpenFile& file)>& write) {
    {
        // The inner scope ends the handle before the rename: it is opened without sharing, and
        // Windows would refuse to move the file while it is open.
        OpenFile file(Win::CreateFile(temporary, Win::GENERIC_WRITE, 0, Win::CREATE_ALWAYS));
        if (!file.valid()) {
            return last_system_error();
        }
        if (Status written = write(file); !written) {
            return written;
        }
        if (!Win::FlushFileBuffers(file.get())) {
            return last_system_error();
        }
    }
    if (!Win::MoveFileEx(temporary, path, Win::MOVEFILE_REPLACE_EXISTING | Win::MOVEFILE_WRITE_THROUGH)) {
        return last_system_error();
    }
    return {};
}

Status write_file_atomic(std::string_view path, std::string_view bytes) {
    // The temporary name lies in the same folder and so on the same drive, which this rename
    // needs. A leftover from a broken-off write is truncated by CREATE_ALWAYS.
    return replace_file_durably(path, std::string(path) + ".tmp", [bytes](const OpenFile& file) -> Status {
        if (!file.write_all(bytes)) {
            return last_system_error();
        }
        return {};
    });
}

Win::DWORD append_to_file(std::string_view path, std::string_view bytes) {
    // With append access alone the system puts the bytes at the current end, also when another
    // handle has written meanwhile.
    OpenFile file(Win::CreateFile(path, Win::FILE_APPEND_DATA, kShareAll, Win::OPEN_ALWAYS));
    if (!file.valid() || !file.write_all(bytes)) {
        return Win::GetLastError();
    }
    return Win::ERROR_SUCCESS;
}

}  // namespace util

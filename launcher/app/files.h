#pragma once
// The launcher's file operations on Windows path texts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/open_file.h"
#include "launcher/app/result.h"
#include "platform/win/errors.h"

namespace util {

struct FolderEntry {
    std::string name;
    bool is_dir = false;
    bool is_file = false;  // a link is neither
};

// The folder's entries in the order the system gives them; a missing or unreadable folder gives
// an empty list and an unreadable entry is skipped.
std::vector<FolderEntry> list_dir(std::string_view folder);

// The whole file, or the system's error.
Result<std::string> read_file(std::string_view path);

// Whether anything (file, folder or link) is at the path.
bool path_exists(std::string_view path);

struct PathInfo {
    bool exists = false;
    bool is_dir = false;     // a folder, or a link to one
    bool is_link = false;    // a link (on Windows also a junction), never followed by removals
    bool read_only = false;
    std::uint64_t size = 0;  // of a file, or of the file a link points at
};

// What is at the path; `exists` false when nothing is, the system's error when it cannot be told.
Result<PathInfo> path_info(std::string_view path);

// Hands the file's bytes to `consume` in blocks of at most `block_size`; the system's error.
Status read_file_in_blocks(std::string_view path, std::size_t block_size,
                           const std::function<void(std::string_view)>& consume);

// The folder and its missing parents; an existing folder is fine.
Status create_folder_tree(std::string_view path);

// Writes `temporary` (created or truncated) through `write`, flushes it to the disk and renames
// it over `path` in a step that returns once the rename is on the disk too: `path` holds either
// its old content or the whole new one, never a part, also after a power cut. On failure the
// system's error; a temporary file that was written stays.
Status replace_file_durably(std::string_view path, std::string_view temporary,
                            const std::function<Status(const OpenFile& file)>& write);

// Writes "<path>.tmp" with the bytes and puts it in place with replace_file_durably.
Status write_file_atomic(std::string_view path, std::string_view bytes);

// Appends the bytes in one write, creating the file but not its folder. The system's error
// code, ERROR_SUCCESS when the bytes are in the file.
Win::DWORD append_to_file(std::string_view path, std::string_view bytes);

}  // namespace util

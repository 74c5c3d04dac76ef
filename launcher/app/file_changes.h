#pragma once
// The launcher's changes to files and folders beyond writing one file: renames, forced removal,
// copies that replace a file in one step, and file times. Paths are Windows texts.
#include <string_view>

#include "launcher/app/files.h"
#include "launcher/app/result.h"
#include "platform/win/files.h"

namespace util {

// Renames a file or a folder within its drive. A target that exists is never replaced.
Status rename_path(std::string_view from, std::string_view to);

// Forced removal: a missing path counts as removed; a file or a link is deleted (a read-only
// file after its attribute is cleared); a folder is deleted with all its content, and a link
// inside it is deleted as a link, never followed.
Status remove_path(std::string_view path);
// The same for a path whose `path_info` the caller has just read.
Status remove_path(std::string_view path, const PathInfo& info);

// Deletes the folder when it is empty; a folder with content is refused with the system's error.
Status remove_empty_folder(std::string_view path);

// Copies the bytes of `from` into `temporary` and puts it over `to` with replace_file_durably
// (files.h), so that `to` holds either its old content or the whole copy, never a part, also
// after a power cut. On failure the system's error; a partial temporary file may stay.
Status copy_file_replacing(std::string_view from, std::string_view to, std::string_view temporary);

// Sets the last-access and last-write times of a file or folder; the creation time stays.
Status set_file_times(std::string_view path, Win::FILETIME time);

}  // namespace util

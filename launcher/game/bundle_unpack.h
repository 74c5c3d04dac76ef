#pragma once
// Writing files for the install: the own program copied, the bundle archive unpacked, each
// counted into the install's progress.
#include <zip.h>

#include <string>
#include <string_view>

#include "launcher/app/result.h"
#include "launcher/game/install_progress.h"

namespace installer {

// Copies `from` into the new file `to` in 1 MiB blocks and flushes it to the disk; progress
// names the file `label`.
util::Status copy_program(std::string_view from, std::string_view to, std::string_view label,
                          InstallProgress& progress);

// Writes every entry of the archive below `folder` in 256 KiB blocks (progress names them
// "resources\mod\<entry>"); folder entries become folders. An entry whose name would leave the
// folder is skipped and logged in the installer log.
util::Status unpack_bundle(zip_t* archive, std::string_view folder, InstallProgress& progress);

// The uncompressed size of every entry.
std::uint64_t unpacked_size(zip_t* archive);

}  // namespace installer

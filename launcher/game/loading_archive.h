#pragma once
// The loading-screen archive: the game's loading-screen and intro videos replaced, while the mod
// is in place, by the game's own short placeholder clip. The clip is taken out of the game's
// video archive and written 22 times into "archive\pc\mod\VantorelRP_loading.archive", an archive
// container (archive_container.h) that the game loads over its content. Its name makes it an own
// file of the bundle, which the removal takes away after the session.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/app/json.h"
#include "launcher/app/result.h"
#include "platform/win/files.h"

namespace loading_archive {

inline constexpr std::string_view kOutputName = "VantorelRP_loading.archive";
inline constexpr std::string_view kSourceArchiveName = "basegame_5_video.archive";
inline constexpr std::string_view kSourceVideoPath = "base\\movies\\tutorials\\720x405\\dummy_720x405.bk2";
inline constexpr std::uint32_t kMaxVideoBytes = 1048576;
inline constexpr std::uint64_t kSlotAlignment = 4096;
inline constexpr std::uint64_t kIndexBytes = 1612;  // 28 + 22 x (56 + 16)

// The 22 resource paths whose videos are replaced.
const std::vector<std::string>& replaced_video_paths();

// FNV-1a 64 of the path's UTF-8 bytes after A-Z became a-z.
std::uint64_t fnv1a64_path(std::string_view path);

// `length` bytes from `offset`; bytes beyond the end of the file stay zero. The system's error
// when the position cannot be set or a read fails. Callers check `length` against the file's size
// before they ask.
util::Result<std::string> read_at(Win::HANDLE file, std::uint64_t offset, std::uint32_t length);

// Little-endian; the caller checks that the four bytes are there.
std::uint32_t read_u32(std::string_view bytes, std::size_t offset);

// The archive's bytes: the video in 22 slots, entries sorted by name hash, all stamped with the
// FILETIME `timestamp`.
std::string build_loading_archive(std::string_view video, std::uint64_t timestamp);

// Builds the archive into the game folder G. Results:
//   {"ok": true, "built": true}      written
//   {"ok": true, "built": false}     the archive on disk has the right length and video already
//   {"ok": false, "reason": "video_archive_missing"}
//   {"ok": false, "reason": "source_video_unexpected"}  (an older output is removed)
//   {"ok": false, "reason": "exception", "error": text}  a file call failed, or "short index"
util::Json ensure_loading_archive(std::string_view game);

}  // namespace loading_archive

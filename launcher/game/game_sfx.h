#pragma once
// The game's own interface sounds for the launcher's pages: found through the game's sound index
// inside its audio archives (archive containers, archive_container.h), copied once into the cache
// folder "game_sfx" of the launcher's data folder and served from there afterwards.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "launcher/app/json.h"
#include "launcher/app/result.h"
#include "launcher/game/archive_container.h"

namespace game_sfx {

struct UiSound {
    std::string_view name;   // the page's name, and the cache file's
    std::string_view event;  // the game's sound event
    std::uint32_t id;        // in the game's sound index
};

const std::array<UiSound, 7>& ui_sounds();

inline constexpr std::string_view kSoundIndexPath = "base\\sound\\soundbanks\\sfx_container.opusinfo";

// Where a resource's data lies: in which archive, at which offset, stored with which sizes.
struct SoundLocation {
    std::string archive;
    std::uint64_t offset = 0;
    std::uint32_t stored_size = 0;
    std::uint32_t size = 0;
};

// The game's sound index: per sound its id, its container's number and where in that container
// its data lies.
struct OpusInfo {
    struct Entry {
        std::uint32_t id = 0;
        std::uint16_t container = 0;
        std::uint32_t offset = 0;
        std::uint16_t header_size = 0;
        std::uint32_t size = 0;
    };
    std::vector<Entry> entries;
};

// "bad opusinfo" for fewer than 20 bytes or no "SND" at the start; "out of range" when the count
// promises more entries than the bytes hold.
util::Result<OpusInfo> parse_opusinfo(std::string_view bytes);

// The path lower-cased with "/" read as "\", hashed with FNV-1a 64.
std::uint64_t fnv1a64_path(std::string_view path);

// The uncompressed resources of the wanted (key, name hash) pairs among the audio archives of
// archive\pc\content and then archive\pc\ep1 ("audio_*.archive", any letter case); a later archive
// wins. A damaged archive is passed over whole.
std::map<std::string, SoundLocation> scan_audio_archives(std::string_view game,
                                                         const std::vector<std::pair<std::string, std::uint64_t>>& wanted);

// Exactly `length` bytes at `offset`: "short read" when the file does not hold them.
util::Result<std::string> read_at(const loading_archive::ArchiveFile& archive, std::uint64_t offset, std::uint64_t length);

// `length` bytes of the location's archive at the location's offset + `offset`.
util::Result<std::string> read_file(const SoundLocation& location, std::uint64_t offset, std::uint64_t length);

// "out of range" when the value does not lie within the bytes.
util::Result<std::uint16_t> read_u16(std::string_view bytes, std::uint64_t offset);
util::Result<std::uint32_t> read_u32(std::string_view bytes, std::uint64_t offset);
util::Result<std::uint64_t> read_u64(std::string_view bytes, std::uint64_t offset);

// The length of an Ogg Opus stream in seconds: its last page's granule position less the
// pre-skip of its OpusHead, at 48 kHz; 0 for data that is no Ogg stream.
double opus_duration(std::string_view bytes);

// The page sounds as {name: [byte, ...]}: every sound of ui_sounds that the cache holds after it
// was filled from the game (once). {} when no game is found or the extraction fails.
util::Json extract_game_sounds();

}  // namespace game_sfx

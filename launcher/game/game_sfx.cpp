/*
 * Takes a fixed set of menu sounds out of the game's audio archives and hands them out as arrays
 * of byte values. Extraction goes through a cache folder: when its manifest and files are
 * complete, the archives are not touched. Otherwise a first scan finds the sound index, its
 * entries name the containers, and a second scan finds those. Each sound is then cut out of its
 * container and written, and the manifest comes last. Lengths and offsets come from the game's
 * files, so they are checked before they are used for reading.
 */
#include "launcher/game/game_sfx.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "launcher/app/ascii.h"
#include "launcher/app/config.h"
#include "launcher/app/files.h"
#include "launcher/app/folders.h"
#include "launcher/app/json_values.h"
#include "launcher/app/path_text.h"
#include "launcher/app/system_error.h"
#include "launcher/game/game_search.h"

namespace game_sfx {
namespace {

using loading_archive::ArchiveFile;
using loading_archive::fits_within;

// The container number and ".opuspak" are appended, so container 12 is looked up as
// base\sound\soundbanks\sfx_container_12.opuspak.
constexpr std::string_view kContainerPrefix = "base\\sound\\soundbanks\\sfx_container_";

util::Failure out_of_range() { return {"out of range"}; }

bool is_audio_archive(const util::FolderEntry& entry) {
    std::string name = util::ascii_lowercase(entry.name);
    return entry.is_file && name.starts_with("audio_") && name.ends_with(".archive");
}

// Every resource of one archive by name hash: where its data lies.
util::Result<std::map<std::uint64_t, SoundLocation>> read_archive_index(const std::string& path) {
    // Reads the header, then the index the header points to, and maps each name hash to a place in
    // the file. Sound data is not read here. If a hash occurs twice, the later entry replaces the
    // earlier.
    auto opened = loading_archive::open_archive(path);
    if (!opened) {
        return util::Failure{opened.error()};
    }
    // The reference points into what "opened" holds, so "opened" has to live until the last read.
    const ArchiveFile& archive = *opened.value();
    util::Result<std::string> head = read_at(archive, 0, loading_archive::kHeaderBytes);
    if (!head) {
        return util::Failure{head.error()};
    }
    std::optional<loading_archive::RdarHeader> header = loading_archive::parse_header(head.value());
    if (!header) {
        return util::Failure{"no archive"};
    }
    util::Result<std::string> index_bytes = read_at(archive, header->index_offset, header->index_size);
    if (!index_bytes) {
        return util::Failure{index_bytes.error()};
    }
    util::Result<loading_archive::RdarIndex> index = loading_archive::RdarIndex::open(std::move(index_bytes).value());
    if (!index) {
        return out_of_range();
    }
    std::map<std::uint64_t, SoundLocation> resources;
    for (std::uint32_t r = 0; r < index.value().file_count(); ++r) {
        loading_archive::RdarFileEntry entry = index.value().file(r);
        // Only the first segment of a file is noted. One entry with a segment outside the index
        // fails the whole archive, which the scan then skips.
        std::optional<loading_archive::RdarSegment> segment = index.value().segment(entry.first_segment);
        if (!segment) {
            return out_of_range();
        }
        resources[entry.name_hash] = {path, segment->offset, segment->stored_size, segment->size};
    }
    return resources;
}

// A missing file and text that does not parse both give a null value, so the caller has no
// separate error to handle.
util::Json parse_manifest(const std::string& cache) {
    util::Result<std::string> text = util::read_file(cache + "\\manifest.json");
    if (!text) {
        return nullptr;
    }
    util::Result<util::Json> manifest = util::parse_json(text.value());
    return manifest ? manifest.value() : util::Json();
}

// The cache is complete when its manifest is version 1 and lists sounds that all have their files.
bool cache_complete(const std::string& cache) {
    util::Json manifest = parse_manifest(cache);
    const util::Json* version = util::json_find(manifest, "version");
    const util::Json* sounds = util::json_find(manifest, "sounds");
    // The type is tested before the value is compared, and an empty list of sounds counts as
    // incomplete, so a run that found nothing is tried again next time.
    if (version == nullptr || !version->is_number_integer() || *version != 1 || sounds == nullptr ||
        !sounds->is_object() || sounds->empty()) {
        return false;
    }
    // One missing file is enough to have the whole cache filled anew.
    for (const auto& sound : sounds->items()) {
        if (!util::path_exists(cache + "\\" + sound.key() + ".ogg")) {
            return false;
        }
    }
    return true;
}

// Takes the first project that both names this game's program and has it installed. The ending is
// compared because exeName may carry folders, as in bin/x64/Cyberpunk2077.exe.
std::optional<std::string> game_exe() {
    for (const util::Json& project : config::projects()) {
        const std::string exe_name = util::ascii_lowercase(util::json_string_at(project, {"game", "exeName"}));
        if (!exe_name.ends_with("cyberpunk2077.exe")) {
            continue;
        }
        std::string exe = util::json_string_at(game::find_game(project), {"exe"});
        if (!exe.empty()) {
            return exe;
        }
    }
    return std::nullopt;
}

// A wanted sound that the index knows, kept between the two scans. The pointer leads into the
// static table of ui_sounds, so it stays valid; the entry is a copy.
struct NotedSound {
    const UiSound* sound;
    OpusInfo::Entry entry;
    std::string container_key;
};

// Rounds to whole milliseconds: 0.41266 becomes 412.66, then 413, then 0.413.
double rounded_seconds(double seconds) { return std::round(seconds * 1000) / 1000; }

// Steps 5 to 11: the sounds out of the game into the cache, with its manifest.
util::Status fill_cache(const std::string& game, const std::string& exe, const std::string& cache) {
    // Two scans are needed because the container paths can be built only from the numbers in the
    // sound index.
    std::map<std::string, SoundLocation> index =
        scan_audio_archives(game, {{"info", fnv1a64_path(kSoundIndexPath)}});
    auto info = index.find("info");
    if (info == index.end()) {
        return util::Failure{"opusinfo not found"};
    }
    // The scan accepts only resources whose stored size equals their full size, so their bytes can
    // be used as read, without unpacking.
    util::Result<std::string> info_bytes = read_file(info->second, 0, info->second.size);
    if (!info_bytes) {
        return util::Failure{info_bytes.error()};
    }
    util::Result<OpusInfo> opus = parse_opusinfo(info_bytes.value());
    if (!opus) {
        return util::Failure{opus.error()};
    }
    std::vector<NotedSound> noted;
    std::vector<std::pair<std::string, std::uint64_t>> wanted;
    for (const UiSound& sound : ui_sounds()) {
        // A sound the index does not know is left out; the others are still extracted.
        auto match = std::find_if(opus.value().entries.begin(), opus.value().entries.end(),
                                  [&sound](const OpusInfo::Entry& entry) { return entry.id == sound.id; });
        if (match == opus.value().entries.end()) {
            continue;
        }
        std::string number = std::to_string(match->container);
        std::string key = "p" + number;
        // Sounds may share a container, and each container is asked for once: two sounds in
        // container 12 both carry the key "p12".
        if (std::none_of(wanted.begin(), wanted.end(), [&key](const auto& pair) { return pair.first == key; })) {
            wanted.emplace_back(key, fnv1a64_path(std::string(kContainerPrefix) + number + ".opuspak"));
        }
        noted.push_back({&sound, *match, key});
    }
    std::map<std::string, SoundLocation> containers = scan_audio_archives(game, wanted);
    // The folder must exist before the first sound is written into it.
    if (util::Status created = util::create_folder_tree(cache); !created) {
        return created;
    }
    util::Json sounds = util::Json::object();
    for (const NotedSound& note : noted) {
        auto container = containers.find(note.container_key);
        if (container == containers.end()) {
            continue;
        }
        // Without this check the subtraction below would wrap round to a huge length.
        if (note.entry.size < note.entry.header_size) {
            return util::Failure{"bad length"};
        }
        // The sum is made in 64 bits: an offset of 4294967290 plus a header of 20 would wrap to 14
        // in 32 bits and read from the wrong place.
        util::Result<std::string> data = read_file(container->second, std::uint64_t(note.entry.offset) + note.entry.header_size,
                                                   note.entry.size - note.entry.header_size);
        if (!data) {
            return util::Failure{data.error()};
        }
        // What follows the entry's own header has to start as an Ogg stream; other data is passed
        // over without failing the run.
        if (data.value().size() < 4 || data.value().substr(0, 4) != "OggS") {
            continue;
        }
        const std::string name(note.sound->name);
        if (util::Status written = util::write_file_atomic(cache + "\\" + name + ".ogg", data.value()); !written) {
            return written;
        }
        double seconds = opus_duration(data.value());
        util::Json entry = util::Json::object();
        entry["event"] = note.sound->event;
        entry["id"] = note.sound->id;
        entry["bytes"] = data.value().size();
        entry["sec"] = std::isfinite(seconds) ? util::Json(rounded_seconds(seconds)) : util::Json();
        sounds[name] = std::move(entry);
    }
    // Written after all the sounds, so a run that fails earlier adds no manifest listing files
    // that were not written.
    util::Json manifest = util::Json::object();
    manifest["version"] = 1;
    manifest["exe"] = exe;
    manifest["sounds"] = std::move(sounds);
    // The replace handler puts a substitute character where a text is not valid UTF-8; by default
    // dump would throw, for instance on an odd program path.
    return util::write_file_atomic(cache + "\\manifest.json",
                                   manifest.dump(1, ' ', false, util::Json::error_handler_t::replace));
}

}  // namespace

// The first text serves as file name in the cache and as key in the result, the number as the id
// to match in the sound index. The array is static, so references and pointers into it stay valid.
const std::array<UiSound, 7>& ui_sounds() {
    static constexpr std::array<UiSound, 7> sounds{{
        {"hover", "ui_menu_hover", 435721760},
        {"click", "ui_menu_mouse_click", 142422666},
        {"switch", "ui_gui_tab_change", 203807213},
        {"play", "ui_main_menu_cc_confirmation", 574287856},
        {"success", "ui_menu_perk_buy", 701243371},
        {"error", "ui_menu_perk_buy_fail", 606073395},
        {"done", "ui_focus_mode_scanning_done", 88139177},
    }};
    return sounds;
}

// The format stores columns, not records: all ids, then all container numbers and so on. The
// function gathers the k-th value of each column into one entry.
util::Result<OpusInfo> parse_opusinfo(std::string_view bytes) {
    if (bytes.size() < 20 || bytes.substr(0, 3) != "SND") {
        return util::Failure{"bad opusinfo"};
    }
    // Held in 64 bits so that the product with 16 bytes per entry cannot overflow, even for the
    // largest 32-bit count.
    const std::uint64_t count = loading_archive::le32(bytes, 12);
    // Five arrays follow: ids, container numbers, offsets, header sizes and sizes.
    if (!fits_within(20, count * (4 + 2 + 4 + 2 + 4), bytes.size())) {
        return out_of_range();
    }
    // With a count of 2 the columns start at 20, 28, 32, 40 and 44, and the last one ends at 52,
    // the smallest size that passes the check above.
    const std::size_t ids = 20;
    const std::size_t containers = ids + std::size_t(count) * 4;
    const std::size_t offsets = containers + std::size_t(count) * 2;
    const std::size_t headers = offsets + std::size_t(count) * 4;
    const std::size_t sizes = headers + std::size_t(count) * 2;
    OpusInfo info;
    // Memory is reserved only after the count has been checked against the real size of the data.
    info.entries.reserve(std::size_t(count));
    for (std::size_t k = 0; k < count; ++k) {
        info.entries.push_back({loading_archive::le32(bytes, ids + 4 * k), loading_archive::le16(bytes, containers + 2 * k),
                                loading_archive::le32(bytes, offsets + 4 * k), loading_archive::le16(bytes, headers + 2 * k),
                                loading_archive::le32(bytes, sizes + 4 * k)});
    }
    return info;
}

// Hashes are compared with those in the archives, so equal paths must give equal text first:
// Base/Sound and base\sound have the same hash.
std::uint64_t fnv1a64_path(std::string_view path) {
    std::string text = util::ascii_lowercase(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    return loading_archive::fnv1a64(text);
}

std::map<std::string, SoundLocation> scan_audio_archives(std::string_view game,
                                                         const std::vector<std::pair<std::string, std::uint64_t>>& wanted) {
    std::map<std::string, SoundLocation> found;
    // The scan does not stop at the first hit. A later archive replaces an earlier one for the
    // same key, so a match in ep1 wins over one in content.
    for (std::string_view folder : {"\\archive\\pc\\content", "\\archive\\pc\\ep1"}) {
        const std::string path = std::string(game) + std::string(folder);
        for (const util::FolderEntry& entry : util::list_dir(path)) {
            if (!is_audio_archive(entry)) {
                continue;
            }
            util::Result<std::map<std::uint64_t, SoundLocation>> resources = read_archive_index(path + "\\" + entry.name);
            // An archive that cannot be read or parsed is skipped, so that one bad file does not
            // hide the sounds in the others.
            if (!resources) {
                continue;
            }
            for (const auto& [key, hash] : wanted) {
                auto resource = resources.value().find(hash);
                // A stored size that differs from the full size would mean the data needs
                // unpacking, which nothing here does.
                if (resource != resources.value().end() && resource->second.stored_size == resource->second.size) {
                    found[key] = resource->second;
                }
            }
        }
    }
    return found;
}

util::Result<std::string> read_at(const ArchiveFile& archive, std::uint64_t offset, std::uint64_t length) {
    // Checked before anything is allocated: a damaged index may name any length.
    if (!fits_within(offset, length, archive.size) || length > UINT32_MAX) {
        return util::Failure{"short read"};
    }
    // The cast loses nothing, because longer lengths were refused above.
    util::Result<std::string> bytes = loading_archive::read_up_to(archive.file.get(), offset, std::uint32_t(length));
    // Fewer bytes than asked for become a failure, so callers can rely on getting exactly the
    // length they named.
    if (bytes && bytes.value().size() != length) {
        return util::Failure{"short read"};
    }
    return bytes;
}

// The offset counts from the start of the resource, not of the archive. The archive is opened anew
// for each call and closed with "opened".
util::Result<std::string> read_file(const SoundLocation& location, std::uint64_t offset, std::uint64_t length) {
    auto opened = loading_archive::open_archive(location.archive);
    if (!opened) {
        return util::Failure{opened.error()};
    }
    // Tested before adding: a sum that wrapped round would be a small offset, and the range check
    // in read_at would accept it.
    if (offset > UINT64_MAX - location.offset) {
        return util::Failure{"short read"};
    }
    return read_at(*opened.value(), location.offset + offset, length);
}

// The checked counterpart of le16, for offsets taken from data. In 10 bytes the last offset that
// works is 8; the 4-byte and 8-byte readers below stop at 6 and 2.
util::Result<std::uint16_t> read_u16(std::string_view bytes, std::uint64_t offset) {
    if (!fits_within(offset, 2, bytes.size())) {
        return out_of_range();
    }
    return loading_archive::le16(bytes, std::size_t(offset));
}

util::Result<std::uint32_t> read_u32(std::string_view bytes, std::uint64_t offset) {
    if (!fits_within(offset, 4, bytes.size())) {
        return out_of_range();
    }
    return loading_archive::le32(bytes, std::size_t(offset));
}

util::Result<std::uint64_t> read_u64(std::string_view bytes, std::uint64_t offset) {
    if (!fits_within(offset, 8, bytes.size())) {
        return out_of_range();
    }
    return loading_archive::le64(bytes, std::size_t(offset));
}

// The length is the last page's granule position less the pre-skip, at Opus's fixed 48000 samples
// a second: a granule of 48312 with a pre-skip of 312 gives 1.0 second. Data too short for a page
// header gives 0.
double opus_duration(std::string_view bytes) {
    if (bytes.size() < 27 || bytes.substr(0, 4) != "OggS") {
        return 0;
    }
    // Starting 27 bytes before the end leaves room for a whole page header after the match. The
    // data begins with "OggS", so at least position 0 is found.
    std::size_t page = bytes.rfind("OggS", bytes.size() - 27);
    std::int64_t granule = std::int64_t(loading_archive::le64(bytes, page + 6));
    std::size_t head = bytes.find("OpusHead");
    std::int64_t pre_skip = 0;
    // The pre-skip lies at bytes 10 and 11 of the OpusHead packet; if the packet is absent or cut
    // off, nothing is subtracted.
    if (head != std::string_view::npos && head + 12 <= bytes.size()) {
        pre_skip = loading_archive::le16(bytes, head + 10);
    }
    // A damaged page may carry any granule, the most negative one too: subtracting from that would
    // overflow, and no granule up to the pre-skip is any time at all.
    if (granule <= pre_skip) {
        return 0;
    }
    return double(granule - pre_skip) / 48000.0;
}

// Having no game and failing to fill the cache both give an empty object, so callers get no reason
// for the failure.
util::Json extract_game_sounds() {
    const std::string cache = util::data_dir() + "\\game_sfx";
    std::optional<std::string> exe = game_exe();
    if (!exe) {
        return util::Json::object();
    }
    if (!cache_complete(cache)) {
        if (!fill_cache(game::game_root_of_exe(*exe), *exe, cache)) {
            return util::Json::object();
        }
    }
    util::Json result = util::Json::object();
    for (const UiSound& sound : ui_sounds()) {
        // Files are read from the cache even right after filling it, so both ways give the same
        // result. A sound that was not extracted simply has no key.
        util::Result<std::string> bytes = util::read_file(cache + "\\" + std::string(sound.name) + ".ogg");
        if (!bytes) {
            continue;
        }
        util::Json values = util::Json::array();
        for (char c : bytes.value()) {
            // Where char is signed, the byte 0xFF would otherwise enter the array as -1 instead of
            // 255.
            values.push_back(static_cast<unsigned char>(c));
        }
        result[std::string(sound.name)] = std::move(values);
    }
    return result;
}

}  // namespace game_sfx

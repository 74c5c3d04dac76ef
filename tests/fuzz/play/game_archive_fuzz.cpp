// Any game archive, read where the launcher reads archives of the game folder: as an audio
// archive when the game's interface sounds are looked up, and as the video archive the
// loading-screen archive is built from. A sound is found only uncompressed in the archive read,
// and the loading-screen archive gives one of its documented results.
#include <cstdlib>
#include <set>
#include <string>

#include "launcher/app/json_values.h"
#include "launcher/game/game_sfx.h"
#include "launcher/game/loading_archive.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "tests/fuzz/support/input_file.h"

namespace {

void CheckSoundScan(const std::string& game, const std::string& audioArchive) {
    static const std::vector<std::pair<std::string, std::uint64_t>> wanted{
        {"info", game_sfx::fnv1a64_path(game_sfx::kSoundIndexPath)},
        {"p7", game_sfx::fnv1a64_path("base\\sound\\soundbanks\\sfx_container_7.opuspak")}};
    for (const auto& [key, location] : game_sfx::scan_audio_archives(game, wanted)) {
        if (location.archive != audioArchive || location.stored_size != location.size) std::abort();
    }
}

void CheckLoadingArchive(const std::string& game) {
    static const std::set<std::string> refusals{"source_video_unexpected", "exception"};
    util::Json result = loading_archive::ensure_loading_archive(game);
    const util::Json* ok = util::json_find(result, "ok");
    if (ok == nullptr || !ok->is_boolean()) std::abort();
    if (!ok->get<bool>() && !refusals.contains(util::json_string_at(result, {"reason"}))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInput::InputFiles files;
    std::string_view bytes = FuzzInput::Text(data, size);
    std::string audioArchive = files.Write("game/archive/pc/content/audio_1.archive", bytes);
    files.Write("game/archive/pc/content/basegame_5_video.archive", bytes);
    std::string game = files.WindowsPath("game");
    CheckSoundScan(game, audioArchive);
    CheckLoadingArchive(game);
    return 0;
}

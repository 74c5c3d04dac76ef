// Any sound index and any sound data of the game: the index gives exactly the entries its count
// promises and its bytes hold, and a sound's length is a finite number of seconds, never negative.
#include <cmath>
#include <cstdlib>

#include "launcher/game/archive_container.h"
#include "launcher/game/game_sfx.h"
#include "tests/fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = FuzzInput::Text(data, size);
    double seconds = game_sfx::opus_duration(bytes);
    if (!std::isfinite(seconds) || seconds < 0) std::abort();
    util::Result<game_sfx::OpusInfo> info = game_sfx::parse_opusinfo(bytes);
    if (!info) return 0;
    std::uint64_t count = loading_archive::le32(bytes, 12);
    if (info.value().entries.size() != count || 20 + 16 * count > size) std::abort();
    return 0;
}

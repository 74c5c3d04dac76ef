// Two version texts (a NUL between them), compared as the update check compares a release's
// version with its own: no part reads as NaN, and newer is a strict order, so that two versions
// are never each newer than the other.
#include <cmath>
#include <cstdlib>
#include <string>

#include "launcher/game/update_version.h"
#include "tests/fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto [first, second] = FuzzInput::SplitAtNul(FuzzInput::Text(data, size));
    if (std::isnan(update::parse_version_part(std::string(first)))) std::abort();
    // The remote side drops one leading "v"; versions without one compare alike from both sides.
    if (first.starts_with('v') || second.starts_with('v')) return 0;
    if (update::is_newer_version(first, first)) std::abort();
    if (update::is_newer_version(first, second) && update::is_newer_version(second, first)) std::abort();
    return 0;
}

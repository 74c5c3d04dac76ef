// Any parking run's manifest.json: what is read as a manifest reads back the same once written.
// Its moves are checked by the restore, not here, so they may hold any text.
#include <cstdlib>

#include "launcher/game/quarantine_manifest.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "tests/fuzz/support/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInput::InputFiles files;
    std::string written = files.Write("parking/manifest.json", FuzzInput::Text(data, size));
    std::optional<quarantine::Manifest> manifest = quarantine::read_manifest(written);
    if (!manifest) return 0;
    std::string rewritten = files.WindowsPath("parking/rewritten.json");
    if (!quarantine::write_manifest(rewritten, *manifest)) std::abort();
    std::optional<quarantine::Manifest> again = quarantine::read_manifest(rewritten);
    if (!again || again->created.dump() != manifest->created.dump() || again->root != manifest->root) std::abort();
    if (again->moves.size() != manifest->moves.size()) std::abort();
    for (size_t i = 0; i < again->moves.size(); ++i) {
        if (again->moves[i].rel != manifest->moves[i].rel || again->moves[i].to != manifest->moves[i].to) std::abort();
    }
    return 0;
}

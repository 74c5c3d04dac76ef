// Any red4ext\config.ini, as the launcher takes its own plug-ins off the loader's ignore list
// before a session: the file changes only to the edit, which is done once and for all, so that a
// second pass changes nothing.
#include <cstdlib>
#include <string>

#include "launcher/app/files.h"
#include "launcher/game/mod_install.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "tests/fuzz/support/input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInput::InputFiles files;
    std::string text(FuzzInput::Text(data, size));
    std::string path = files.Write("game/red4ext/config.ini", text);
    game::patch_loader_config(files.WindowsPath("game"));
    util::Result<std::string> after = util::read_file(path);
    if (!after) std::abort();
    std::string patched = game::patched_loader_config(text);
    if (after.value() != text && after.value() != patched) std::abort();
    if (game::patched_loader_config(patched) != patched) std::abort();
    return 0;
}

// Any vantorel.ini in the plug-in folder, through each reader of it: the options store, the web
// interface's switch and the avatar mode. The delays keep their order, every option number given
// out is finite, and the avatar mode is one of the modes.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/win/command_line.h"
#include "plugin/core/base/options.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/webui/shared/boot_log.h"
#include "plugin/webui/shared/host_switches.h"
#include "tests/fuzz/support/fuzz_input.h"
#include "tests/fuzz/support/input_file.h"

namespace {

// Every key before a "=" of the text, as an options file could name it.
void CheckNumbersGivenOut(Vantorel::OptionStore& store, std::string_view text) {
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        double number = store.Get(line.substr(0, equals), 0.25);
        if (!std::isfinite(number)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Win::SetCommandLine("Cyberpunk2077.exe");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInput::InputFiles files;
    std::string_view text = FuzzInput::Text(data, size);
    std::string path = files.Write("plugin/vantorel.ini", text);
    std::string folder = files.WindowsFolder("plugin/vantorel.ini");
    Vantorel::OptionStore store;
    store.LoadFromFolder(folder + "\\");
    const Vantorel::OptionsRecord& options = store.Current();
    if (!(options.sync_delay_max >= options.sync_delay_min)) std::abort();
    CheckNumbersGivenOut(store, text);
    WebUI::SetPluginFolderForTesting(folder);
    (void)WebUI::IsEnabled();  // on or off, as long as the file is read safely
    if (!Vantorel::IsValidAvatarMode(Vantorel::ResolveAvatarMode("", path))) std::abort();
    return 0;
}

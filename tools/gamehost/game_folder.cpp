#include "tools/gamehost/game_folder.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <vector>

namespace GameHost {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPluginFolder = "VantorelMP";

// A hard link when the file system allows one, else a copy; either keeps the file executable.
std::string LinkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (!error) return {};
    // This call overwrites the link's error, so only the copy's result is reported. An existing
    // target makes both the link and the copy fail, so callers check for it or remove it first.
    fs::copy_file(from, to, error);
    if (error) return "cannot copy " + from.string() + " to " + to.string() + ": " + error.message();
    return {};
}

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    // The lowest byte goes first: 1128 in 4 bytes becomes 68 04 00 00 in hex.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 16x16 icon in the Windows icon format: one 32-bit image, a teal square.
std::vector<uint8_t> StandInIcon() {
    constexpr uint32_t side = 16;
    constexpr uint32_t pixels = side * side * 4;
    constexpr uint32_t mask = side * 4;  // 1 bit per pixel, rows padded to 32 bits
    // A mask row's 16 bits are padded to 4 bytes, 64 for all rows, so the image takes 40 + 1024 +
    // 64 = 1128 bytes.
    constexpr uint32_t image = 40 + pixels + mask;
    std::vector<uint8_t> icon;
    PutLittleEndian(icon, 0, 2);   // reserved
    PutLittleEndian(icon, 1, 2);   // type: icon
    PutLittleEndian(icon, 1, 2);   // images
    icon.insert(icon.end(), {side, side, 0, 0});
    PutLittleEndian(icon, 1, 2);   // planes
    PutLittleEndian(icon, 32, 2);  // bits per pixel
    PutLittleEndian(icon, image, 4);
    // The image's offset in the file: the 6-byte file header and one 16-byte directory entry come
    // before it.
    PutLittleEndian(icon, 6 + 16, 4);
    PutLittleEndian(icon, 40, 4);  // bitmap header size
    PutLittleEndian(icon, side, 4);
    PutLittleEndian(icon, side * 2, 4);  // colour and mask rows
    PutLittleEndian(icon, 1, 2);
    PutLittleEndian(icon, 32, 2);
    // The bitmap header has 16 bytes so far; six zero fields of 4 bytes bring it to the 40 it
    // declares.
    for (int i = 0; i < 6; ++i) PutLittleEndian(icon, 0, 4);
    for (uint32_t i = 0; i < side * side; ++i) icon.insert(icon.end(), {0xA0, 0x90, 0x10, 0xFF});  // BGRA
    icon.insert(icon.end(), mask, 0);
    return icon;
}

std::string WriteIcon(const fs::path& file) {
    std::vector<uint8_t> icon = StandInIcon();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
    // Flushing here brings a buffered write error to light before the result is chosen; a file
    // that could not be opened ends in the error text too.
    return out.flush() ? "" : "cannot write " + file.string();
}

}  // namespace

fs::path GameProgramIn(const fs::path& gameDir) { return gameDir / "bin" / "x64" / kGameProgram; }

fs::path PluginsFolderIn(const fs::path& gameDir) { return gameDir / "red4ext" / "plugins"; }

fs::path LoaderLogIn(const fs::path& gameDir) { return gameDir / "red4ext" / "logs" / "red4ext.log"; }

std::optional<fs::path> GameFolderOf(const fs::path& program) {
    fs::path x64 = program.parent_path();
    fs::path bin = x64.parent_path();
    if (program.filename() != kGameProgram || x64.filename() != "x64" || bin.filename() != "bin") return std::nullopt;
    return bin.parent_path();
}

std::string LayOutGameFolder(const fs::path& gameDir, const fs::path& self) {
    fs::path pluginDir = PluginsFolderIn(gameDir) / kPluginFolder;
    std::error_code error;
    fs::create_directories(GameProgramIn(gameDir).parent_path(), error);
    fs::create_directories(pluginDir, error);
    if (error) return "cannot create the game folder " + gameDir.string() + ": " + error.message();

    if (!fs::exists(GameProgramIn(gameDir))) {
        if (std::string failed = LinkOrCopy(self, GameProgramIn(gameDir)); !failed.empty()) return failed;
    }
    fs::path plugin = pluginDir / "Vantorel.Red4Ext.dll";
    if (!fs::exists(plugin)) {
        fs::path built = self.parent_path() / "Vantorel.Red4Ext.so";
        // Reached only when the folder has no plug-in yet, so a folder that is already filled does
        // not need the built one.
        if (!fs::exists(built)) return "the plug-in " + built.string() + " is not built";
        if (std::string failed = LinkOrCopy(built, plugin); !failed.empty()) return failed;
    }
    if (!fs::exists(pluginDir / "vantorel.ico")) return WriteIcon(pluginDir / "vantorel.ico");
    return {};
}

fs::path BrowserRuntimeIn(const fs::path& gameDir) { return PluginsFolderIn(gameDir) / kPluginFolder / "cef" / "libcef.dll"; }

std::string LayOutBrowserRuntime(const fs::path& gameDir, const fs::path& self, const std::string& backend) {
    fs::path cef = BrowserRuntimeIn(gameDir).parent_path();
    std::error_code error;
    fs::create_directories(cef, error);
    if (error) return "cannot create " + cef.string() + ": " + error.message();
    fs::path runtime = self.parent_path() / "libvantorel_cef_runtime.so";
    if (!fs::exists(runtime)) return "the browser runtime " + runtime.string() + " is not built";
    // The old runtime has to go first, since neither the link nor the plain copy replaces an
    // existing file. When there is none, the removal does nothing.
    fs::remove(BrowserRuntimeIn(gameDir), error);
    if (std::string failed = LinkOrCopy(runtime, BrowserRuntimeIn(gameDir)); !failed.empty()) return failed;
    std::ofstream(cef / "backend") << backend << '\n';
    return {};
}

}  // namespace GameHost

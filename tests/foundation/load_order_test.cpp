// The plug-in's load and unload order in the stand-in game, one real game process per case.
#include <dlfcn.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/game_folder.h"

namespace {

using TestSupport::GameFolder;
using TestSupport::MissingInOrder;

// Starts the game host in a fresh game folder, lets it run for a set number of frames or until a
// signal, and judges it by its exit code, its output and the files it leaves. The load cases are
// rows of one table run by a single parameterized test, which checks lines that must appear in
// order, lines that must not appear, and the boot log as a whole. The last test starts no game: it
// loads the plug-in library into the test process and looks up its exports.
struct LoadCase {
    const char* what;
    std::vector<std::string> hostArguments;
    std::vector<std::string> gameArguments;
    std::vector<std::string> environment;
    // Pieces of text looked for in the output in this order; other output may stand between them.
    std::vector<std::string> inOrder;
    // Pieces of text that may occur nowhere in the output, not even inside a longer line.
    std::vector<std::string> absent;
    // Compared line by line and in full, unlike the output, so an unexpected line fails the case.
    // Empty means that the plug-in may write no boot log lines.
    std::vector<std::string> bootLog;
    // Lines the web interface's host thread may add after `bootLog`: a first part of these, as far
    // as the thread got before the plug-in was stopped.
    std::vector<std::string> hostThreadLog;
};

// The host thread's lines when the plug-in folder holds no browser runtime.
const std::vector<std::string> kHostThreadWithoutRuntime = {
    "host thread, loading cef\\libcef.dll",
    "libcef.dll load failed 126",
};

// Shared by the cases with only an address or only a token, as either one makes the plug-in
// active. Entries stop where the text varies from run to run, such as after the drive letter or
// before the thread's number. The "5 frames" has to match the --frames value the test passes.
const std::vector<std::string> kActiveLoad = {
    "[loader] [info] loading Z:\\",
    "[Vantorel.Red4Ext] [info] [config] ",
    "[loader] [info] Vantorel.Red4Ext: callbacks added for the Running state",
    "[Vantorel.Red4Ext] [info] Vantorel has loaded",
    "[loader] [info] Vantorel.Red4Ext loaded",
    "[engine] [info] register pass",
    "[engine] [info] game instance created",
    "[game] [info] Running state",
    "[Vantorel.Red4Ext] [info] [thread] game thread ",
    "[game] [info] Running state left after 5 frames",
    "[loader] [info] unloading Vantorel.Red4Ext",
    "[game] [info] exit 0",
};

// An inactive plug-in still loads and unloads but adds no callbacks. A failed networking start
// makes it refuse to load, so no unload line may follow, yet the game runs on and exits with 0. A
// refused registration is milder: the plug-in stays loaded but idle and is unloaded as usual. The
// token case also lists the token itself as absent, so it may not show up in the output.
const LoadCase kCases[] = {
    {"inactive",
     {},
     {"-windowed"},
     {},
     {"[loader] [info] loading Z:\\", "[Vantorel.Red4Ext] [info] Vantorel has loaded", "[loader] [info] Vantorel.Red4Ext loaded",
      "[engine] [info] register pass", "[game] [info] Running state left after 5 frames",
      "[loader] [info] unloading Vantorel.Red4Ext", "[game] [info] exit 0"},
     {"[config]", "callbacks added", "[thread]", "GameNetworkingSockets"},
     {"plugin load, active=0", "WebUI off by config"},
     {}},
    {"address only", {}, {"--vantorel-server-address=127.0.0.1"}, {}, kActiveLoad, {"GameNetworkingSockets"},
     {"plugin load, active=1", "WebUI start"},
     kHostThreadWithoutRuntime},
    {"token only", {}, {"--vantorel-token=tok-5ecret"}, {}, kActiveLoad, {"tok-5ecret", "GameNetworkingSockets"},
     {"plugin load, active=1", "WebUI start"},
     kHostThreadWithoutRuntime},
    {"networking start fails",
     {},
     {"--vantorel-server-address=127.0.0.1"},
     {"VANTOREL_NET_INIT_ERROR=no sockets here"},
     {"[Vantorel.Red4Ext] [error] Could not initialize GameNetworkingSockets: no sockets here",
      "[loader] [info] Vantorel.Red4Ext refused to load", "[engine] [info] register pass: 0 callbacks",
      "[game] [info] Running state left after 5 frames", "[game] [info] exit 0"},
     {"[config]", "callbacks added", "Vantorel has loaded", "[thread]", "unloading"},
     {},
     {}},
    {"game-state registry refuses",
     {"--refuse-game-states"},
     {"--vantorel-server-address=127.0.0.1"},
     {},
     {"[Vantorel.Red4Ext] [info] [config] ", "[loader] [info] Vantorel.Red4Ext: callbacks for the Running state refused",
      "[Vantorel.Red4Ext] [error] Running state callbacks were not registered, the client stays idle",
      "[Vantorel.Red4Ext] [info] Vantorel has loaded", "[game] [info] Running state left after 5 frames",
      "[loader] [info] unloading Vantorel.Red4Ext", "[game] [info] exit 0"},
     {"[thread] game thread"},
     {"plugin load, active=1", "WebUI start"},
     kHostThreadWithoutRuntime},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.what; }

// The boot log the case allows, given how many lines `log` holds: the case's lines, then as many of
// the host thread's as the log has room for.
std::vector<std::string> ExpectedBootLog(const LoadCase& c, const std::vector<std::string>& log) {
    std::vector<std::string> expected = c.bootLog;
    // The sizes are unsigned, so the comparison keeps a log shorter than bootLog from wrapping to
    // a huge count. With two fixed lines and a log of three, extra is 1 and just the first host
    // thread line is expected.
    size_t extra = log.size() > c.bootLog.size() ? log.size() - c.bootLog.size() : 0;
    // Without this limit a log with surplus lines would read past the end of hostThreadLog. With
    // it the expected list stays shorter than the log, and the comparison fails as it should.
    extra = std::min(extra, c.hostThreadLog.size());
    expected.insert(expected.end(), c.hostThreadLog.begin(), c.hostThreadLog.begin() + static_cast<ptrdiff_t>(extra));
    return expected;
}

class LoadOrderTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadOrderTest, FollowsTheLoadAndUnloadOrder) {
    const LoadCase& c = GetParam();
    GameFolder game;
    std::vector<std::string> host{"--frames", "5"};
    host.insert(host.end(), c.hostArguments.begin(), c.hostArguments.end());
    TestSupport::ChildResult result = game.Run(host, c.gameArguments, c.environment);

    EXPECT_EQ(result.exitCode, 0) << result.output;
    // An empty result means that nothing was missing; otherwise the failure shows what was
    // returned.
    EXPECT_EQ(MissingInOrder(result.output, c.inOrder), "") << result.output;
    for (const std::string& line : c.absent) {
        EXPECT_EQ(result.output.find(line), std::string::npos) << line << "\n" << result.output;
    }
    std::vector<std::string> bootLog = game.BootLog();
    // One reading of the log serves both as the actual value and as the source of the line count,
    // so the two cannot disagree.
    EXPECT_EQ(bootLog, ExpectedBootLog(c, bootLog));
    // The loader's log file holds what the loader printed.
    std::ifstream logFile(game.Path() / "red4ext" / "logs" / "red4ext.log");
    // The empty braces give the end-of-stream iterator. A log file that could not be opened yields
    // an empty text, which fails the check below.
    std::string logged((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_EQ(MissingInOrder(logged, c.inOrder), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadOrderTest, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.what;
    // GoogleTest wants names of letters, digits and underscores: "address only" becomes
    // "address_only". The cast matters because isalnum is undefined for negative char values.
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(GameHostTest, SkipsFilesThatAreNoPlugIns) {
    GameFolder game;
    ASSERT_EQ(game.Run({"--frames", "1"}, {}).exitCode, 0);  // lays the folder out
    std::filesystem::path other = game.Path() / "red4ext" / "plugins" / "Other";
    std::filesystem::create_directories(other);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the game starts.
    std::ofstream(other / "notes.dll") << "not a library";
    // A real library that has none of the plug-in exports; its capital extension shows that the
    // host does not pass over ".DLL".
    std::filesystem::copy_file(std::string(VANTOREL_BIN_DIR) + "/libvantorel_win.so", other / "NoExports.DLL");

    TestSupport::ChildResult result = game.Run({"--frames", "1"}, {});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(MissingInOrder(result.output,
                             {"skipped Z:\\", "NoExports.DLL: it lacks the exports Query, Supports and Main",
                              "skipped Z:\\", "notes.dll: not a loadable library",
                              "[Vantorel.Red4Ext] [info] Vantorel has loaded"}),
              "")
        << result.output;
}

TEST(GameHostTest, EndsCleanlyOnATerminationSignal) {
    GameFolder game;
    // No --frames is given, so the signal is what ends this run.
    TestSupport::ChildProcess child(TestSupport::GameHostProgram(), {"--game-dir", game.Path().string()});
    // Signalling earlier could end the process before there is a Running state to leave.
    ASSERT_TRUE(child.WaitForOutput("[game] [info] Running state")) << child.Output();
    child.Signal(SIGTERM);
    TestSupport::ChildResult result = child.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(MissingInOrder(result.output, {"Running state left after", "unloading Vantorel.Red4Ext", "exit 0"}), "");
}

TEST(GameHostTest, WritesTheTypeTableOnRequest) {
    GameFolder game;
    std::filesystem::path table = game.Path() / "types.json";
    ASSERT_EQ(game.Run({"--frames", "1", "--dump-types", table.string()}, {}).exitCode, 0);
    std::ifstream in(table);
    nlohmann::json parsed = nlohmann::json::parse(in);
    bool hasScriptable = false;
    // A missing "classes" key reads as null and gives no rounds, so the flag stays false and the
    // test fails without a crash.
    for (const auto& type : parsed["classes"]) hasScriptable = hasScriptable || type["name"] == "IScriptable";
    EXPECT_TRUE(hasScriptable);
    EXPECT_EQ(parsed["scriptToNative"]["GameInstance"], "ScriptGameInstance");
}

TEST(GameHostTest, DumpsThePictureOfTheChosenFrameAsAPpm) {
    struct Case {
        const char* format;
        // 0.5 times 255 is 127.5, so the check below allows a difference of 1 for rounding either
        // way.
        std::array<int, 3> rgb;  // the clear colour 1, 0.5, 0 as 8 bits
    };
    const Case cases[] = {{"87", {255, 128, 0}}, {"24", {255, 128, 0}}, {"10", {255, 128, 0}}};
    for (const Case& c : cases) {
        GameFolder game;
        std::filesystem::path frame = game.Path() / "frame.ppm";
        ASSERT_EQ(game.Run({"--frames", "4", "--no-scripts", "--size", "8x4", "--backbuffer-format", c.format,
                            "--clear-color", "1,0.5,0", "--dump-frame", "3", frame.string()},
                           {})
                      .exitCode,
                  0);
        std::ifstream in(frame, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, most = 0;
        in >> magic >> width >> height >> most;
        // Takes the single whitespace byte after the header. Left in place, it would shift every
        // colour byte by one.
        in.get();
        EXPECT_EQ("P6 8 4 255", magic + " " + std::to_string(width) + " " + std::to_string(height) + " " +
                                    std::to_string(most))
            << c.format;
        // Three bytes for each of the 32 pixels make 96; a shorter file fails the stream check
        // after the read.
        std::vector<unsigned char> pixels(8 * 4 * 3);
        in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        ASSERT_TRUE(in) << c.format;
        for (size_t i = 0; i < pixels.size(); ++i)
            EXPECT_NEAR(c.rgb[i % 3], pixels[i], 1) << c.format << " byte " << i;
    }
}

TEST(PlugInLibraryTest, ExportsExactlyTheLoaderInterface) {
    // RTLD_NOW resolves undefined functions at once, so a missing one fails here and not at a
    // later call.
    void* library = dlopen((std::string(VANTOREL_BIN_DIR) + "/Vantorel.Red4Ext.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "Main"), nullptr);
    EXPECT_NE(dlsym(library, "Query"), nullptr);
    EXPECT_NE(dlsym(library, "Supports"), nullptr);
    // Internal C++ functions, looked up by their mangled names; finding either would mean that the
    // library exposes more than the loader needs.
    EXPECT_EQ(dlsym(library, "_Z26GameNetworkingSockets_Killv"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN8Vantorel20IsMultiplayerEnabledEv"), nullptr);
    dlclose(library);
}

}  // namespace

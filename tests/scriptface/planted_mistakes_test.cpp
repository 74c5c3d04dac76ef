// One checker: a mistake planted in a copy of the bundle's scripts is reported by reds-check at
// its line as a [load] error, and the files reds-check says the script machine leaves out (those
// with a [load] error or note) are exactly those the stand-in game leaves out when it loads the
// same folder as its game's scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBundleScripts = fs::path(VANTOREL_SOURCE_DIR) / "bundle/cyber/r6/scripts";
const fs::path kFixtureScripts = fs::path(VANTOREL_SOURCE_DIR) / "tools/reds/testdata/scripts";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

struct Finding {
    std::string path;  // relative to the game folder
    uint32_t line;
    std::string severity;
    std::string text;
};

// reds-check's [load] lines, "FILE:LINE:COL: error|note: [load] text".
std::vector<Finding> LoadFindings(const std::string& output, const fs::path& gameDir) {
    static const std::regex kLine(R"(^(.+):(\d+):\d+: (error|note): \[load\] (.*)$)");
    std::vector<Finding> found;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, kLine)) continue;
        found.push_back({fs::path(match[1].str()).lexically_relative(gameDir).generic_string(),
                         static_cast<uint32_t>(std::stoul(match[2].str())), match[3].str(), match[4].str()});
    }
    return found;
}

// The stand-in game's "left out FILE" lines: each left-out file once, named below the game folder.
std::set<std::string> GameLeftOut(const std::string& output) {
    static const std::regex kLine(R"(\[scripts\] \[error\] left out (\S+)$)");
    std::set<std::string> files;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kLine)) files.insert(match[1].str());
    }
    return files;
}

// The scripts as the game folder's r6/scripts; returns that folder.
fs::path CopyScriptsInto(const TestSupport::GameFolder& game, const fs::path& from = kBundleScripts) {
    fs::path scripts = game.Path() / "r6" / "scripts";
    fs::create_directories(scripts.parent_path());
    fs::copy(from, scripts, fs::copy_options::recursive);
    return scripts;
}

std::string Joined(const std::set<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += " " + file;
    return text;
}

struct Planted {
    const char* what;
    const char* file;     // below VantorelMP
    const char* find;     // stands once in the file
    const char* replace;
    const char* marker;   // the error's line is the line of this text after the change
    const char* text;     // a piece of the error's text
};

class PlantedMistakesTest : public testing::Test {
protected:
    // The plug-in's registration, written once by the stand-in game without scripts.
    static void SetUpTestSuite() {
        tableFolder_ = new TestSupport::GameFolder();
        auto run = tableFolder_->Run({"--frames", "1", "--no-scripts", "--dump-types", TypeTable().string()}, {});
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    static void TearDownTestSuite() {
        delete tableFolder_;
        tableFolder_ = nullptr;
    }
    static fs::path TypeTable() { return tableFolder_->Path() / "types.json"; }
    static TestSupport::ChildResult Check(const fs::path& scripts) {
        return TestSupport::RunProgram(std::string(VANTOREL_BIN_DIR) + "/reds-check", {"--types", TypeTable().string(), scripts.string()});
    }

    static inline TestSupport::GameFolder* tableFolder_ = nullptr;
};

TEST_F(PlantedMistakesTest, ReportedAtTheirLineAndLeaveOutWhatTheGameLeavesOut) {
    const Planted cases[] = {
        {"a call of an unknown function", "Network/LocalPlayer.reds", "return VantorelLocalSeat(this.GetGameInstance());",
         "return VantorelLocalSeet(this.GetGameInstance());", "VantorelLocalSeet", "unknown function VantorelLocalSeet"},
        {"a wrong argument count", "Network/LocalPlayer.reds", "SqrtF(forward.X * forward.X + forward.Y * forward.Y)",
         "SqrtF(forward.X * forward.X, forward.Y * forward.Y)", "SqrtF(forward.X", "SqrtF takes 1 arguments"},
        {"a wrong argument type", "Network/LocalPlayer.reds", "AtanF(forward.Z, flat)", "AtanF(forward.Z, \"flat\")",
         "AtanF(forward.Z, \"flat\")", "String given where Float is wanted"},
        {"a Float stored into an Int32", "Network/LocalPlayer.reds", "  let flags = 0;\n", "  let flags: Int32 = 0.5;\n",
         "let flags: Int32", "Float given where Int32 is wanted"},
        {"a String result stored into an Int32", "Network/LocalPlayer.reds", "let locomotion = board.GetInt(n\"Locomotion\");",
         "let locomotion: Int32 = IntToString(board.GetInt(n\"Locomotion\"));", "IntToString", "String given where Int32 is wanted"},
        {"a misspelt method name", "Network/LocalPlayer.reds", "camera.GetActiveCameraForward()", "camera.GetActiveCameraForwrd()",
         "GetActiveCameraForwrd", "has no method GetActiveCameraForwrd"},
        {"a function missing a return on one path", "Network/LocalPlayer.reds",
         "  return VantorelCrouchLocomotion(board.GetInt(n\"Locomotion\"));",
         "  if VantorelCrouchLocomotion(board.GetInt(n\"Locomotion\")) {\n    return true;\n  }", "IsLocalCrouching",
         "IsLocalCrouching returns Bool, but a path through its body ends without a return"},
        {"an unknown wrapped method", "Network/RemoteActs.reds", "module Vantorel.Network.Managers\n",
         "module Vantorel.Network.Managers\n\n@wrapMethod(PlayerPuppet)\nprotected cb func OnGameAttachedd() -> Bool {\n"
         "  return wrappedMethod();\n}\n",
         "OnGameAttachedd", "@wrapMethod(PlayerPuppet): no method OnGameAttachedd"},
        {"a plug-in native with another parameter type", "Network/NetworkGameSystem.reds", "SendCharacterPacket(payload: String)",
         "SendCharacterPacket(payload: Int32)", "SendCharacterPacket(payload: Int32)", "is registered as"},
        {"a mistake in a file that others need", "Vantorel.reds", "return SqrtF(x * x + y * y + z * z);",
         "return SqrtF(x * x + y * y + z * z, 1.0);", "SqrtF(x * x", "SqrtF takes 1 arguments"},
    };
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::GameFolder game;
        fs::path scripts = CopyScriptsInto(game);
        fs::path file = scripts / "VantorelMP" / c.file;
        std::string text = ReadFile(file);
        size_t at = text.find(c.find);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(text.find(c.find, at + 1), std::string::npos) << "the planted text stands twice";
        text.replace(at, std::string(c.find).size(), c.replace);
        WriteFile(file, text);
        size_t markerAt = text.find(c.marker);
        ASSERT_NE(markerAt, std::string::npos);
        uint32_t line = 1 + static_cast<uint32_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(markerAt), '\n'));
        std::string relative = fs::path(file).lexically_relative(game.Path()).generic_string();

        auto check = Check(scripts);
        EXPECT_EQ(check.exitCode, 1) << check.output;
        std::vector<Finding> findings = LoadFindings(check.output, game.Path());
        bool reported = std::any_of(findings.begin(), findings.end(), [&](const Finding& f) {
            return f.path == relative && f.line == line && f.severity == "error" && f.text.find(c.text) != std::string::npos;
        });
        EXPECT_TRUE(reported) << "expected at " << relative << ":" << line << ": " << c.text << "\n" << check.output;
        std::set<std::string> checkerLeftOut;
        for (const Finding& f : findings) checkerLeftOut.insert(f.path);

        auto run = game.Run({"--frames", "1"}, {});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        std::set<std::string> gameLeftOut = GameLeftOut(run.output);
        EXPECT_EQ(checkerLeftOut, gameLeftOut) << "reds-check:" << Joined(checkerLeftOut) << "\ngamehost:" << Joined(gameLeftOut);
        EXPECT_NE(run.output.find("(" + std::to_string(gameLeftOut.size()) + " left out)"), std::string::npos) << run.output;
    }
}

// A file that others need takes them along: each is named in a note with the name it misses.
TEST_F(PlantedMistakesTest, FilesLeftOutForAMissingNameGetANoteNamingIt) {
    TestSupport::GameFolder game;
    fs::path scripts = CopyScriptsInto(game);
    fs::path shared = scripts / "VantorelMP" / "Vantorel.reds";
    std::string text = ReadFile(shared);
    text.replace(text.find("return !Equals(id, none);"), 25, "return !Equals(id, nothing);");
    WriteFile(shared, text);

    auto check = Check(scripts);
    std::vector<Finding> findings = LoadFindings(check.output, game.Path());
    size_t errors = std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.severity == "error"; });
    EXPECT_EQ(errors, 1u) << check.output;
    std::set<std::string> noted;
    for (const Finding& f : findings) {
        if (f.severity == "note") noted.insert(f.path);
    }
    EXPECT_GE(noted.size(), 2u) << check.output;
    std::string expectedNote = "left out: needs VantorelIdSet, defined in left-out " + shared.string();
    EXPECT_NE(check.output.find("r6/scripts/VantorelMP/Network/Copies.reds:46:6: note: [load] " + expectedNote), std::string::npos)
        << check.output;
    auto isScript = [](const fs::directory_entry& entry) { return entry.path().extension() == ".reds"; };
    auto files = std::count_if(fs::recursive_directory_iterator(scripts), fs::recursive_directory_iterator(), isScript);
    EXPECT_NE(check.output.find("reds-check: " + std::to_string(files) + " files, "), std::string::npos) << check.output;
    EXPECT_EQ(check.exitCode, 1);
}

// The stand-in game defines some script methods of the plug-in's class in C++ before it loads
// the scripts (game_scripts.h); a native declared under such a name binds to it there, and so it
// does in reds-check's load. The fixture lacks OnFrameTick, so the declaration is the only one.
TEST_F(PlantedMistakesTest, TheStandInGamesCppMethodsAreThereForTheCheckerToo) {
    TestSupport::GameFolder game;
    fs::path scripts = CopyScriptsInto(game, kFixtureScripts);
    fs::path system = scripts / "Network" / "NetworkGameSystem.reds";
    std::string text = ReadFile(system);
    const std::string anchor = "  public native func Log(text: String);\n";
    text.replace(text.find(anchor), anchor.size(), anchor + "  public native func OnFrameTick(dt: Float);\n");
    WriteFile(system, text);

    auto check = Check(scripts);
    EXPECT_TRUE(LoadFindings(check.output, game.Path()).empty()) << check.output;
    // The plug-in does not register it, which the contract check says; the load binds it.
    EXPECT_NE(check.output.find("[native] native NetworkGameSystem.OnFrameTick is not registered by the plug-in"), std::string::npos)
        << check.output;
    EXPECT_NE(check.output.find("reds-check: 6 files, 1 errors, 0 warnings"), std::string::npos) << check.output;
    auto run = game.Run({"--frames", "1"}, {});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(GameLeftOut(run.output).empty()) << run.output;
    EXPECT_NE(run.output.find("loaded 6 files (0 left out)"), std::string::npos) << run.output;
}

}  // namespace

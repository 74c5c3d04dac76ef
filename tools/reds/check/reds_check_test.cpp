#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/script_api/script_api.h"
#include "tests/support/child_process.h"
#include "tools/reds/check/checker.h"
#include "tools/reds/check/game_types.h"
#include "tools/reds/check/page_names.h"
#include "tools/reds/check/page_scan.h"
#include "tools/reds/check/script_scan.h"

namespace {

namespace fs = std::filesystem;
using Reds::CheckReport;
using Reds::Diagnostic;

// Both roots are macros that the build has to define: the sources supply the fixture tree, the
// binary folder supplies the programs to run.
const fs::path kTestData = fs::path(VANTOREL_SOURCE_DIR) / "tools/reds/testdata";
const fs::path kBin = VANTOREL_BIN_DIR;

// Binary mode keeps the bytes as they are, so line counts and replaced text match the file. A file
// that cannot be opened reads as empty, which the callers notice when their search text is not
// found.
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

// One finding per line. It serves as the message of a failed expectation and as the text that the
// completeness test searches.
std::string Texts(const CheckReport& report) {
    std::string text;
    for (const Diagnostic& d : report.findings) text += Reds::FormatDiagnostic(d) + "\n";
    return text;
}

// A copy of the fixture tree in a fresh temporary folder, removed with the object.
class FixtureCopy {
public:
    FixtureCopy() {
        // mkdtemp replaces the six X in place, so it needs a writable string, and the string then
        // holds the real path.
        std::string pattern = (fs::temp_directory_path() / "reds-fixture-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        root_ = pattern;
        fs::copy(kTestData, root_, fs::copy_options::recursive);
    }
    ~FixtureCopy() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }
    fs::path Scripts() const { return root_ / "scripts"; }
    fs::path Pages() const { return root_ / "ui"; }

private:
    fs::path root_;
};

// Holds the type table and the contract for the whole suite, since getting the table means running
// another program. The tests only read them, so their order does not matter.
class RedsCheckTest : public ::testing::Test {
protected:
    // The real registration: the stand-in game with the plug-in writes the type table once.
    static void SetUpTestSuite() {
        std::string error;
        auto text = Reds::DumpGameTypes(kBin / "gamehost", error);
        ASSERT_TRUE(text) << error;
        table_ = new Reds::TypeTable(*Reds::ReadTypeTable(*text, error));
        contract_ = new Reds::Contract(Reds::LoadContract());
    }
    // Deleting a null pointer does nothing, so this also works when the setup stopped at its
    // assertion.
    static void TearDownTestSuite() {
        delete table_;
        delete contract_;
    }

    // Takes the same two steps for each test: load the scripts, then check them. The findings from
    // loading are moved into RunChecks, so the report can hold syntax errors next to the errors of
    // the checks.
    static CheckReport Check(const fs::path& scripts, bool complete, std::optional<fs::path> pages) {
        std::vector<Diagnostic> diagnostics;
        std::string error;
        auto loaded = Reds::LoadScripts({scripts}, diagnostics, error);
        // ASSERT_TRUE returns without a value and cannot stand in a function with a result, hence
        // the expectation followed by a plain return of an empty report.
        EXPECT_TRUE(loaded) << error;
        if (!loaded) return {};
        return Reds::RunChecks(*loaded, *table_, *contract_, {complete, pages}, std::move(diagnostics));
    }

    static inline Reds::TypeTable* table_ = nullptr;
    static inline Reds::Contract* contract_ = nullptr;
};

// The baseline for the seeded faults: were the untouched fixture to report errors, a fault's error
// count would prove nothing.
TEST_F(RedsCheckTest, TheFixtureTreePasses) {
    CheckReport report = Check(kTestData / "scripts", false, kTestData / "ui");
    EXPECT_EQ(report.errors, 0u) << Texts(report);
    EXPECT_EQ(report.warnings, 0u) << Texts(report);
    EXPECT_EQ(report.files, 6u);
    // The lines below dereference events, so the test has to stop here when it is not set.
    ASSERT_TRUE(report.events);
    EXPECT_EQ(report.events->pageFiles, 3u);
    EXPECT_EQ(report.events->runtimeNames, 1u);  // 'inv:' + tab
}

// One row of the fault table: a text replacement and the finding it has to cause. The marker is
// looked up in the changed text and its first occurrence counts, so it must not stand earlier in
// the file.
struct Fault {
    const char* what;
    const char* file;     // below the fixture tree
    const char* find;     // must stand once in the file
    const char* replace;
    const char* tag;
    const char* marker;   // the finding's line is the line of this text after the change
    uint32_t column = 0;  // checked when not 0
};

// Each fault, applied to a copy of the fixture, is caught in its file, at its line, by its check.
TEST_F(RedsCheckTest, CatchesEverySeededFault) {
    // The marker settles only the line, and a column is given apart from it. In "    let broken:
    // Int32 = ;" the marker starts at column 5, but the error is expected at column 25, on the
    // semicolon where a value should stand.
    const Fault faults[] = {
        {"native parameter of another type", "scripts/Network/NetworkGameSystem.reds", "SendCharacterPacket(payload: String)",
         "SendCharacterPacket(payload: Int32)", "native", "SendCharacterPacket(payload: Int32)"},
        {"native the plug-in does not register", "scripts/Network/NetworkGameSystem.reds", "  public native func Log(text: String);",
         "  public native func Log(text: String);\n  public native func Teleport(x: Float);", "native", "Teleport"},
        {"NetworkGameSystem in another module", "scripts/Network/NetworkGameSystem.reds", "module Vantorel.Network.Managers\n",
         "module Vantorel.Network\nimport Vantorel.Network.Managers.*\n", "native", "public native class NetworkGameSystem"},
        {"global native with another result", "scripts/Root.reds", "VantorelMP_IsActive() -> Bool;", "VantorelMP_IsActive() -> Int32;",
         "native", "VantorelMP_IsActive() -> Int32"},
        {"callback with one argument too many", "scripts/Network/NetworkGameSystem.reds", "OnCharacterPacket(payload: String)",
         "OnCharacterPacket(payload: String, extra: Int32)", "callback", "OnCharacterPacket("},
        {"callback with another result", "scripts/Network/NetworkGameSystem.reds", "public func OnSyncTick() {",
         "public func OnSyncTick() -> Bool {", "callback", "OnSyncTick() -> Bool"},
        {"timer without Call", "scripts/Sync/RemoteSync.reds", "  public func Call() {", "  public func Fire() {", "callback",
         "public class VantorelSyncTick"},
        {"Get() naming another module", "scripts/Sync/RemoteSync.reds", "n\"Vantorel.Network.Managers.VantorelRemoteSync\"",
         "n\"Vantorel.Sync.VantorelRemoteSync\"", "system", "Vantorel.Sync.VantorelRemoteSync"},
        {"wrap target missing from the declaration files", "scripts/Root.reds", "cb func OnHit(", "cb func OnHitLate(", "hook",
         "OnHitLate"},
        {"wrap with other parameter types", "scripts/Root.reds", "OnHit(evt: ref<gameHitEvent>)", "OnHit(evt: ref<Event>)", "hook",
         "OnHit(evt: ref<Event>)"},
        {"wrappedMethod with the wrong arity", "scripts/Root.reds", "  VantorelShot_Request(\"hit\");\n  return wrappedMethod(evt);",
         "  VantorelShot_Request(\"hit\");\n  return wrappedMethod();", "hook", "wrappedMethod()", 10},
        {"animation feature with two fields swapped", "scripts/Root.reds", "  public let dir0: Float;\n  public let time0: Float;",
         "  public let time0: Float;\n  public let dir0: Float;", "layout", "public let time0"},
        {"page sends a name its owner does not compare", "ui/apps/inventory/inventory.js", "api.send(\"inv:move\"",
         "api.send(\"inv:mvoe\"", "event", "inv:mvoe", 9},
        {"page sends a group the plug-in refuses", "ui/apps/inventory/inventory.js", "api.send('inv:close', '')",
         "api.send('xyz:close', '')", "event", "xyz:close"},
        {"page sends a name the plug-in refuses", "ui/apps/inventory/inventory.js", "    // api.send('inv:commented', '')",
         "    api.send('inv:drop-all', '');\n    // api.send('inv:commented', '')", "event", "inv:drop-all"},
        {"emitted event without subscriber", "scripts/Inventory/InventorySystem.reds", "VantorelUI_Emit(\"inv:open\"",
         "VantorelUI_Emit(\"inv:opened\"", "event", "inv:opened"},
        {"command sent with a head outside the list", "scripts/Inventory/InventorySystem.reds", "\"CMD|/stash\"", "\"CMD|/inv_close\"",
         "line", "CMD|/inv_close"},
        {"command handed to SendCommand with a head outside the list", "scripts/Inventory/InventorySystem.reds", "\"/stash_put \"",
         "\"/inv_move \"", "line", "/inv_move"},
        {"received-line test for an unknown kind", "scripts/Network/NetworkGameSystem.reds", "\"TEST|\"", "\"TSET|\"", "line", "TSET|"},
        {"syntax error", "scripts/Sync/RemoteSync.reds", "    this.ticks += 1;", "    this.ticks += 1;\n    let broken: Int32 = ;", "load",
         "let broken", 25},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        // A fresh copy for each fault keeps the faults from adding up.
        FixtureCopy copy;
        fs::path file = copy.Root() / fault.file;
        std::string text = ReadFile(file);
        size_t at = text.find(fault.find);
        // The two assertions make sure the text stands exactly once. A fixture edit that removes
        // or doubles it fails here instead of quietly changing another place.
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(text.find(fault.find, at + 1), std::string::npos) << "the fault's text stands twice";
        text.replace(at, std::string(fault.find).size(), fault.replace);
        WriteFile(file, text);
        // The search runs after the replacement because that can add lines: "Teleport" exists only
        // in the new text, one line below the start of the replacement.
        size_t markerAt = text.find(fault.marker);
        ASSERT_NE(markerAt, std::string::npos);
        uint32_t line = 1 + static_cast<uint32_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(markerAt), '\n'));

        CheckReport report = Check(copy.Scripts(), false, copy.Pages());
        EXPECT_GT(report.errors, 0u);
        // One finding has to match in path, line, tag and severity at once. Others may stand
        // beside it, because a single fault can cause several errors.
        bool caught = false;
        for (const Diagnostic& d : report.findings) {
            bool here = d.path == file.string() && d.position.line == line && d.tag == fault.tag && d.severity == Reds::Severity::Error;
            if (here && fault.column) here = d.position.column == fault.column;
            caught |= here;
        }
        EXPECT_TRUE(caught) << "expected at " << fault.file << ":" << line << " [" << fault.tag << "]\n" << Texts(report);
    }
}

// Without --complete the fixture passes; with it, everything the plug-in registers and calls
// that the fixture leaves out is reported, except the global the scripts find by reflection.
TEST_F(RedsCheckTest, CompleteReportsWhatTheScriptsLeaveOut) {
    // Without pages, so the report is about the scripts and what the plug-in registers.
    CheckReport report = Check(kTestData / "scripts", true, std::nullopt);
    std::string texts = Texts(report);
    // These are parts of findings, compared as substrings. A change to the checker's wording has
    // to be repeated here.
    for (const char* expected : {
             "[native] the plug-in registers Vantorel.Network.Managers.NetworkGameSystem.QuitGame, which the scripts do not declare",
             "[native] the plug-in registers the static Vantorel.Network.Managers.VantorelAvatarAssembler.ClearPlan",
             "[native] the plug-in registers the global VantorelVoice_SetPtt, which the scripts do not declare",
             "[callback] callback OnFrameTick is not defined",
             "[callback] callback ApplyLocalHealth is not defined",
         }) {
        EXPECT_NE(texts.find(expected), std::string::npos) << expected << "\n" << texts;
    }
    EXPECT_EQ(texts.find("VantorelMP_GetMoscowDaySeconds"), std::string::npos);
    // The fixture defines this callback, so the complete check has no reason to name it.
    EXPECT_EQ(texts.find("callback OnSyncTick"), std::string::npos);
    EXPECT_EQ(texts.find("GetNetworkGameSystem"), std::string::npos);
}

// The declaration files describe the engine's classes as the stand-in engine registers them.
TEST_F(RedsCheckTest, DeclarationFilesAgreeWithTheEngine) {
    std::vector<Diagnostic> diagnostics;
    std::string error;
    // With no script folders given, the index holds the classes of the declaration files alone.
    auto loaded = Reds::LoadScripts({}, diagnostics, error);
    ASSERT_TRUE(loaded);
    // The message is evaluated only when the expectation fails, and then the list has a first
    // element.
    EXPECT_TRUE(diagnostics.empty()) << Reds::FormatDiagnostic(diagnostics.at(0));
    EXPECT_EQ(loaded->apiCount, Engine::ScriptApi::Files().size());
    // Counts the classes found on both sides. The loop skips what the engine does not register, so
    // without this count it could compare nothing and still pass.
    size_t compared = 0;
    for (const auto& [name, entry] : loaded->index.Classes()) {
        // The table is keyed by engine names, so the script name is translated before the lookup.
        auto registered = table_->classes.find(table_->NativeName(name));
        if (registered == table_->classes.end()) continue;
        ++compared;
        // Where both know the parent: the stand-in has no class for some of the game's bases.
        std::string parent = entry.decl->parent ? Reds::EngineTypeName(*entry.decl->parent, *table_) : "";
        // A class declared without a parent is compared too: its empty name must equal an empty
        // registered parent.
        if (parent.empty() || table_->classes.contains(parent)) {
            EXPECT_EQ(parent, registered->second.parent) << name;
        }
        for (const Reds::Function& method : entry.decl->methods) {
            // Static functions and methods are registered in separate maps, so a method declared
            // static by mistake is not found among the methods.
            const auto& functions = method.isStatic ? registered->second.statics : registered->second.methods;
            auto found = functions.find(method.name);
            if (!method.isNative || found == functions.end()) continue;
            std::vector<std::string> parameters;
            // Script types are put into the engine's spelling first, ref<...> as "handle:..." for
            // example, since the table stores them that way.
            for (const auto& parameter : method.parameters) parameters.push_back(Reds::EngineTypeName(parameter.type, *table_));
            EXPECT_EQ(parameters, found->second.parameters) << name << "." << method.name;
            // A function without a result is the empty string on both sides.
            EXPECT_EQ(method.result ? Reds::EngineTypeName(*method.result, *table_) : "", found->second.result) << name << "." << method.name;
        }
    }
    EXPECT_GE(compared, 5u);  // IScriptable, IGameSystem, GameInstance, Entity, GameObject, PlayerPuppet, ...
}

TEST(PageNameRulesTest, FollowTheBridge) {
    Reds::Contract contract = Reds::LoadContract();
    // Each name is paired with the full refusal text, and an empty text means it passes. The long
    // "inv:" name has to exceed 48 bytes as a whole: with 33 to 44 letters after the colon it
    // would get past the length test and be refused by the command test, with another text.
    const std::pair<const char*, const char*> cases[] = {
        {"inv:move", ""},
        {"demo:message", ""},
        {"biz:cmd", ""},
        {"__focus", ""},
        {"srv:a.b-c:d_1", ""},
        {"lua:my-res:ev.name_2", ""},
        {"xyz:open", "the command group is not in the list"},
        {"Inv:move", "the command group is not in the list"},
        {"inv:drop-all", "the command name has forbidden characters"},
        {"inv:9lives", "the command name has forbidden characters"},
        {"inv:", "the command name has forbidden characters"},
        {"srv:-x", "the server command name has forbidden characters"},
        {"srv:", "the server command name has forbidden characters"},
        {"", "the command name is empty or too long"},
        {"inv:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "the command name is empty or too long"},
        {"nogroup", "the command has no group"},
        {"lua:Res:ev", "the script message is not lua:<resource>:<event>"},
        {"lua:res:.ev", "the script message is not lua:<resource>:<event>"},
        {"lua:res", "the script message is not lua:<resource>:<event>"},
    };
    for (const auto& [name, refusal] : cases) EXPECT_EQ(Reds::PageNameRefusal(name, contract), refusal) << name;
}

TEST(PageScanTest, FindsEventCallsAndSkipsTheRest) {
    auto calls = Reds::ScanPageScript(
        "// send('a:commented')\n"
        "api.send('a:one', 1); x.on(\"a:two\", f); off(`a:three`, f);\n"
        "const r = /on\\('a:regex'\\)/; const s = 'send(\"a:string\")';\n"
        "send(`a:${n}`); send('a:' + n); v._emit('a:four', '{}');\n"
        "const o = { send(event, data) { return 0; } }; function on(e) {}\n"
        "window.api.send('ж:пять', 1);\n");
    std::vector<std::pair<std::string, std::string>> found;
    // A placeholder stands for an unset event, so calls with names built at run time can be
    // compared in the same list.
    for (const auto& call : calls) found.emplace_back(call.function, call.event.value_or("<run time>"));
    std::vector<std::pair<std::string, std::string>> expected = {
        {"send", "a:one"}, {"on", "a:two"}, {"off", "a:three"}, {"send", "<run time>"}, {"send", "<run time>"}, {"_emit", "a:four"},
        {"send", "ж:пять"}};
    EXPECT_EQ(found, expected);
    // Stops the test before calls[1] and calls.back() are read from a list that may be too short.
    ASSERT_EQ(calls.size(), expected.size());
    EXPECT_EQ(calls[1].position, (Reds::Position{2, 25}));
    EXPECT_EQ(calls.back().position, (Reds::Position{6, 12}));
}

// The program end to end: it runs the stand-in game itself for the type table.
TEST(RedsCheckProgramTest, ExitCodesAndOutput) {
    std::string program = (kBin / "reds-check").string();
    auto passed = TestSupport::RunProgram(program, {"--pages", (kTestData / "ui").string(), (kTestData / "scripts").string()});
    EXPECT_EQ(passed.exitCode, 0) << passed.output;
    // The six files are the scripts; the three page files are not in this number.
    EXPECT_NE(passed.output.find("reds-check: 6 files, 0 errors, 0 warnings\n"), std::string::npos) << passed.output;

    FixtureCopy copy;
    fs::path root = copy.Scripts() / "Root.reds";
    std::string text = ReadFile(root);
    text.replace(text.find("-> Bool;"), 8, "-> Int32;");
    WriteFile(root, text);
    auto failed = TestSupport::RunProgram(program, {copy.Scripts().string()});
    EXPECT_EQ(failed.exitCode, 1) << failed.output;
    EXPECT_NE(failed.output.find(root.string() + ":3:1: error: [native] global native VantorelMP_IsActive"), std::string::npos)
        << failed.output;
    // The script machine refuses the declaration, and every use of the result as a Bool.
    EXPECT_NE(failed.output.find(root.string() + ":3:1: error: [load] native VantorelMP_IsActive() -> Int32 is registered as"),
              std::string::npos)
        << failed.output;
    // The exact total covers the follow-up errors as well, so a use of the result that is no
    // longer reported changes it.
    EXPECT_NE(failed.output.find("reds-check: 6 files, 6 errors, 0 warnings"), std::string::npos) << failed.output;

    // Root.reds is still broken in this copy, but only the Sync folder is passed, so the index run
    // ends with 0. The class name carries the module that the file declares, not the name of its
    // folder.
    auto index = TestSupport::RunProgram(program, {"--index", (copy.Scripts() / "Sync").string()});
    EXPECT_EQ(index.exitCode, 0) << index.output;
    EXPECT_NE(index.output.find("\"name\": \"Vantorel.Network.Managers.VantorelSyncTick\""), std::string::npos);

    // A table that exists but cannot be read as one; "none.json" below is the case of a table that
    // is not there.
    WriteFile(copy.Root() / "types.json", "{ not a table");
    // Each row is one unusable command line, the last with no arguments at all. The rows that pass
    // copy.Scripts() name a tree whose errors alone would give 1, so they also show that 2 takes
    // precedence.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {(copy.Root() / "missing").string()},
             {"--types", (copy.Root() / "types.json").string(), copy.Scripts().string()},
             {"--types", (copy.Root() / "none.json").string(), copy.Scripts().string()},
             {"--pages", (copy.Root() / "missing").string(), copy.Scripts().string()},
             {"--unknown", copy.Scripts().string()},
             {}}) {
        auto result = TestSupport::RunProgram(program, arguments);
        EXPECT_EQ(result.exitCode, 2) << result.output;
    }
}

}  // namespace

/*
 * Checks the declaration index from source text to finished result: small scripts are parsed,
 * indexed together and then queried. Each test goes through IndexFiles, which returns the modules,
 * the diagnostics and the index as one object, because the index points into the modules. The
 * tests cover full names and parents, annotation binding, the diagnostics for bad names, the ranks
 * of name lookup and the JSON output. Scripts that should index without complaint are checked for
 * an empty diagnostic list before the index is queried.
 */
#include "platform/scriptsyntax/index.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/scriptsyntax/parser.h"

namespace {

using Reds::DeclarationIndex;
using Reds::Diagnostic;
using Reds::SourceModule;

// Keeps the modules alive as long as the index that points into them. Members are destroyed in
// reverse order, so the index goes before the files.
struct Indexed {
    std::vector<SourceModule> files;
    std::vector<Diagnostic> diagnostics;
    DeclarationIndex index;
};

// Parses the files (name, text) and indexes them; parse errors fail the test.
std::unique_ptr<Indexed> IndexFiles(const std::vector<std::pair<std::string, std::string>>& sources) {
    auto indexed = std::make_unique<Indexed>();
    for (const auto& [path, text] : sources) {
        auto parsed = Reds::ParseSource(path, text);
        // ADD_FAILURE marks the test as failed but does not stop it, so the parse errors of all
        // the files are listed in one run.
        for (const Diagnostic& d : parsed.diagnostics) ADD_FAILURE() << Reds::FormatDiagnostic(d);
        indexed->files.push_back(std::move(parsed.module));
    }
    // Build must come after the last push_back: a growing vector moves its modules, and pointers
    // into them would dangle.
    indexed->index = DeclarationIndex::Build(indexed->files, indexed->diagnostics);
    return indexed;
}

// Joins the diagnostics for the failure messages, so a failed check shows what was reported and
// not just a count.
std::string Texts(const std::vector<Diagnostic>& diagnostics) {
    std::string text;
    for (const Diagnostic& d : diagnostics) text += Reds::FormatDiagnostic(d) + "\n";
    return text;
}

const std::pair<std::string, std::string> kGameApi = {
    "api.reds",
    "native class IScriptable {}\n"
    "native class GameInstance { public static native func GetDelaySystem(self: GameInstance) -> ref<IScriptable>; }\n"
    "native class PlayerPuppet extends IScriptable { public native func OnGameAttached() -> Bool; }\n"};

TEST(DeclarationIndexTest, FullNamesParentsAndMembers) {
    auto indexed = IndexFiles({kGameApi,
                               {"a.reds",
                                "module Vantorel.Alpha\n"
                                "public class Base extends IScriptable { let count: Int32; func Tick(dt: Float) -> Bool { return true; } }\n"
                                "public class Leaf extends Base { static func Make() -> ref<Leaf> { return new Leaf(); } }\n"
                                "enum Mode { Off = 0, On }\n"
                                "public static func Helper(m: Mode) -> array<ref<Base>> { let x: wref<Leaf>; return []; }\n"}});
    EXPECT_TRUE(indexed->diagnostics.empty()) << Texts(indexed->diagnostics);
    const DeclarationIndex& index = indexed->index;
    const Reds::ClassEntry* leaf = index.FindClass("Vantorel.Alpha.Leaf");
    ASSERT_TRUE(leaf);
    ASSERT_TRUE(leaf->parent);
    EXPECT_EQ(leaf->parent->fullName, "Vantorel.Alpha.Base");
    EXPECT_TRUE(index.Extends(*leaf, "IScriptable"));
    // GameInstance exists in the index but is no ancestor of Leaf, so the answer comes from the
    // parent chain and not from a failed lookup.
    EXPECT_FALSE(index.Extends(*leaf, "GameInstance"));
    EXPECT_TRUE(index.FindMethod(*leaf, "Tick", true));
    // Tick is declared in Base, so it is found from Leaf only when ancestors are searched.
    EXPECT_FALSE(index.FindMethod(*leaf, "Tick", false));
    // Make returns ref<Leaf>: the outer type is ref and the class is its first argument.
    EXPECT_EQ(leaf->decl->methods[0].result->arguments[0].resolved, "Vantorel.Alpha.Leaf");
    ASSERT_TRUE(index.FindEnum("Vantorel.Alpha.Mode"));
    const Reds::FunctionEntry* helper = index.FindFunction("Vantorel.Alpha.Helper");
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->decl->parameters[0].type.resolved, "Vantorel.Alpha.Mode");
    // Two levels down: array holds ref, and ref holds Base.
    EXPECT_EQ(helper->decl->result->arguments[0].arguments[0].resolved, "Vantorel.Alpha.Base");
    // The first statement of the body is the "let x", so names inside bodies are resolved as well
    // as those in signatures.
    EXPECT_EQ(helper->decl->body[0]->type->arguments[0].resolved, "Vantorel.Alpha.Leaf");
    // FindClass takes full names and does no lookup by module or import; that is the work of
    // Resolve.
    EXPECT_FALSE(index.FindClass("Leaf"));
}

// Each annotation binds its function or field to the class it names, through the imports.
TEST(DeclarationIndexTest, BindsAnnotationsToTheirClasses) {
    auto indexed = IndexFiles({kGameApi,
                               {"a.reds", "module Vantorel.Net\npublic class Sys extends IScriptable { }\n"},
                               {"hooks.reds",
                                "import Vantorel.Net.*\n"
                                "@wrapMethod(PlayerPuppet) protected func OnGameAttached() -> Bool { return wrappedMethod(); }\n"
                                "@addField(PlayerPuppet) let vantorelTag: Int32;\n"
                                "@addMethod(GameInstance) public static func GetSys() -> ref<Sys> { return null; }\n"
                                "@replaceMethod(Sys) func Missing() {}\n"}});
    // Binding needs the class alone: Sys has no method called Missing, yet the @replaceMethod on
    // it draws no diagnostic.
    EXPECT_TRUE(indexed->diagnostics.empty()) << Texts(indexed->diagnostics);
    const Reds::ClassEntry* puppet = indexed->index.FindClass("PlayerPuppet");
    ASSERT_TRUE(puppet);
    ASSERT_EQ(puppet->hooks.size(), 1u);
    EXPECT_EQ(puppet->hooks[0]->name, "OnGameAttached");
    ASSERT_EQ(puppet->addedFields.size(), 1u);
    EXPECT_EQ(puppet->addedFields[0]->name, "vantorelTag");
    const Reds::ClassEntry* game = indexed->index.FindClass("GameInstance");
    ASSERT_EQ(game->addedMethods.size(), 1u);
    // Found with inherited off, so a method from @addMethod counts as the class's own.
    EXPECT_TRUE(indexed->index.FindMethod(*game, "GetSys", false));
    // hooks.reds has no module itself, so Sys gets its full name through the "*" import.
    EXPECT_EQ(game->addedMethods[0]->result->arguments[0].resolved, "Vantorel.Net.Sys");
    EXPECT_EQ(indexed->index.FindClass("Vantorel.Net.Sys")->hooks.size(), 1u);
    // One entry for each annotated declaration in hooks.reds: a wrap, a field, an added method and
    // a replacement.
    EXPECT_EQ(indexed->index.Annotated().size(), 4u);
}

struct NameCase {
    const char* text;
    const char* expected;  // part of the one diagnostic
    uint32_t line;
    uint32_t column;
};

TEST(DeclarationIndexTest, ReportsNamesThatDoNotResolve) {
    // Indexed beside each case. Shared exists in both modules so that importing both makes it
    // ambiguous; OnlyOne exists in one, and the case that uses it imports nothing.
    const std::pair<std::string, std::string> modules[] = {
        {"m1.reds", "module M.One\npublic class Shared {}\npublic class OnlyOne {}\n"},
        {"m2.reds", "module M.Two\npublic class Shared {}\n"},
    };
    // Positions count from 1 and point at the offending name, except for imports, which are
    // reported at the import itself. In "func F(x: Nowhere) {}" the name starts at column 11.
    const NameCase cases[] = {
        {"import M.Three.*\n", "unresolved import M.Three.*", 1, 1},
        {"import M.One.Nothing\n", "unresolved import M.One.Nothing", 1, 1},
        {"func F(x: Nowhere) {}\n", "unresolved name Nowhere", 1, 11},
        {"import M.One.*\nimport M.Two.*\nfunc F() { let s = new Shared(); }\n", "ambiguous name Shared", 3, 24},
        {"func F() { let c = x as OnlyOne; }\n", "unresolved name OnlyOne", 1, 25},
        {"@wrapMethod(Ghost) func G() {}\n", "@wrapMethod(Ghost): no class Ghost", 1, 13},
        {"class Dup {}\nclass Dup {}\n", "Dup is declared twice (first at t.reds:1:7)", 2, 7},
        {"class Loop extends Loop {}\n", "Loop extends itself", 1, 7},
        {"enum E { A }\nclass C extends E {}\n", "C cannot extend E", 2, 17},
    };
    for (const NameCase& c : cases) {
        auto indexed = IndexFiles({modules[0], modules[1], {"t.reds", c.text}});
        // Exactly one diagnostic, so a bad name must not cause follow-up errors. The check is
        // fatal because the next line reads element 0; a miss also ends the loop over the
        // remaining cases.
        ASSERT_EQ(indexed->diagnostics.size(), 1u) << c.text << Texts(indexed->diagnostics);
        const Diagnostic& d = indexed->diagnostics[0];
        EXPECT_NE(d.text.find(c.expected), std::string::npos) << c.text << Texts(indexed->diagnostics);
        EXPECT_EQ(d.path, "t.reds");
        EXPECT_EQ(d.position.line, c.line) << c.text;
        EXPECT_EQ(d.position.column, c.column) << c.text;
    }
}

// The own module wins over imports, a named import over a "*" one, and both over the global names.
TEST(DeclarationIndexTest, ResolvesByRank) {
    auto indexed = IndexFiles({{"g.reds", "class Thing {}\nclass Other {}\n"},
                               {"a.reds", "module A\npublic class Thing {}\npublic class Other {}\n"},
                               {"b.reds", "module B\npublic class Thing {}\npublic class Other {}\n"},
                               {"c.reds", "module C\nimport A.*\nimport B.Other\npublic class Thing {}\n"}});
    EXPECT_TRUE(indexed->diagnostics.empty()) << Texts(indexed->diagnostics);
    // Files keep the order of the list above, so index 3 is c.reds and index 0 is g.reds.
    const SourceModule& c = indexed->files[3];
    // A.Thing comes in through "import A.*" and a global Thing exists too, yet neither makes the
    // name ambiguous, because the module's own class ranks higher.
    EXPECT_EQ(indexed->index.Resolve("Thing", c), "C.Thing");
    // Three candidates: A.Other by "*", B.Other by name and the global Other. The named import
    // wins.
    EXPECT_EQ(indexed->index.Resolve("Other", c), "B.Other");
    EXPECT_EQ(indexed->index.Resolve("Int32", c), "Int32");
    EXPECT_EQ(indexed->index.Resolve("Nope", c), std::nullopt);
    // Without a module or imports, g.reds sees the global Thing and not those of A, B or C.
    EXPECT_EQ(indexed->index.Resolve("Thing", indexed->files[0]), "Thing");
}

TEST(DeclarationIndexTest, PrintsItselfAsJson) {
    auto indexed = IndexFiles({kGameApi,
                               {"a.reds",
                                "module Vantorel.Net\npublic native class NetworkGameSystem extends IScriptable {\n"
                                "  public native func SendCharacterPacket(payload: String) -> Bool;\n}\n"
                                "@addMethod(GameInstance) public static native func GetNetworkGameSystem() -> ref<NetworkGameSystem>;\n"
                                "func a() {}\n"}});
    auto json = nlohmann::json::parse(indexed->index.ToJson());
    const auto& classes = json.at("classes");
    // Searched by name, because the classes of kGameApi share the array and sort before this one.
    auto system = std::find_if(classes.begin(), classes.end(), [](const auto& c) { return c["name"] == "Vantorel.Net.NetworkGameSystem"; });
    ASSERT_NE(system, classes.end());
    EXPECT_EQ((*system)["parent"], "IScriptable");
    EXPECT_EQ((*system)["native"], true);
    EXPECT_EQ((*system)["methods"][0]["name"], "SendCharacterPacket");
    EXPECT_EQ((*system)["methods"][0]["parameters"][0]["type"], "String");
    EXPECT_EQ((*system)["methods"][0]["result"], "Bool");
    // Names hash as the engine's: FNV-1a 64 ("a" is the published test vector).
    EXPECT_EQ(json.at("functions").at(0)["name"], "Vantorel.Net.a");
    // The hash covers the short name "a" although the entry's name carries the module.
    EXPECT_EQ(json.at("functions").at(0)["hash"], "0xaf63dc4c8601ec8c");
    const auto& annotation = json.at("annotations").at(0);
    EXPECT_EQ(annotation["annotation"], "addMethod");
    EXPECT_EQ(annotation["target"], "GameInstance");
    EXPECT_EQ(annotation["result"], "ref<Vantorel.Net.NetworkGameSystem>");
    EXPECT_EQ(json["modules"]["Vantorel.Net"][0], "Vantorel.Net.NetworkGameSystem");
}

}  // namespace

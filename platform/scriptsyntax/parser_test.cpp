/*
 * Runs ParseSource on script text held in C++ literals and checks the two things it returns: the
 * diagnostics and the syntax tree. The tests go from whole constructs that must pass, through
 * errors with their exact position and recovery after an error, to damaged or deeply nested input
 * and the shape of the tree. The tests share no state, and ParseSource takes its text from memory,
 * so the paths given to it are only labels that come back in the diagnostics. Where a test reads
 * into the tree, it first asserts that there are no diagnostics or that the sizes fit, because an
 * ASSERT leaves the test before a bad index is used.
 */
#include "platform/scriptsyntax/parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Reds::ExprKind;
using Reds::ParseSource;
using Reds::StmtKind;

// Joins the formatted diagnostics, one to a line, as the message of a failing check. The result is
// empty when the parse reported nothing.
std::string Errors(const Reds::ParseResult& result) {
    std::string text;
    for (const auto& diagnostic : result.diagnostics) text += Reds::FormatDiagnostic(diagnostic) + "\n";
    return text;
}

// Every construct of the subset, each in a file of its own, parses without a diagnostic.
TEST(ParserTest, AcceptsEveryConstructOfTheSubset) {
    // Each entry is parsed by itself, so names such as A and F can repeat from one entry to the
    // next. Names need no declaration either: Cast<C>(x) passes although neither C nor x is
    // declared, because parsing resolves no names.
    const char* valid[] = {
        "module A.B\nimport C.D.E\nimport C.D.*\n",
        "// line\n/* block /* nested */ still */ class A {}\n",
        "public native class A extends B {}\nabstract class C {}\nfinal class D {}\nimportonly class E { func F(); }\n",
        "native struct V { native let x: Float; public static func Zero() -> V { return new V(0.0); } }\n",
        "enum E { A = 0, B, C = -3, }\n",
        "class A { private native persistent let f: array<ref<A>>; protected let w: wref<A>; }\n",
        "class A { public static final native cb func F(a: Int32, opt b: String) -> Bool; }\n",
        "class A { func F() -> Void { } cb func G(e: ref<A>) -> Bool { return true; } }\n",
        "public static native func G(x: Float) -> Float;\nnative func H();\n",
        "@addField(A) let f: Int32;\n@addMethod(A) public func F() {}\n",
        "@wrapMethod(A) func F(x: Int32) -> Int32 { return wrappedMethod(x); }\n@replaceMethod(A) func G() {}\n",
        "native func Cast<T>(value: ref<IScriptable>) -> T;\n",
        "func F() { let x: Int32 = 1; let y = 2; let z: Float; x = 3; x += 1; x -= 1; x *= 2; x /= 2; }\n",
        "func F(a: Bool) { if a { } else if !a { } else { } while a { break; } for i in [1, 2] { continue; } }\n",
        "func F(x: Int32) -> Int32 { switch x { case 1: case -2: return 1; case E.A: break; default: return 0; } }\n",
        "func F() { let a = 0x1F + 12 * 3 / 4 % 5 - 1.5; let b = 1 < 2 && 2 <= 3 || 3 > 4 && 4 >= 5 || 1 == 2 || 1 != 2; }\n",
        "func F() { let a = 1 & 2 ^ 3 | 4; let b = ~a; let c = -a; let d = a > 0 ? 1 : 2; }\n",
        "func F() { let s = \"a\\n\\r\\t\\\"\\\\\\u{41}\"; let n = n\"x\"; let t = t\"Items.X\"; let r = r\"a\\\\b\"; }\n",
        "func F(i: Int32) { let s = s\"value \\(i + 1) of \\(StrLen(\"ab\"))\"; }\n",
        "func F() { let o = new C(); o.Call(1)[0].x = null; let e = o as D; super.G(); this.H(); C.S(); }\n",
        "func F() { let c = Cast<C>(x); let e = IntEnum<E>(1); let a = Equals(x, y); let d = IsDefined(x); }\n",
        "func F() { let v = new Vector4(1.0, 2.0, 3.0, 1.0); let b = true || false; }\n",
    };
    // The loop uses EXPECT, so one refused construct does not hide the result of the entries after
    // it. The failure message carries the source text, since the path is the same for all of them.
    for (const char* text : valid) {
        auto result = ParseSource("ok.reds", text);
        EXPECT_TRUE(result.diagnostics.empty()) << text << "\n" << Errors(result);
    }
}

// One faulty source and where its first diagnostic must stand. Line and column count from 1, and a
// column is a character, not a byte.
struct Invalid {
    const char* text;
    uint32_t line;
    uint32_t column;
    const char* words;  // part of the message
};

// Each error stops at the token where the construct leaves the subset.
TEST(ParserTest, ReportsTheLineAndColumnWhereParsingStopped) {
    const Invalid cases[] = {
        {"func F() {\n  let x: Int32 = ;\n}\n", 2, 18, "expected an expression, found ';'"},
        {"func F() {\n\t// Привет\n\tlet s = \"Ж\"; let y = ;\n}\n", 3, 23, "found ';'"},
        {"module A\nmodule B\n", 2, 1, "first line"},
        {"import A\n", 2, 1, "an import names"},
        {"class A { let f: Int32 = 1; }\n", 1, 24, "no initial value"},
        {"class A { func F(); }\n", 1, 11, "needs a body"},
        {"native func F() {}\n", 1, 8, "has a body"},
        {"struct S { func F() {} }\n", 1, 12, "static"},
        {"@noise(A) func F() {}\n", 1, 1, "unsupported annotation '@noise'"},
        {"@addMethod(A) class B {}\n", 1, 15, "binds a function"},
        {"let x: Int32;\n", 1, 1, "needs @addField"},
        {"abstract func F() {}\n", 1, 1, "'abstract' does not apply to a function"},
        {"class A { persistent func F() {} }\n", 1, 11, "'persistent' does not apply"},
        {"enum E { A = x }\n", 1, 14, "an enum value is an integer"},
        {"func F() { let x = 1 +; }\n", 1, 23, "expected an expression"},
        {"func F() { x y; }\n", 1, 14, "expected ';'"},
        {"func F() { switch x { case y: break; } }\n", 1, 28, "a case takes a constant"},
        {"func F() { switch x { case 1: default: default: } }\n", 1, 40, "a second default"},
        {"func F() { for x of y {} }\n", 1, 18, "expected 'in'"},
        {"func F() { let s = \"abc; }\n", 1, 20, "unterminated string"},
        {"func F() { let s = \"a\\q\"; }\n", 1, 22, "unknown escape"},
        {"func F() { let s = \"\\u{110000}\"; }\n", 1, 21, "malformed \\u"},
        {"func F() { let s = s\"a \\(1 +) b\"; }\n", 1, 29, "expected an expression"},
        {"func F() { let n = 12abc; }\n", 1, 20, "malformed"},
        {"func F() { let a = b # c; }\n", 1, 22, "unexpected character '#'"},
        {"/* open\n", 1, 1, "unterminated comment"},
        {"func F(x: Void) {}\n", 1, 15, "cannot be Void"},
        {"func F() { super; }\n", 1, 17, "'super' is followed"},
        {"class A extends {}\n", 1, 17, "expected a type"},
        {"struct S extends T {}\n", 1, 18, "does not extend"},
        {"func F() -> Int32 { return 1 }\n", 1, 30, "expected ';'"},
        {"}\n", 1, 1, "expected a declaration"},
    };
    for (const Invalid& c : cases) {
        auto result = ParseSource("bad.reds", c.text);
        // This has to be an ASSERT, because front() on an empty vector is undefined. It also ends
        // the test, so the rows after such a case are not run.
        ASSERT_FALSE(result.diagnostics.empty()) << c.text;
        // Only the first diagnostic is compared. A row may lead to more of them once the parser
        // resumes, and these are left open here.
        const auto& first = result.diagnostics.front();
        EXPECT_EQ(first.position.line, c.line) << c.text << Errors(result);
        EXPECT_EQ(first.position.column, c.column) << c.text << Errors(result);
        // The message only has to contain the words, so the rest of its wording can change without
        // touching the table.
        EXPECT_NE(first.text.find(c.words), std::string::npos) << c.text << Errors(result);
        EXPECT_EQ(first.path, "bad.reds");
    }
}

TEST(ParserTest, FormatsDiagnosticsAsFileLineColumn) {
    auto result = ParseSource("dir/a.reds", "func F() {\n  let x: Int32 = ;\n}\n");
    // The exact count matters: the parser resumes after the ';' it stopped at, so the single
    // mistake must not cause a second report at the closing brace.
    ASSERT_EQ(result.diagnostics.size(), 1u);
    EXPECT_EQ(Reds::FormatDiagnostic(result.diagnostics[0]), "dir/a.reds:2:18: error: expected an expression, found ';'");
}

// One run reports every error: it goes on after the next ';' or '}', and what follows parses.
TEST(ParserTest, ReportsEveryErrorAndKeepsWhatFollows) {
    auto result = ParseSource("many.reds",
                              "func A() { let x = ; let y = 1; let z = ); }\n"
                              "class B { func C() { } let d: ; func E() {} }\n"
                              "func F() {}\n");
    ASSERT_EQ(result.diagnostics.size(), 3u) << Errors(result);
    EXPECT_EQ(result.diagnostics[0].position.column, 20u);
    EXPECT_EQ(result.diagnostics[1].position.column, 41u);
    EXPECT_EQ(result.diagnostics[2].position.line, 2u);
    // The functions A and F are both kept, although two statements of A failed. A failed statement
    // is left out of the body, which is why only one statement remains there.
    ASSERT_EQ(result.module.functions.size(), 2u);
    EXPECT_EQ(result.module.functions[0].body.size(), 1u);  // let y = 1;
    EXPECT_EQ(result.module.functions[1].name, "F");
    ASSERT_EQ(result.module.classes.size(), 1u);
    // C stands before the faulty field and E after it, so a count of two shows that recovery
    // stayed inside the class.
    EXPECT_EQ(result.module.classes[0].methods.size(), 2u);
}

// Outside input: whatever the bytes, the parser ends, and deep nesting is refused, not recursed.
TEST(ParserTest, SurvivesHostileInput) {
    // 5000 brackets are far past kMaxDepth, which is 200. Exactly one diagnostic is expected
    // because TooDeep gives up the file instead of resuming, which would report the closing
    // brackets one after another.
    std::string deep = "func F() { let x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; }\n";
    auto nested = ParseSource("deep.reds", deep);
    ASSERT_EQ(nested.diagnostics.size(), 1u);
    EXPECT_NE(nested.diagnostics[0].text.find("too deep"), std::string::npos);

    // The same limit reached through nested statements instead of expressions, so the guard has to
    // count both kinds of descent.
    std::string blocks = "func F() " + std::string(5000, '{') + std::string(5000, '}');
    EXPECT_EQ(ParseSource("blocks.reds", blocks).diagnostics.size(), 1u);

    // A prefix operator needs no closing token, so this input tests that a chain of operators is
    // also counted as nesting.
    std::string unary = "func F() { let x = " + std::string(50000, '!') + "a; }";
    EXPECT_FALSE(ParseSource("unary.reds", unary).diagnostics.empty());

    std::string types = "func F(x: " + std::string(10000, 'a') + std::string(20000, '<') + ") {}";
    EXPECT_FALSE(ParseSource("types.reds", types).diagnostics.empty());

    // The length is given because the text holds a zero byte, at which a plain C string would end;
    // the 16 bytes run up to the last '}'. The space after \xfe is needed as well, since a hex
    // escape takes in as many hex digits as follow and would swallow the A.
    auto binary = ParseSource("bin.reds", std::string("class \xff\xfe A {}\x00 }", 16));
    ASSERT_FALSE(binary.diagnostics.empty());
    EXPECT_NE(binary.diagnostics[0].text.find("not UTF-8"), std::string::npos);

    // Each text breaks off in the middle of a construct, among them an interpolation inside an
    // unfinished interpolation. Reaching the end of input there must give a diagnostic and not
    // wait for a token that never comes.
    for (const char* text : {"@", "s\"\\(", "s\"\\(s\"\\(\"", "func", "class A {", "enum E { A = -", "func F() { switch"}) {
        EXPECT_FALSE(ParseSource("x.reds", text).diagnostics.empty()) << text;
    }
    // A file without any declaration is valid.
    EXPECT_TRUE(ParseSource("empty.reds", "").diagnostics.empty());
}

TEST(ParserTest, ReadsLiteralsOfEveryKind) {
    // The text is escaped twice, once for C++ and once for the script. The resource literal
    // therefore reaches the parser as r"base\\a.ent" and is decoded to base\a.ent, with one
    // backslash.
    auto result = ParseSource("lit.reds",
                              "func F() { let a = n\"Name\"; let b = t\"Items.Pistol\"; let c = r\"base\\\\a.ent\";\n"
                              "let d = s\"x=\\(x), y=\\(Foo(1))!\"; let e = \"\\u{416}\\t\"; let f = 0x10; let g = 2.5; let h = n\"\"; }\n");
    ASSERT_TRUE(result.diagnostics.empty()) << Errors(result);
    const auto& body = result.module.functions.at(0).body;
    ASSERT_EQ(body.size(), 8u);
    // Gives the initial value of the i-th let. It dereferences without a check and relies on the
    // size assertion above.
    auto value = [&](size_t i) -> const Reds::Expr& { return *body[i]->value; };
    EXPECT_EQ(value(0).kind, ExprKind::Name);
    EXPECT_EQ(value(0).text, "Name");
    EXPECT_EQ(value(1).kind, ExprKind::Tweak);
    EXPECT_EQ(value(1).text, "Items.Pistol");
    EXPECT_EQ(value(2).kind, ExprKind::Resource);
    EXPECT_EQ(value(2).text, "base\\a.ent");
    EXPECT_EQ(value(3).kind, ExprKind::Interpolated);
    // There is one more piece than there are expressions: "x=" before x, ", y=" between x and
    // Foo(1), and "!" after the call. Piece i comes before operand i, and the last piece closes
    // the string.
    EXPECT_EQ(value(3).pieces, (std::vector<std::string>{"x=", ", y=", "!"}));
    ASSERT_EQ(value(3).operands.size(), 2u);
    EXPECT_EQ(value(3).operands[0]->kind, ExprKind::Identifier);
    EXPECT_EQ(value(3).operands[0]->position.column, 15u);  // positions inside the string stay true
    EXPECT_EQ(value(3).operands[1]->kind, ExprKind::Call);
    // U+0416 becomes the two bytes D0 96, followed by the decoded tab.
    EXPECT_EQ(value(4).text, "\xD0\x96\t");
    EXPECT_EQ(value(5).integer, 16);
    EXPECT_DOUBLE_EQ(value(6).number, 2.5);
    EXPECT_EQ(value(7).kind, ExprKind::Name);
    EXPECT_EQ(value(7).text, "");
}

TEST(ParserTest, BuildsTheTreeWithPrecedenceAndGenerics) {
    // The first statement must group as ((a + (b * c)) == d) || (e && (!f)). The checks below walk
    // down from the loosest operator, so a wrong level shows at the node where it first differs.
    auto result = ParseSource("tree.reds",
                              "func F() { x = a + b * c == d || e && !f; y = Cast<C>(z).G(1, 2); w = a < b; v = p ? 1 : 2; }\n");
    ASSERT_TRUE(result.diagnostics.empty()) << Errors(result);
    const auto& body = result.module.functions.at(0).body;
    ASSERT_EQ(body.size(), 4u);
    const Reds::Expr& orExpr = *body[0]->value;
    ASSERT_EQ(orExpr.kind, ExprKind::Binary);
    EXPECT_EQ(orExpr.text, "||");
    EXPECT_EQ(orExpr.operands[0]->text, "==");
    EXPECT_EQ(orExpr.operands[0]->operands[0]->text, "+");
    EXPECT_EQ(orExpr.operands[0]->operands[0]->operands[1]->text, "*");
    EXPECT_EQ(orExpr.operands[1]->text, "&&");
    EXPECT_EQ(orExpr.operands[1]->operands[1]->kind, ExprKind::Unary);

    const Reds::Expr& call = *body[1]->value;  // Cast<C>(z).G(1, 2)
    ASSERT_EQ(call.kind, ExprKind::Call);
    // The callee is operand 0 and the arguments follow it, so G(1, 2) has three operands.
    ASSERT_EQ(call.operands.size(), 3u);
    const Reds::Expr& member = *call.operands[0];
    EXPECT_EQ(member.kind, ExprKind::Member);
    EXPECT_EQ(member.text, "G");
    const Reds::Expr& cast = *member.operands[0];
    // The type arguments belong to the inner call Cast<C>(z), which is the object that G is taken
    // from.
    ASSERT_EQ(cast.types.size(), 1u);
    EXPECT_EQ(cast.types[0].name, "C");

    EXPECT_EQ(body[2]->value->text, "<");  // a comparison, not a type list
    EXPECT_EQ(body[3]->value->kind, ExprKind::Conditional);
    EXPECT_EQ(body[0]->kind, StmtKind::Assign);
}

}  // namespace

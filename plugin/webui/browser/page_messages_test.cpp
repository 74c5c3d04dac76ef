/*
 * Checks the message rules, the JSON quoting and the log escaping with tables of inputs and
 * expected results. The rule tests compare kind, flag and refusal text, so they also pin which
 * rule answers first when several would refuse. Quoting is tested twice: against written-out
 * literals, and by a round trip in which node runs a generated script and compares what it read
 * with a file of raw bytes. Outside text is tested for its escapes and for cuts inside multi-byte
 * characters.
 */
#include "plugin/webui/browser/page_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugin/webui/browser/outside_text.h"

namespace {

// One message with the whole verdict it should get; reason is "" for accepted messages and must
// match a refusal word for word.
struct RuleCase {
    std::string name;
    std::string payload;
    uint8_t kind;
    bool flag;
    std::string reason;
};

// The default letter is allowed in commands of both kinds, so a name built from it can fail on
// length alone.
std::string Bytes(size_t count, char c = 'a') { return std::string(count, c); }

TEST(PageMessageRulesTest, ClassifiesEveryKindOfMessage) {
    const std::string noGroup = "the command has no group";
    const std::string badGroup = "the command group is not in the list";
    const std::string badCommand = "the command name has forbidden characters";
    const std::string badServer = "the server command name has forbidden characters";
    const std::string badScript = "the script message is not lua:<resource>:<event>";
    const std::string badFlag = "the flag is not true or false";
    const std::string badBiz = "the business command is not /biz";
    const std::string badLog = "the log line is too long or is not text";
    const std::string tooLong = "the argument is too long";
    const std::string notText = "the argument is not text";
    const std::string badName = "the command name is empty or too long";
    // Several limits are tested on both sides, such as 4096 and 4097 bytes of log. "inv:" with 44
    // letters makes a 48-byte name, which passes the name limit and is stopped by the 32-character
    // command limit; with 45 letters the name limit answers. The longest script name has 4 + 32 +
    // 1 + 48 = 85 bytes and passes, since script messages do not go through the command name
    // limit.
    const RuleCase cases[] = {
        {"__focus", "true", WebUI::kPageFocus, true, ""},
        {"__focus", "false", WebUI::kPageFocus, false, ""},
        {"__visible", "true", WebUI::kPageVisibility, true, ""},
        {"__visible", "false", WebUI::kPageVisibility, false, ""},
        {"__focus", "TRUE", WebUI::kPageRefused, false, badFlag},
        {"__focus", "1", WebUI::kPageRefused, false, badFlag},
        {"__visible", "", WebUI::kPageRefused, false, badFlag},
        {"__log", Bytes(4096), WebUI::kPageLog, false, ""},
        {"__log", "two\nlines\tand\r", WebUI::kPageLog, false, ""},
        {"__log", Bytes(4097), WebUI::kPageRefused, false, badLog},
        {"__log", "bell\x07", WebUI::kPageRefused, false, badLog},
        {"__log", "del\x7f", WebUI::kPageRefused, false, badLog},
        {"lua:" + Bytes(32) + ":" + Bytes(48, 'E'), "{}", WebUI::kPageScriptEvent, false, ""},
        {"lua:demo-1:clicked.v2", "", WebUI::kPageScriptEvent, false, ""},
        {"lua:Demo:clicked", "", WebUI::kPageRefused, false, badScript},
        {"lua:_demo:clicked", "", WebUI::kPageRefused, false, badScript},
        {"lua:demo:-clicked", "", WebUI::kPageRefused, false, badScript},
        {"lua:demo:click:ed", "", WebUI::kPageRefused, false, badScript},
        {"lua:demo", "", WebUI::kPageRefused, false, badScript},
        {"lua:demo:", "", WebUI::kPageRefused, false, badScript},
        {"lua:" + Bytes(33) + ":e", "", WebUI::kPageRefused, false, badScript},
        {"lua:demo:e", Bytes(32769), WebUI::kPageRefused, false, tooLong},
        {"lua:demo:e", "\xff", WebUI::kPageRefused, false, notText},
        {"inv:move", Bytes(32768), WebUI::kPageCommand, false, ""},
        {"inv:move", Bytes(32769), WebUI::kPageRefused, false, tooLong},
        {"inv:move", "\xc3", WebUI::kPageRefused, false, notText},
        {"INV:move", "", WebUI::kPageRefused, false, badGroup},
        {"shop2:buy", "", WebUI::kPageRefused, false, badGroup},
        {"inv:", "", WebUI::kPageRefused, false, badCommand},
        {"inv:2move", "", WebUI::kPageRefused, false, badCommand},
        {"inv:mo-ve", "", WebUI::kPageRefused, false, badCommand},
        {"inv:mo:ve", "", WebUI::kPageRefused, false, badCommand},
        {"inv:" + Bytes(33), "", WebUI::kPageRefused, false, badCommand},
        {"inv:move_2", "", WebUI::kPageCommand, false, ""},
        {"demo:message", "{}", WebUI::kPageCommand, false, ""},
        {"hud:ready", "full", WebUI::kPageCommand, false, ""},
        {"noGroup", "", WebUI::kPageRefused, false, noGroup},
        {"", "", WebUI::kPageRefused, false, badName},
        {"inv:" + Bytes(44), "", WebUI::kPageRefused, false, badCommand},
        {"inv:" + Bytes(45), "", WebUI::kPageRefused, false, badName},
        {"srv:pong", "", WebUI::kPageCommand, false, ""},
        {"srv:9.a-b:c_d", "", WebUI::kPageCommand, false, ""},
        {"srv:_x", "", WebUI::kPageCommand, false, ""},
        {"srv:" + Bytes(40), "", WebUI::kPageCommand, false, ""},
        {"srv:", "", WebUI::kPageRefused, false, badServer},
        {"srv:-x", "", WebUI::kPageRefused, false, badServer},
        {"srv:.x", "", WebUI::kPageRefused, false, badServer},
        {"srv::x", "", WebUI::kPageRefused, false, badServer},
        {"srv:a b", "", WebUI::kPageRefused, false, badServer},
        {"srv:" + Bytes(41), "", WebUI::kPageRefused, false, badServer},
        {"biz:cmd", "/biz", WebUI::kPageCommand, false, ""},
        {"biz:cmd", "/biz open shop", WebUI::kPageCommand, false, ""},
        {"biz:cmd", "/bizopen", WebUI::kPageRefused, false, badBiz},
        {"biz:cmd", " /biz", WebUI::kPageRefused, false, badBiz},
        {"biz:cmd", "", WebUI::kPageRefused, false, badBiz},
        {"biz:open", "", WebUI::kPageCommand, false, ""},
    };
    for (const RuleCase& c : cases) {
        WebUI::PageMessageVerdict verdict = PageMessageRules(c.name, c.payload);
        // Cut short because some cases carry more than 32000 bytes, which would flood a failure
        // message.
        std::string label = c.name.substr(0, 60) + " / " + c.payload.substr(0, 20);
        EXPECT_EQ(verdict.kind, c.kind) << label;
        EXPECT_EQ(verdict.flag, c.flag) << label;
        EXPECT_EQ(std::string(verdict.reason), c.reason) << label;
    }
}

TEST(PageMessageRulesTest, EveryGroupOfTheListIsACommandGroup) {
    // Written out again because the rule's own array is local to its source file. A group dropped
    // there fails here, while a newly added one goes unnoticed until it is listed here too.
    for (const char* group : {"inv", "dealer", "garage", "car", "map", "fuel", "shop", "housing", "pmenu", "mdt",
                              "death", "fward", "voice", "biz", "glasses", "emotes", "chars", "hud", "adm", "demo"}) {
        EXPECT_EQ(PageMessageRules(std::string(group) + ":open", "").kind, WebUI::kPageCommand) << group;
    }
}

TEST(JsonQuoteTest, EscapesWhatJsonNeedsAndKeepsEveryOtherByte) {
    // A length is given where a text holds a NUL, which would end a plain literal early. The
    // literal with U+2028 is split before "b", which would otherwise be read as another hex digit
    // of the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"inv:close", "\"inv:close\""},
        {"{}", "\"{}\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"\t\n\r", "\"\\t\\n\\r\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string(1, '\0'), "\"\\u0000\""},
        {"\x7f", "\"\x7f\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "\"a\\u2028b\\u2029\""},
        {"\xe2\x80", "\"\xe2\x80\""},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(JsonQuote(input), expected) << input;
}

// The text node reads back from the quoted literal is the text that was quoted, byte for byte.
TEST(JsonQuoteTest, NodeReadsEveryQuotedTextBackUnchanged) {
    // Comes before the temporary folder is made, because the skip leaves the test at once and
    // would leave the folder behind.
    if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    // None of these texts contains 0x1E, the end mark used below; with it inside a text, two
    // different lists could join to the same bytes.
    const std::string texts[] = {
        "plain", "say \"hi\"", "back\\slash", "\t\n\r", std::string("\x01\x02\x1f", 3), std::string(1, '\0'),
        "\x7f", "caf\xc3\xa9", "\xe2\x80\xa8 and \xe2\x80\xa9", "\xf0\x9f\x98\x80", "</script>", "${x}`",
    };
    char folder[] = "/tmp/vantorel-jsonquote-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::filesystem::path script = std::filesystem::path(folder) / "check.js";
    std::filesystem::path expected = std::filesystem::path(folder) / "expected.bin";
    std::string all;
    std::string calls;
    for (const std::string& text : texts) {
        all += text;
        all += '\x1e';
        calls += "emit(" + JsonQuote("demo") + "," + JsonQuote(text) + ");\n";
    }
    // The unnamed streams close at the end of their statements, so both files are complete when
    // node starts.
    std::ofstream(expected, std::ios::binary) << all;
    // argv[2] is the first argument after the script, here the path of the expected bytes. The
    // doubled backslash leaves \x1e for JavaScript to interpret.
    std::ofstream(script) << "const parts = [];\nconst emit = (n, p) => { parts.push(p); };\n" << calls
                          << "const got = Buffer.from(parts.map(p => p + '\\x1e').join(''), 'utf8');\n"
                          << "const want = require('fs').readFileSync(process.argv[2]);\n"
                          << "process.exit(got.equals(want) ? 0 : 1);\n";
    // 0 only when node ran and the script exited with 0; a quoted text that breaks the script's
    // syntax gives another value.
    int status = std::system(("node " + script.string() + " " + expected.string()).c_str());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(status, 0);
}

TEST(OutsideTextTest, EscapesControlsAndCutsOnCharacterBoundaries) {
    // With a limit of 4, two three-byte characters would be cut before a continuation byte, so the
    // cut moves back to 3 and one character stays. In the same way the accented letter after "caf"
    // is dropped at 4 and kept at 5.
    const std::tuple<std::string, size_t, std::string> cases[] = {
        {"plain text", std::string::npos, "plain text"},
        {"forged\n[webui] line\r", std::string::npos, "forged\\n[webui] line\\r"},
        {"tab\there", std::string::npos, "tab\\there"},
        {std::string("nul\0bell\x07", 9), std::string::npos, "nul\\x00bell\\x07"},
        {"del\x7f", std::string::npos, "del\\x7f"},
        {"caf\xc3\xa9", 4, "caf"},
        {"caf\xc3\xa9", 5, "caf\xc3\xa9"},
        {"\xe2\x82\xac\xe2\x82\xac", 4, "\xe2\x82\xac"},
        {"abc", 0, ""},
    };
    for (const auto& [text, limit, expected] : cases) EXPECT_EQ(WebUI::OutsideText(text, limit), expected) << text;
}

}  // namespace

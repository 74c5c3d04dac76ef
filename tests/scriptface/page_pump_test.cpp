// The page pump of the bundle's scripts: its tick, its 32-command limit and its dispatch table.
#include "platform/engine/script_systems.h"
#include "tests/scriptface/bundle_fixture.h"

namespace ScriptFace {
namespace {

using ScriptVM::Answer;

class PagePump : public BundleScripts {
protected:
    // The pump's system, as the container holds it.
    Engine::Handle<Engine::IScriptable> Pump() {
        return Engine::FindScriptableSystem(Engine::CName("Vantorel.WebUI.VantorelWebUISystem"));
    }
    void Dispatch(std::string command) {
        Engine::ScriptArgument arguments[] = {Engine::Arg(command)};
        ASSERT_TRUE(Engine::CallMethod(&Engine::ExecuteFunction, Pump().Get(), Engine::CName("Dispatch"), nullptr, arguments));
    }
    // Everything the command made leave: lines to the server, focus, page events, log lines and
    // what reached an owner.
    std::vector<std::string> Effects() {
        std::vector<std::string> effects;
        for (const auto& call : Recording().Calls()) {
            if (call.member == "NetworkGameSystem.SendCharacterPacket") effects.push_back("server " + call.arguments[0].get<std::string>());
            if (call.member == "VantorelUI_SetFocus") effects.push_back("focus " + call.arguments[0].dump());
            if (call.member == "VantorelUI_Emit") effects.push_back("emit " + call.arguments[0].get<std::string>() + " " + call.arguments[1].get<std::string>());
            if (call.member == "NetworkGameSystem.Log") effects.push_back("log " + call.arguments[0].get<std::string>());
            if (call.member == "Note") effects.push_back(call.arguments[0].get<std::string>());
        }
        return effects;
    }
};

TEST_F(PagePump, EachCommandGoesWhereTheTableSays) {
    Load();
    ASSERT_TRUE(Pump());
    const struct {
        std::string command;
        std::vector<std::string> effects;
    } cases[] = {
        {"srv:x|p", {"server UI|x|p"}},
        {"srv:map.route|a|b~c", {"server UI|map.route|a|b~c"}},  // the server's commands go unchanged
        {"inv:open", {"inventory web inv:open null"}},            // no bar: the payload "null"
        {"inv:move|1|2", {"inventory web inv:move 1|2"}},
        {"biz:cmd|/bizx", {}},
        {"biz:cmd|/giveall", {}},
        {"biz:cmd|/biz", {"server CMD|/biz"}},
        {"biz:cmd|/biz a|b~c", {"server CMD|/biz abc"}},
        {"biz:close|", {"focus false"}},
        {"demo:message|{\"text\":\"hi\"}", {"log [webui] demo: {\"text\":\"hi\"}", "emit demo:echo {\"text\":\"hi\"}"}},
        {"demo:other|x", {}},
        {"xyz:open|1", {}},
        {"garage:pick|2", {}},  // an owner that only stands in: reached, nothing more
    };
    for (const auto& c : cases) {
        Recording().Clear();
        Dispatch(c.command);
        EXPECT_EQ(Effects(), c.effects) << c.command;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(PagePump, ATickTakesAtMost32CommandsAndTheRestWaitsForTheNext) {
    std::vector<nlohmann::json> queue;
    for (int i = 0; i < 40; ++i) queue.push_back("srv:n|" + std::to_string(i));
    Load();
    Program("VantorelUI_Poll", Answer::Sequence(queue));
    RunFrames(2, 0.05);  // the first tick at 0.1 s
    EXPECT_EQ(CallsOf("VantorelUI_Poll").size(), 32u);
    EXPECT_EQ(CallsOf("NetworkGameSystem.SendCharacterPacket").size(), 32u);
    RunFrames(2, 0.05);
    EXPECT_EQ(CallsOf("VantorelUI_Poll").size(), 32u + 9u) << "eight more and the empty answer";
    auto sent = FirstArguments("NetworkGameSystem.SendCharacterPacket");
    ASSERT_EQ(sent.size(), 40u);
    EXPECT_EQ(sent.front(), "UI|n|0");
    EXPECT_EQ(sent.back(), "UI|n|39");
    RunFrames(20, 0.05);
    EXPECT_EQ(CallsOf("VantorelUI_Poll").size(), 41u + 10u) << "one empty poll per tick, ten a second";
}

TEST_F(PagePump, OutsideASessionThePumpNeverTicks) {
    Load(false);
    RunFrames(40, 0.05);
    EXPECT_TRUE(CallsOf("VantorelUI_Poll").empty());
}

// Page texts reach the page inside its JSON: whatever a server or player wrote, the page's parse
// gives the text back (carriage returns and tabs as spaces).
TEST_F(PagePump, EveryPageTextIsQuotedSoThatThePageParsesItBack) {
    Load();
    const struct {
        std::string text;
        std::string parsed;
    } cases[] = {
        {"plain", "plain"},
        {"Анна \"Ковальски\"", "Анна \"Ковальски\""},
        {"a\\b", "a\\b"},
        {"line\nnext", "line\nnext"},
        {"cr\rtab\t", "cr tab "},
        {std::string("bell\x07 esc\x1b unit\x1f"), std::string("bell\x07 esc\x1b unit\x1f")},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string quoted = CallStatic<std::string>("Vantorel.WebUI.VantorelJson", "Quote", c.text);
        nlohmann::json parsed = nlohmann::json::parse(quoted, nullptr, false);
        ASSERT_TRUE(parsed.is_string()) << quoted;
        EXPECT_EQ(parsed.get<std::string>(), c.parsed) << quoted;
    }
    EXPECT_EQ(CallStatic<std::string>("Vantorel.WebUI.VantorelJson", "Quote", std::string("\x01\x0b")), "\"\\u0001\\u000b\"");
}

}  // namespace
}  // namespace ScriptFace

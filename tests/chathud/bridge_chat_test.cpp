// The page chat through the bridge, the local "/hud" switches, notifications, and the texts the
// page gets.
#include "tests/chathud/bridge_fixture.h"

namespace ChatHud {
namespace {

class BridgeChat : public HudBridge {
protected:
    // Linked with the HUD on, and the page chat opened for a player who is no staff.
    void OpenPageChat() {
        Link();
        Step();
        ASSERT_TRUE(Query("ChatOnWeb"));
        Answer("VantorelUI_IsFocused", true);
        Call(web_, "OpenChat", false);
        ASSERT_TRUE(Query("IsChatOpen"));
        ASSERT_EQ(Sent("hud:chatOpen"), std::vector<std::string>{R"({"staff":false})"});
    }
    std::vector<std::string> HudLogs() { return Bundle().TaggedLogs("[hud] "); }
};

TEST_F(BridgeChat, OpensOnlyWhileThePageDrawsTheChat) {
    Call(web_, "OpenChat", true);
    EXPECT_FALSE(Query("IsChatOpen")) << "not linked";
    OpenPageChat();
    EXPECT_EQ(Bundle().FirstArguments("VantorelUI_SetFocus").back(), true);
    EXPECT_EQ(HudLogs().back(), "chat open, page focused true");
    Call(web_, "OpenChat", true);
    EXPECT_EQ(Sent("hud:chatOpen").size(), 1u) << "open already";
}

TEST_F(BridgeChat, ClosesWhenTheHudGoesOff) {
    OpenPageChat();
    SetBoard("UI_SystemDef", "IsInMenu", 1);
    Step();
    EXPECT_FALSE(Query("IsChatOpen"));
    EXPECT_EQ(Sent("hud:chatClose"), std::vector<std::string>{"null"});
    EXPECT_EQ(HudLogs().back(), "chat closed: hud off (menu, death or character screen)");
    EXPECT_EQ(Bundle().FirstArguments("VantorelUI_SetFocus").back(), false);
}

TEST_F(BridgeChat, ClosesAfterMoreThanSixTenthsOfASecondWithoutTheFocus) {
    OpenPageChat();
    Answer("VantorelUI_IsFocused", false);
    Step(5);
    Answer("VantorelUI_IsFocused", true);
    Step();
    Answer("VantorelUI_IsFocused", false);
    Step(6);
    EXPECT_TRUE(Query("IsChatOpen")) << "the count starts again when the page holds the focus; 0.6 s is not more";
    Step();
    EXPECT_FALSE(Query("IsChatOpen"));
    EXPECT_EQ(HudLogs().back(), "chat closed: page focus lost");
    EXPECT_EQ(Sent("hud:chatClose").size(), 1u);
}

TEST_F(BridgeChat, ADroppedPageClosesTheChatWithoutTellingIt) {
    OpenPageChat();
    Answer("VantorelUI_IsReady", false);
    Step();
    EXPECT_FALSE(Query("IsChatOpen"));
    EXPECT_TRUE(Sent("hud:chatClose").empty());
    EXPECT_EQ(HudLogs().back(), "chat closed: page lost");
}

TEST_F(BridgeChat, ALineSentFromThePage) {
    struct Case {
        const char* data;
        std::vector<std::string> server;
    };
    for (const Case& c : {Case{"3|да", {"CMD|/r 3 /say да"}}, Case{"0|привет", {"CMD|/say привет"}}, Case{"x|привет", {"CMD|/say привет"}},
                          Case{"|a|b", {"CMD|/say a/b"}}, Case{"no bar", {}}}) {
        Bundle().Forget();
        Defaults();
        Answer("VantorelUI_IsReady", true);
        web_ = Method<Object>(rp_, "TestFreshWeb");
        OpenPageChat();
        FromPage("hud:chatSend", c.data);
        EXPECT_FALSE(Query("IsChatOpen")) << c.data;
        EXPECT_EQ(Bundle().SentTexts(), c.server) << c.data;
        EXPECT_EQ(Sent("hud:chatSent").size(), c.server.size()) << c.data;
        EXPECT_EQ(HudLogs().back(), "chat closed: sent");
    }
}

TEST_F(BridgeChat, ThePageClosingItsChat) {
    OpenPageChat();
    FromPage("hud:chatClose", "escape");
    EXPECT_FALSE(Query("IsChatOpen"));
    EXPECT_TRUE(Sent("hud:chatClose").empty());
    EXPECT_EQ(HudLogs().back(), "chat closed: escape");
}

TEST_F(BridgeChat, TheHudSwitches) {
    EXPECT_TRUE(Method<bool>(web_, "Command", Engine::String("/hud lite")));
    EXPECT_EQ(Messages().back(), "Худ на странице недоступен, работает обычный");
    EXPECT_TRUE(Sent("hud:mode").empty());
    Link();
    EXPECT_TRUE(Method<bool>(web_, "Command", Engine::String("/hud lite")));
    EXPECT_EQ(Sent("hud:mode"), std::vector<std::string>{"\"lite\""});
    EXPECT_EQ(Messages().back(), "Худ: чат, голос и уведомления");
    Step();
    EXPECT_EQ(LastState()["full"], false);
    EXPECT_TRUE(Method<bool>(web_, "Command", Engine::String("/hud full")));
    EXPECT_EQ(Sent("hud:mode").back(), "\"full\"");
    EXPECT_EQ(Messages().back(), "Худ: полный вид");
    EXPECT_FALSE(Method<bool>(web_, "Command", Engine::String("/hud")));
    EXPECT_FALSE(Method<bool>(web_, "Command", Engine::String("/me waves")));
}

TEST_F(BridgeChat, FlatteningWithoutAMinimap) {
    EXPECT_TRUE(Method<bool>(web_, "Command", Engine::String("/hud map flat")));
    EXPECT_EQ(Messages().back(), "Мини-карта не найдена");
    Link();
    Step();
    EXPECT_EQ(LastState()["flat"], false);
}

TEST_F(BridgeChat, ToastsGoToThePageOnlyWhileItDrawsTheChat) {
    EXPECT_FALSE(Method<bool>(web_, "Toast", Engine::String("Оплачено"), 6.0f));
    Link();
    EXPECT_FALSE(Method<bool>(web_, "Toast", Engine::String("Оплачено"), 6.0f)) << "linked, the HUD not computed yet";
    Step();
    EXPECT_TRUE(Method<bool>(web_, "Toast", Engine::String("Оплачено"), 6.0f));
    ASSERT_EQ(Sent("hud:toast").size(), 1u);
    nlohmann::json toast = nlohmann::json::parse(Sent("hud:toast")[0]);
    EXPECT_EQ(toast["text"], "Оплачено");
    EXPECT_EQ(Sent("hud:toast")[0].substr(Sent("hud:toast")[0].find("\"time\"")), "\"time\":6.0}") << "seconds with one decimal";
}

TEST_F(BridgeChat, HostileNamesStayInsideTheirStrings) {
    const std::string hostile = "A\"n\\n\x01\x1f\t\r\nB</script>";
    Call(Characters(), "TestPlay", Engine::String(hostile), Engine::String("\""), int32_t{1});
    Link();
    Step();
    ASSERT_TRUE(Packet(Record(7, "say", hostile, "x\x02y\"")));
    Local(hostile, "server");
    std::vector<std::string> texts = Sent("hud:state");
    for (const std::string& line : Sent("hud:chat")) texts.push_back(line);
    ASSERT_EQ(texts.size(), 3u);
    for (const std::string& text : texts) {
        nlohmann::json parsed;
        ASSERT_NO_THROW(parsed = nlohmann::json::parse(text)) << text;
        EXPECT_TRUE(parsed.is_object());
    }
    EXPECT_EQ(LastState()["name"], "A\"n\\n\x01\x1f   B</script> \"");
    nlohmann::json line = nlohmann::json::parse(Sent("hud:chat")[0]);
    EXPECT_EQ(line["name"], "A\"n\\n\x01\x1f   B</script>");
    EXPECT_EQ(line["body"], "x\x02y\"");
    const std::string raw = Sent("hud:chat")[0];
    EXPECT_NE(raw.find("\\u0001"), std::string::npos) << "control characters as \\u00XX: " << raw;
}

}  // namespace
}  // namespace ChatHud

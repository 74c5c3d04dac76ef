// The command line of the RP core: what the player types becomes one slash command to the
// server, unless a server script, the HUD page or the admin's floor teleport takes it here.
#include <string>
#include <vector>

#include "tests/sessionframe/rp_core_fixture.h"

namespace SessionFrame {
namespace {

using Lines = std::vector<std::string>;

// Each test hands a line to SendChat as typed text, or to SendCommand as a menu would, and
// compares it with what Take() returns: the receivers' notes first, then the packets given to the
// network system. Take() clears the recording, so every row of a table starts from nothing.
class RpCommandLine : public RpCore {
protected:
    void SetUp() override {
        RpCore::SetUp();
        LoadRp();
    }
};

TEST_F(RpCommandLine, TypedTextBecomesOneSlashCommand) {
    // The rows fix the clean-up before sending. A pipe becomes a slash and a tilde vanishes, so
    // "a|b~c" leaves as "a/bc", and "\r\n" yields one space, not two. The house commands gain the
    // player's yaw, 123.46 rounded to 123.5, but only with an argument and only on the whole word,
    // so "/sethousex 1" gets none. Text with nothing left after the clean-up sends nothing.
    const struct {
        const char* typed;
        int32_t replyId;
        Lines sent;
    } cases[] = {
        {"привет", 0, {"sent CMD|/say привет"}},
        {"a|b~c", 0, {"sent CMD|/say a/bc"}},
        {"да", 42, {"sent CMD|/r 42 /say да"}},
        {"/me машет", 7, {"sent CMD|/r 7 /me машет"}},
        {"/sethouse 5", 0, {"sent CMD|/sethouse 5 @yaw=123.5"}},
        {"/addhouse 2 100000", 0, {"sent CMD|/addhouse 2 100000 @yaw=123.5"}},
        {"/addfloor 3", 0, {"sent CMD|/addfloor 3 @yaw=123.5"}},
        {"/sethouse", 0, {"sent CMD|/sethouse"}},
        {"/sethousex 1", 0, {"sent CMD|/sethousex 1"}},
        {"раз\nдва\r\nтри", 0, {"sent CMD|/say раз два три"}},
        {"~~~", 0, {}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        Type(c.typed, c.replyId);
        EXPECT_EQ(Take(), c.sent) << c.typed;
    }
}

TEST_F(RpCommandLine, MenusSendTheirCommandsWithoutTheSeparators) {
    // Unlike typed text, a menu's line loses the pipe altogether: "/biz|x~y" becomes "/bizxy".
    const struct {
        const char* line;
        Lines sent;
    } cases[] = {
        {"/garage_take 4 17 cash", {"sent CMD|/garage_take 4 17 cash"}},
        {"/biz|x~y", {"sent CMD|/bizxy"}},
        {"hello", {"sent CMD|/say hello"}},
        {"|~", {}},
    };
    for (const auto& c : cases) {
        CallMethodVoid(rp_, "SendCommand", Engine::String(c.line));
        EXPECT_EQ(Take(), c.sent) << c.line;
    }
}

TEST_F(RpCommandLine, ATakerHereKeepsTheLineFromTheServer) {
    Answer("TestPageCommand", true);
    Type("/hud lite");
    EXPECT_EQ(Take(), Lines{}) << "the HUD page's switch";
    Answer("TestPageCommand", false);

    Answer("VantorelLua_Command", true);
    Type("/x 1");
    // The offered texts are read before Take(), which would clear them.
    EXPECT_EQ(Texts("VantorelLua_Command"), Lines{"/x 1"});
    EXPECT_EQ(Take(), Lines{}) << "a server script's command";
    Type("просто текст");
    EXPECT_EQ(Texts("VantorelLua_Command"), Lines{}) << "only slash commands are offered";
    EXPECT_EQ(Take(), Lines{"sent CMD|/say просто текст"});
}

TEST_F(RpCommandLine, TheFloorTeleportIsLocalForAnAdminOnly) {
    Type("/tpfloor 2");
    EXPECT_EQ(Take(), Lines{"sent CMD|/tpfloor 2"});
    Answer("TestIsAdmin", true);
    Type("/tpfloor 2");
    EXPECT_EQ(Take(), (Lines{"tpfloor /tpfloor 2", "chat line server Телепорт на x=1.0 y=2.0 z=3.0"}));
}

TEST_F(RpCommandLine, ALineThatCannotLeaveSaysSoAsAServerMessage) {
    Answer("NetworkGameSystem.SendCharacterPacket", false);
    Type("привет");
    // The refused packet still counts as sent because the call was recorded. Take() lists notes
    // before packets, so the order here is not the order in time.
    EXPECT_EQ(Take(), (Lines{"chat line server Нет связи с сервером", "sent CMD|/say привет"}));
    SetNetworkPresent(false);
    Type("привет");
    EXPECT_EQ(Take(), Lines{"chat line server Нет связи с сервером"});
}

}  // namespace
}  // namespace SessionFrame

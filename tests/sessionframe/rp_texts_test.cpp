// The server's RP texts as the RP core hands them on: each kind to its receiver, money, the
// admin teleport, and texts too short, empty or too long to be meant.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/sessionframe/rp_core_fixture.h"

namespace SessionFrame {
namespace {

using Lines = std::vector<std::string>;

// The script class by its full name, for the static functions Route and ParseMoney, which are
// called without the system object that OnPacket needs.
constexpr const char* kRp = "Vantorel.Rp.VantorelRpSystem";

// The player loaded here faces 123.46 degrees, which is the yaw every expected teleport in this
// suite carries.
class RpTexts : public RpCore {
protected:
    void SetUp() override {
        RpCore::SetUp();
        LoadRp();
    }

    // Calls a getter of the RP system by its script name; the result is 64 bits wide, as the
    // clamped balances need.
    int64_t Money(const char* getter) { return CallMethod<int64_t>(rp_, getter); }
};

TEST_F(RpTexts, EachKindReachesItsReceiverInTheTablesOrder) {
    const std::string chat = "CHAT|7|say|55|1|2|3||Вика||||привет";
    const struct {
        // OnPacket's result is checked apart from what was reached. Voice and admin texts return
        // their receiver's answer, so a declined one is noted and still comes back false. ANNOUNCE
        // writes its chat line either way and then returns the admin system's answer. The last
        // three rows show that the kind must match whole and in its case: "MONEYS" is not "MONEY".
        std::string text;
        bool receiverTakes;  // the voice or admin system's answer
        bool taken;
        Lines reached;
    } cases[] = {
        {chat, false, true, {"chat " + chat}},
        {"ANNOUNCE|Рестарт", false, false, {"chat line announce ОБЪЯВЛЕНИЕ: Рестарт", "admin ANNOUNCE|Рестарт"}},
        {"ANNOUNCE|Рестарт", true, true, {"chat line announce ОБЪЯВЛЕНИЕ: Рестарт", "admin ANNOUNCE|Рестарт"}},
        {"EMOTE|wave", false, true, {"emote EMOTE|wave"}},
        {"EMOTES|1;2", false, true, {"emote EMOTES|1;2"}},
        {"VOICE|1", false, false, {"voice VOICE|1"}},
        {"VOICEMARK|1", true, true, {"voice VOICEMARK|1"}},
        {"ROLE|admin", true, true, {"admin ROLE|admin"}},
        {"ADM|PLAYERS~", false, false, {"admin ADM|PLAYERS~"}},
        {"ADMSTATE|1", true, true, {"admin ADMSTATE|1"}},
        {"SPECTATE|9", true, true, {"admin SPECTATE|9"}},
        {"FREEZE|1", true, true, {"admin FREEZE|1"}},
        {"SPAWNCAR|5", true, true, {"admin SPAWNCAR|5"}},
        {"DELCAR", true, true, {"admin DELCAR"}},
        {"LEVEL|7|30|120", false, true, {"level LEVEL|7|30|120"}},
        {"RPMSG|Дом куплен", false, true, {"chat line server Дом куплен"}},
        {"LIFTFLOORS1|Тауэр|1|2|3|90|Крыша", false, true, {"lift floors LIFTFLOORS1|Тауэр|1|2|3|90|Крыша"}},
        {"HOUSES|1;2", false, true, {"housing HOUSES|1;2"}},
        {"HOUSEMENU|4", false, true, {"housing HOUSEMENU|4"}},
        {"HOUSETP|4", false, true, {"housing HOUSETP|4"}},
        {"OUTFITS|a;b", false, true, {"housing OUTFITS|a;b"}},
        {"HOUSEIN|1", false, true, {"housing HOUSEIN|1"}},
        {"DIM|3", false, true, {"housing DIM|3", "chat bubbles cleared"}},
        {"SCANFLOORS|STOP", false, true, {"floor scan STOP"}},
        {"TP|1|2|3", false, true, {"teleport 1.00 2.00 3.00 yaw 123.46"}},
        {"JOBS|1", false, false, {}},
        {"MONEYS|1|2", false, false, {}},
        {"rpmsg|lower case", false, false, {}},
    };
    for (const auto& c : cases) {
        // Both receivers get the same answer per row; for the kinds handled elsewhere it makes no
        // difference, and those rows expect true with the receivers declining.
        Answer("TestVoiceTakes", c.receiverTakes);
        Answer("TestAdminTakes", c.receiverTakes);
        EXPECT_EQ(Packet(c.text), c.taken) << c.text;
        EXPECT_EQ(Take(), c.reached) << c.text;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(RpTexts, RouteHandsTextsOnOnlyWhileThePlugInIsActive) {
    EXPECT_TRUE(CallStatic<bool>(kRp, "Route", Game(), Engine::String("RPMSG|Привет")));
    EXPECT_EQ(Take(), (Lines{"chat line server Привет"}));
    // The system stays loaded and only the switch changes, so the false below comes from Route's
    // own check of it.
    Answer("VantorelMP_IsActive", false);
    EXPECT_FALSE(CallStatic<bool>(kRp, "Route", Game(), Engine::String("RPMSG|Привет")));
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(RpTexts, MoneySkipsWhatIsNoDigitAndReachesTheHealthBarAndTheOptics) {
    // Before the first money text the balance is unknown, which HasMoney keeps apart from a
    // balance of zero.
    EXPECT_FALSE(CallMethod<bool>(rp_, "HasMoney"));
    EXPECT_TRUE(Packet("MONEY|12 500|€$ 300"));
    EXPECT_TRUE(CallMethod<bool>(rp_, "HasMoney"));
    EXPECT_EQ(Money("GetCash"), 12500);
    EXPECT_EQ(Money("GetBank"), 300);
    EXPECT_EQ(Take(), (Lines{"hud money 12500 300", "phone balance 12500 300"}));
}

TEST_F(RpTexts, ParseMoneyReadsTheDigitsAndADebtsMinus) {
    // A minus counts only ahead of the first digit: "-€$ 42" is -42, while "5-3" reads as 53.
    // Without any digit the value is 0, and a number beyond 64 bits stops at the largest one
    // instead of wrapping round.
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"12 500", 12500},
        {"12500", 12500},
        {"€$ 300", 300},
        {"€$ -5 000", -5000},
        {"-€$ 42", -42},
        {"5-3", 53},
        {"", 0},
        {"-", 0},
        {"нет", 0},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"99999999999999999999", std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(CallStatic<int64_t>(kRp, "ParseMoney", Engine::String(c.text)), c.value) << c.text;
}

TEST_F(RpTexts, TheAdminTeleportKeepsThePlayersFacingAndLogsTheTarget) {
    // A coordinate that is no finite number becomes 0, "nan" and "inf" included. "TP|1" has too
    // few parts: it is still taken, but neither moves the player nor writes a log line.
    const struct {
        const char* text;
        Lines reached;
    } cases[] = {
        {"TP|12.5|-40|7", {"teleport 12.50 -40.00 7.00 yaw 123.46"}},
        {"TP|abc|2|3", {"teleport 0.00 2.00 3.00 yaw 123.46"}},
        {"TP|nan|inf|-inf", {"teleport 0.00 0.00 0.00 yaw 123.46"}},
        {"TP|1", {}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Packet(c.text)) << c.text;
        // Skipping three characters drops "TP|", so the log must repeat the rest of the text as
        // the server wrote it. The log is read before Take() clears the recording.
        EXPECT_EQ(Texts("NetworkGameSystem.Log"), c.reached.empty() ? Lines{} : Lines{"[rp] admin teleport to " + std::string(c.text + 3)})
            << c.text;
        EXPECT_EQ(Take(), c.reached) << c.text;
    }
}

// Nothing beyond what the texts' rules say happens, and no script error.
TEST_F(RpTexts, MalformedTextsChangeNothingBeyondTheirRules) {
    // Ten thousand nines fit no number type: as money they end at the 64-bit maximum, as a
    // coordinate they become 0.
    const std::string longDigits(10000, '9');
    const std::string longText(10000, 'x');
    // These run before the table, whose complete MONEY rows hand on balances, so that HasMoney can
    // still be seen to be false.
    for (const char* shortMoney : {"MONEY|", "MONEY|5", "MONEY"}) Packet(shortMoney);
    EXPECT_FALSE(CallMethod<bool>(rp_, "HasMoney"));
    EXPECT_EQ(Take(), Lines{});
    // The number of parts decides, not their content: "MONEY|5" lacks a part and is dropped, while
    // "MONEY||" has both, empty, and reports 0 and 0. Likewise "TP|" does nothing but "TP||"
    // teleports to the origin.
    const struct {
        std::string text;
        Lines reached;
    } cases[] = {
        {"MONEY|", {}},
        {"MONEY|5", {}},
        {"MONEY||", {"hud money 0 0", "phone balance 0 0"}},
        {"MONEY|abc|def", {"hud money 0 0", "phone balance 0 0"}},
        {"MONEY|" + longDigits + "|1", {"hud money 9223372036854775807 1", "phone balance 9223372036854775807 1"}},
        {"TP|", {}},
        {"TP||", {"teleport 0.00 0.00 0.00 yaw 123.46"}},
        {"TP|" + longDigits + "|2|3", {"teleport 0.00 2.00 3.00 yaw 123.46"}},
        {"RPMSG|", {"chat line server "}},
        {"RPMSG|" + longText, {"chat line server " + longText}},
        {"CHAT|", {"chat CHAT|"}},
        {"LEVEL|", {"level LEVEL|"}},
        {"SCANFLOORS|", {"floor scan "}},
        {"DIM|", {"housing DIM|", "chat bubbles cleared"}},
        {"ANNOUNCE|", {"chat line announce ОБЪЯВЛЕНИЕ: ", "admin ANNOUNCE|"}},
        {longText, {}},
    };
    for (const auto& c : cases) {
        Packet(c.text);
        // Only the start of the text goes into a failure message, since some rows are ten thousand
        // characters long.
        EXPECT_EQ(Take(), c.reached) << c.text.substr(0, 40);
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame

// F and G: what F does at the hint's spot, G's question for the player menu, what stands in the
// way of both, and the page menus that F, G and the server's texts open.
#include "tests/factions/jobs_fixture.h"

#include <functional>

#include "platform/engine/ink_popups.h"
#include "platform/engine/item_records.h"

namespace Factions {
namespace {

class JobsKeys : public JobsSuite {
protected:
    // The hint of a spot of that kind next to the player, for the faction of the DUTY text.
    void AtSpot(const std::string& kind, const std::string& duty) {
        // The spot belongs to faction 12, so the DUTY text has to name that faction too, or no
        // hint appears.
        Packet("JOBPTS~S|12|" + kind + "|1|0|0|Место");
        Packet(duty);
        LetTickLook();
        ASSERT_NE(Hint(), "") << kind;
        // Drops what the setup sent and leaves the page not ready; a test that needs the page
        // turns it on after this call.
        Defaults();
    }
};

TEST_F(JobsKeys, FUsesTheSpotOfTheHint) {
    AtSpot("locker", "DUTY|12|police|0|NCPD|Офицер|gov");
    Key(kF);
    EXPECT_EQ(Commands(), Lines{"/duty"});
    // AtSpot forgets the "/duty" of the first press, so the list below holds this press alone.
    AtSpot("armory", "DUTY|12|police|1|NCPD|Офицер|gov");
    Key(kF);
    EXPECT_EQ(Commands(), Lines{"/armory"});
    PageReady(true);
    AtSpot("desk", "DUTY|12|police|1|NCPD|Офицер|gov");
    // Needed again because AtSpot ended with the page not ready, and the terminal opens on the
    // page.
    PageReady(true);
    Key(kF);
    EXPECT_EQ(Emitted("mdt:open"), Lines{R"({"mode":"police","tab":"","faction":"NCPD"})"});
    EXPECT_EQ(Bundle().FirstArguments("VantorelUI_SetFocus"), std::vector<nlohmann::json>{true});
    EXPECT_EQ(Hint(), "") << "opening the terminal hides the hint";
}

// A gang's terminal has the mode "org", and the stash spot picks the tab; the press itself sends
// no command to the server.
TEST_F(JobsKeys, FAtAStashOpensTheOrganisationsTerminalOnItsTab) {
    AtSpot("stash", "DUTY|12|valentinos|0|Valentinos|Боец|gang");
    PageReady(true);
    Key(kF);
    EXPECT_EQ(Emitted("mdt:open"), Lines{R"({"mode":"org","tab":"stash","faction":"Valentinos"})"});
    EXPECT_EQ(Commands(), Lines{});
}

// Each row puts one obstacle up, and F and G must then send nothing but leave a log line.
// Afterwards the obstacle is taken away and F must work, which shows that the obstacle, not the
// setup, had stopped it.
TEST_F(JobsKeys, NothingInTheWayIsNeededForFAndG) {
    struct Case {
        const char* name;
        std::function<void()> block;
    } cases[] = {
        {"a page terminal is open", [this] {
             PageReady(true);
             Call(Jobs(), "OpenMdt");
             PageReady(false);
         }},
        {"a page player menu is open", [this] {
             PageReady(true);
             // G has to ask first, since a NEAR answer that nobody asked for opens no menu.
             Key(kG);
             Packet("NEAR~77|Bob|0|1.5|0|0|0|0|0|");
             PageReady(false);
         }},
        {"neither the page nor the popups are ready", [] { Engine::SetCustomPopupManagerReady(false); }},
        {"no character is playing", [this] { StopPlaying(); }},
    };
    for (const Case& c : cases) {
        AtSpot("locker", "DUTY|12|police|0|NCPD|Офицер|gov");
        PageFocused(true);
        c.block();
        // Forgets what the obstacle itself sent, such as G's "/jobs_near", and so takes the focus
        // away, which the next line gives back for the open menu.
        Defaults();
        PageFocused(true);
        Key(kF);
        Key(kG);
        EXPECT_EQ(Commands(), Lines{}) << c.name;
        EXPECT_FALSE(Logs().empty()) << c.name << ": logged";
        // Undoes the obstacles of every row whichever one ran, so the rows need no cleanup of
        // their own.
        Engine::SetCustomPopupManagerReady(true);
        Call(System("Vantorel.Characters.VantorelCharacterSystem"), "TestPlay", Engine::String("Ann"), Engine::String("Lee"), int32_t{42});
        Call(Jobs(), "OnWeb", Engine::String("mdt:close"), Engine::String(""));
        Call(Jobs(), "OnWeb", Engine::String("pmenu:close"), Engine::String(""));
        LetTickLook();
        Defaults();
        Key(kF);
        EXPECT_EQ(Commands(), Lines{"/duty"}) << c.name << ": F works again";
    }
}

TEST_F(JobsKeys, GAsksWhoIsNearAndTheAnswerOpensThePagesPlayerMenu) {
    Packet("DUTY|12|police|1|NCPD|Офицер|gov");
    PageReady(true);
    Defaults();
    PageReady(true);
    Key(kG);
    EXPECT_EQ(Commands(), Lines{"/jobs_near"});
    // A record reads id, name, x, y, z, cuffed, dragged, dead, wanted, faction. Bob is 1.5 m ahead
    // and Cid 2 m behind, so the menu opens for Bob: his 1, 0, 0, 2 and empty last field become
    // cuffed, not dragged, not dead, wanted 2 and no faction.
    Packet("NEAR~77|Bob \"Q\" Ray|0|1.5|0|1|0|0|2|~78|Cid|0|-2|0|0|0|0|0|5");
    ASSERT_EQ(Emitted("pmenu:open").size(), 1u);
    // Parsed before comparing, so the order of the keys does not matter, but the quotes in the
    // name must be escaped or the parse fails. The kind and the duty come from the player's own
    // DUTY text.
    EXPECT_EQ(nlohmann::json::parse(Emitted("pmenu:open")[0]),
              nlohmann::json::parse(R"({"id":"77","name":"Bob \"Q\" Ray","faction":"","wanted":2,"cuffed":true,"dragged":false,"dead":false,"kind":"police","duty":true})"));
    EXPECT_EQ(Bundle().FirstArguments("VantorelUI_SetFocus"), std::vector<nlohmann::json>{true});
}

TEST_F(JobsKeys, ANearAnswerNotAskedForWithinTwoSecondsOnlyLogs) {
    PageReady(true);
    Key(kG);
    // Just past the two seconds for which a question stays open; the page is ready, so it is not
    // what keeps the menu shut.
    Wait(2.1);
    Packet("NEAR~77|Bob|0|1.5|0|0|0|0|0|");
    EXPECT_EQ(Emitted("pmenu:open"), Lines{});
    EXPECT_EQ(Logs(), Lines{"NEAR answer not asked for"});
}

TEST_F(JobsKeys, GAtNobodyTriesTheCarThenAnOfficersImpoundThenTells) {
    Key(kG);
    // Bob is 2 m behind the camera, so being near is not enough: the player has to look at him.
    Packet("NEAR~77|Bob|0|-2|0|0|0|0|0|");
    EXPECT_EQ(MessageText(), "Посмотрите на игрока рядом (до 3 м) или подойдите к своей машине");
    EXPECT_FLOAT_EQ(Message()->duration, 3.0f);
    // Forgets the first question as well, so the commands below belong to the second press.
    PoliceOnDuty();
    Key(kG);
    // A list without records. On duty as police the same dead end leads to the impound command.
    Packet("NEAR~");
    EXPECT_EQ(Commands(), (Lines{"/jobs_near", "/impound_near"}));
}

TEST_F(JobsKeys, APageMenuWithoutFocusForASecondIsForgotten) {
    Packet("DUTY|12|police|1|NCPD|Офицер|gov");
    PageReady(true);
    PageFocused(true);
    Key(kG);
    Packet("NEAR~77|Bob|0|1.5|0|0|0|0|0|");
    ASSERT_EQ(Emitted("pmenu:open").size(), 1u);
    Wait(2);
    EXPECT_EQ(Emitted("pmenu:close"), Lines{}) << "the page holds the focus";
    PageFocused(false);
    // The second counts from the loss of the focus, not from the opening: after 2 s with the
    // focus, 0.4 s without it closes nothing, and 1.6 s in all does.
    Wait(0.4);
    EXPECT_EQ(Emitted("pmenu:close"), Lines{}) << "not yet a second";
    Wait(1.2);
    EXPECT_EQ(Emitted("pmenu:close"), Lines{"{}"});
    Defaults();
    PageReady(true);
    // An open menu would block G, so the command shows that the scripts gave the menu up as well
    // as closing it on the page.
    Key(kG);
    EXPECT_EQ(Commands(), Lines{"/jobs_near"}) << "G works again";
}

TEST_F(JobsKeys, FriskResultsAndTerminalDataGoToTheOpenPageMenus) {
    Packet("DUTY|12|police|1|NCPD|Офицер|gov");
    PageReady(true);
    PageFocused(true);
    Key(kG);
    Packet("NEAR~77|Bob|0|1.5|0|0|0|0|0|");
    // Gives the test records their display names; without them the lists below would have the
    // record ids to show.
    Engine::DescribeTestItemRecords();
    // Covers the odd entries: a record without a name is shown by its id, the count "x" becomes 0,
    // and the "~" at the end adds no item.
    Packet("FRISK|Bob~Items.Test_Knife|1~Items.Test_Nameless|x~");
    EXPECT_EQ(nlohmann::json::parse(Emitted("pmenu:frisk").at(0)),
              nlohmann::json::parse(R"({"items":[["Items.Test_Knife","Test knife",1],["Items.Test_Nameless","Items.Test_Nameless",0]]})"));
    Call(Jobs(), "OpenMdt");
    // The text reaches the page unchanged as "raw", and "names" holds each record once, though the
    // knife comes three times.
    Packet("STASH|Valentinos|500|1~S|0|Items.Test_Knife|2~P|9|Items.Test_Knife|1~P|10|Items.Test_Junk|3");
    EXPECT_EQ(nlohmann::json::parse(Emitted("mdt:data").at(0)),
              nlohmann::json::parse(R"({"raw":"STASH|Valentinos|500|1~S|0|Items.Test_Knife|2~P|9|Items.Test_Knife|1~P|10|Items.Test_Junk|3","names":{"Items.Test_Knife":"Test knife","Items.Test_Junk":"Test junk"}})"));
    // A text without item records still carries "names", as an empty object.
    Packet("MDT|WANTED~77|Bob \"Q\"|2|угон");
    EXPECT_EQ(nlohmann::json::parse(Emitted("mdt:data").at(1)), nlohmann::json::parse(R"({"raw":"MDT|WANTED~77|Bob \"Q\"|2|угон","names":{}})"));
}

TEST_F(JobsKeys, AnOpenTerminalAsksForTheCallsWhenTheyChange) {
    PoliceOnDuty();
    Packet("CALL|7|police|1|2|3|a");
    Packet("CALLDONE|7");
    EXPECT_EQ(Commands(), Lines{}) << "no terminal is open";
    PageReady(true);
    PageFocused(true);
    Call(Jobs(), "OpenMdt");
    // Call 7 is already done and call 8 was never announced, yet each text asks once: the terminal
    // fetches the list anew instead of relying on what the scripts know.
    for (const char* text : {"CALLDONE|7", "CALLMINE|8", "CALLCLEAR"}) {
        Defaults();
        Packet(text);
        EXPECT_EQ(Commands(), Lines{"/mdt_calls"}) << text;
    }
}

// The command word has to match whole and from the first character: "/cuff 77" passes, while
// "/cuffs 77" and " /cuff 77" do not. What follows the word is sent as it came.
TEST_F(JobsKeys, PageCommandsOutsideTheMenusListAreDropped) {
    struct Case {
        const char* event;
        const char* data;
        Lines sent;
    } cases[] = {
        {"mdt:cmd", "/kick 5", {}},
        {"mdt:cmd", "/fine 5 100 нарушение", {"/fine 5 100 нарушение"}},
        {"pmenu:cmd", "/cuff 77", {"/cuff 77"}},
        {"pmenu:cmd", "/cuffs 77", {}},
        {"pmenu:cmd", " /cuff 77", {}},
        {"mdt:cmd", "/mdt_calls", {"/mdt_calls"}},
    };
    for (const Case& c : cases) {
        Defaults();
        Call(Jobs(), "OnWeb", Engine::String(c.event), Engine::String(c.data));
        EXPECT_EQ(Commands(), c.sent) << c.event << " " << c.data;
    }
}

TEST_F(JobsKeys, AMarkedCallNeedsAWholeIdAndFiniteCoordinates) {
    PoliceOnDuty();
    // The last three fields are the place. The records fail on z, on x, on the id 7.5 and on a
    // missing field, and a pin left by one of them would still show in the checks after it.
    for (const char* record : {"7|police|Bob|Помогите|60||0|1|2|nan", "7|police|Bob|Помогите|60||0|inf|2|3", "7.5|police|Bob|Помогите|60||0|1|2|3",
                               "7|police|Bob|Помогите|60||0|1|2"}) {
        Call(Jobs(), "OnWeb", Engine::String("mdt:mark"), Engine::String(record));
        EXPECT_EQ(Pins(), Lines{}) << record;
    }
    Call(Jobs(), "OnWeb", Engine::String("mdt:mark"), Engine::String("7|police|Bob|Помогите|60|Ann|1|1|2|3"));
    // The place 1, 2, 3 gives a pin at z 4, one metre above it, with the police's variant 8.
    EXPECT_EQ(Pins(), Lines{"8|1.0|2.0|4.0|walls|70,150,255"});
    EXPECT_EQ(MessageText(), "911 #7 Bob: Помогите");
}

TEST_F(JobsKeys, AnInvitationGoesToTheNearestPlayerWithoutAFaction) {
    Packet("DUTY|5|valentinos|0|Valentinos|Босс|gang");
    Defaults();
    Call(Jobs(), "OnWeb", Engine::String("mdt:invite"), Engine::String(""));
    EXPECT_EQ(Commands(), (Lines{"/jobs_near", "/fac_roster"}));
    // Ned is nearest at 1 m but belongs to faction 5. Of the two without a faction Pat at 2 m
    // beats Ola at 3 m, even though Pat's record stops before the faction field.
    Packet("NEAR~70|Ned|0|1|0|0|0|0|0|5~71|Ola|3|0|0|0|0|0|0|~72|Pat|0|2|0|0|0|0|0");
    EXPECT_EQ(Commands(), (Lines{"/jobs_near", "/fac_roster", "/invite 72"}));
    Defaults();
    // Called directly it asks who is near but not for the roster, unlike the page's event above.
    Call(Jobs(), "InviteNearest");
    Packet("NEAR~70|Ned|0|1|0|0|0|0|0|5~71|Ola|101|0|0|0|0|0|0|");
    EXPECT_EQ(Commands(), Lines{"/jobs_near"}) << "nobody without a faction within 100 m";
    EXPECT_EQ(MessageText(), "Рядом нет игроков без фракции (до 4 м)");
    Defaults();
    Call(Jobs(), "InviteNearest");
    // Ola at 50 m is invited where 101 m was too far, so the limit of 100 m is what decided.
    Packet("NEAR~71|Ola|50|0|0|0|0|0|0|");
    EXPECT_EQ(Commands(), (Lines{"/jobs_near", "/invite 71"})) << "the server's list is the asker's neighbourhood";
}

// The mode follows the faction's type and the tab is the word after "OPENFAC|". The medic and the
// gang member are off duty, so this way in does not ask for duty.
TEST_F(JobsKeys, OpenFacOpensTheTerminalByTheFactionsKind) {
    struct Case {
        const char* duty;
        const char* open;
    } cases[] = {
        {"DUTY|12|police|1|NCPD|Офицер|gov", R"({"mode":"police","tab":"calls","faction":"NCPD"})"},
        {"DUTY|12|medic|0|TT|Медик|gov", R"({"mode":"medic","tab":"calls","faction":"TT"})"},
        {"DUTY|12|valentinos|0|Valentinos|Боец|gang", R"({"mode":"org","tab":"calls","faction":"Valentinos"})"},
    };
    for (const Case& c : cases) {
        Packet(c.duty);
        // Closes the terminal of the last row first; Defaults then clears its "mdt:open", so the
        // list below holds one opening.
        Call(Jobs(), "OnWeb", Engine::String("mdt:close"), Engine::String(""));
        Defaults();
        PageReady(true);
        Packet("OPENFAC|calls");
        EXPECT_EQ(Emitted("mdt:open"), Lines{c.open}) << c.duty;
    }
    Packet("DUTY||none|0");
    Call(Jobs(), "OnWeb", Engine::String("mdt:close"), Engine::String(""));
    Defaults();
    PageReady(true);
    Packet("OPENFAC|calls");
    EXPECT_EQ(Emitted("mdt:open"), Lines{}) << "without a faction";
}

}  // namespace
}  // namespace Factions

// The faction texts of the server: duty, calls and downed players on the map, the factions'
// spots and zones, ID cards and treatment.
#include "tests/factions/jobs_fixture.h"

#include "platform/engine/hub_menu.h"

namespace Factions {
namespace {

// Most tests compare the whole pin list, so an extra, missing or reordered pin fails them too. A
// pin reads as variant, x, y, z, two place fields and the colour.
class JobsTexts : public JobsSuite {
protected:
    // The routed position as "x|y|z", or an empty string without a route.
    std::string Routed() { return Probe<Engine::String>("TestJobsRouted").c_str(); }
};

// The short form carries the faction id, the kind and the duty flag, but no name, rank or type.
// The state is taken from it all the same, and the government flag then has to come from the kind.
TEST_F(JobsTexts, AFourFieldDutyChangesTheStateWithoutANote) {
    Packet("DUTY|12|police|1");
    EXPECT_TRUE(Method<bool>(Jobs(), "IsOnDuty"));
    EXPECT_EQ(Method<Engine::String>(Jobs(), "GetFaction"), Engine::String("12"));
    EXPECT_EQ(Method<Engine::String>(Jobs(), "GetKind"), Engine::String("police"));
    EXPECT_TRUE(Method<bool>(Jobs(), "IsGov")) << "police are governmental by kind";
    EXPECT_EQ(MessageText(), "");
}

TEST_F(JobsTexts, ASixFieldDutyTellsTheShiftsStartAndEnd) {
    Packet("DUTY|12|police|1|NCPD|Офицер|gov");
    ASSERT_TRUE(Message());
    EXPECT_EQ(MessageText(), "NCPD: на смене, Офицер");
    EXPECT_FLOAT_EQ(Message()->duration, 4.0f);
    EXPECT_EQ(Method<Engine::String>(Jobs(), "GetFactionName"), Engine::String("NCPD"));
    // The rank differs but the duty flag is still 1, so the old note with the old rank stays. The
    // note follows the flag, not the other fields.
    Packet("DUTY|12|police|1|NCPD|Сержант|gov");
    EXPECT_EQ(MessageText(), "NCPD: на смене, Офицер") << "the duty did not change: no new note";
    Packet("DUTY|12|police|0|NCPD|Сержант|gov");
    EXPECT_EQ(MessageText(), "NCPD: смена окончена");
}

// Either sign is enough: the medic counts by kind although its type is corp, and the city office
// by its type gov. The last case has no type field at all and a kind that is not governmental.
TEST_F(JobsTexts, GovernmentIsByTypeOrByKind) {
    struct Case {
        const char* text;
        bool gov;
    } cases[] = {
        {"DUTY|3|medic|0|Trauma Team|Медик|corp", true},
        {"DUTY|4|city|0|Мэрия|Клерк|gov", true},
        {"DUTY|5|valentinos|0|Valentinos|Боец|gang", false},
        {"DUTY|6|arasaka|0", false},
    };
    for (const Case& c : cases) {
        Packet(c.text);
        EXPECT_EQ(Method<bool>(Jobs(), "IsGov"), c.gov) << c.text;
    }
}

// After the id and the kind come x, y, z and the text. The pin stands 1 m above the given point,
// so z 10 becomes 11.0, and the kind picks both its variant and its colour.
TEST_F(JobsTexts, ACallGetsAPinByItsKindAndANoteOnce) {
    PoliceOnDuty();
    Packet("CALL|7|police|100|200|10|Стрельба у бара");
    EXPECT_EQ(MessageText(), "911 #7 Стрельба у бара");
    EXPECT_FLOAT_EQ(Message()->duration, 8.0f);
    // Everything after the sixth bar is text, so a bar typed by the caller must not cut the
    // description short.
    Packet("CALL|8|medic|-5.5|4|0|Ранен | в ногу");
    EXPECT_EQ(MessageText(), "TRAUMA TEAM #8 Ранен | в ногу") << "the text keeps its own bars";
    EXPECT_EQ(Pins(), (Lines{"8|100.0|200.0|11.0|walls|70,150,255", "29|-5.5|4.0|1.0|walls|255,70,60"}));
    EXPECT_TRUE(Method<bool>(Jobs(), "HasCall", int32_t{7}));
    Defaults();
    // A repeated id changes neither the note nor the number of pins, even with other coordinates
    // and another text.
    Packet("CALL|7|police|1|1|1|Ещё раз");
    EXPECT_EQ(MessageText(), "TRAUMA TEAM #8 Ранен | в ногу") << "a known id: no new note";
    EXPECT_EQ(Pins().size(), 2u);
    Packet("CALL|9|police|1|1");
    EXPECT_EQ(Pins().size(), 2u) << "fewer than 7 fields";
}

// Three ways to lose pins, from narrow to wide: CALLDONE takes one call, while going off duty and
// CALLCLEAR each take all calls and the downed pins with them.
TEST_F(JobsTexts, ClosedCallsAndTheEndOfDutyTakeThePinsAway) {
    PoliceOnDuty();
    Packet("CALL|7|police|1|2|3|a");
    Packet("CALL|8|police|4|5|6|b");
    Packet("MAPDOWN~Ann|10|10|0~");
    Packet("CALLDONE|7");
    EXPECT_FALSE(Method<bool>(Jobs(), "HasCall", int32_t{7}));
    EXPECT_EQ(Pins(), (Lines{"8|4.0|5.0|7.0|walls|70,150,255", "18|10.0|10.0|1.0|walls|255,150,40"}));
    Packet("DUTY|12|police|0|NCPD|Офицер|gov");
    EXPECT_EQ(Pins(), Lines{}) << "off duty: calls and downed pins go";
    // Back on duty first, so that CALLCLEAR has fresh pins of both sorts to remove.
    Packet("DUTY|12|police|1|NCPD|Офицер|gov");
    Packet("CALL|9|medic|1|1|1|c");
    Packet("MAPDOWN~Bob|1|1|1");
    Packet("CALLCLEAR");
    EXPECT_EQ(Pins(), Lines{});
}

// Taking a call does not set the route at once, hence the waits before each reading. A call can
// therefore close while its route is still pending, which is the first case here.
TEST_F(JobsTexts, ATakenCallIsRoutedToUntilItCloses) {
    PoliceOnDuty();
    Packet("CALL|7|police|1|2|3|a");
    Packet("CALLMINE|7");
    // Closes the call before any time passes; the wait that follows gives a pending route the
    // chance to appear wrongly.
    Packet("CALLDONE|7");
    Wait(1);
    EXPECT_EQ(Routed(), "") << "the route went with the call";
    Packet("CALL|8|police|4|5|6|b");
    // Call 8 is open at this point, so an unknown id must not fall back to the call that exists.
    Packet("CALLMINE|9");
    Wait(1);
    EXPECT_EQ(Routed(), "") << "no call of that id";
    Packet("CALLMINE|8");
    Wait(1);
    // The route leads to the raised pin, z 6 + 1 = 7.0, not to the raw point of the packet.
    EXPECT_EQ(Routed(), "4.0|5.0|7.0");
    EXPECT_EQ(Engine::HubMenuScreen(), "") << "the map closed again";
    Packet("CALLDONE|8");
    EXPECT_EQ(Routed(), "") << "closing the routed call drops the route";
}

// Each MAPDOWN is the full list of name|x|y|z records, not an addition: Ann is gone once Cid and
// Dan arrive, and an empty list clears the map. Dan's z of "x" reads 0 and is raised to 1.0 like
// the others.
TEST_F(JobsTexts, MapDownReplacesTheDownedPins) {
    PoliceOnDuty();
    Packet("MAPDOWN~Ann|10|20|5~Bob|1|2~~");
    EXPECT_EQ(Pins(), Lines{"18|10.0|20.0|6.0|walls|255,150,40"}) << "a record of fewer than 4 fields is skipped";
    Packet("MAPDOWN~Cid|-3|4|0~Dan|7|8|x");
    EXPECT_EQ(Pins(), (Lines{"18|-3.0|4.0|1.0|walls|255,150,40", "18|7.0|8.0|1.0|walls|255,150,40"})) << "a coordinate that is no number reads 0";
    Packet("MAPDOWN~");
    EXPECT_EQ(Pins(), Lines{});
}

// A zone needs six fields and a spot seven. The second zone has a radius field that is no number
// and gets 30, while the third lacks fields and is dropped. The armory stops after y and is
// dropped as well, and the Q record is of no known sort.
TEST_F(JobsTexts, JobPointsKeepWholeRecordsAndReadARadiusOf30WithoutOne) {
    Packet("JOBPTS~Z|12|0|0|0|50~Z|12|1|1|1|abc~Z|12|1|1~S|12|locker|1|2|3|Шкаф~S|12|armory|1|2~Q|1|2");
    EXPECT_EQ(Method<Engine::String>(Jobs(), "TestJobsZoneRadii"), Engine::String("50.0,30.0"));
    // The points arrived before any faction was known. They are kept, and the pin appears once the
    // duty text names faction 12, even off duty.
    Packet("DUTY|12|police|0|NCPD|Офицер|gov");
    EXPECT_EQ(Pins(), Lines{"28|1.0|2.0|4.0|-|-"}) << "one whole spot, the locker";
}

// The points are sent once and each duty text redraws the pin from them. Just one pin is expected
// each time, so the stash of the same faction and the locker of faction 13 must stay off the map.
TEST_F(JobsTexts, TheLockerPinTellsTheFactionsKind) {
    const char* points = "JOBPTS~S|12|locker|1|2|3|A~S|12|stash|5|5|5|B~S|13|locker|9|9|9|C";
    struct Case {
        const char* duty;
        int32_t variant;
    } cases[] = {
        {"DUTY|12|police|0|NCPD|Офицер|gov", kPreventionVehicle},
        {"DUTY|12|medic|0|TT|Медик|gov", kServicePointMeds},
        {"DUTY|12|valentinos|0|Valentinos|Боец|gang", kGangWatch},
        {"DUTY|12|arasaka|0|Arasaka|Агент|corp", kFixer},
    };
    Packet(points);
    for (const Case& c : cases) {
        Packet(c.duty);
        EXPECT_EQ(Pins(), Lines{std::to_string(c.variant) + "|1.0|2.0|4.0|-|-"}) << c.duty;
    }
    Packet("DUTY||none|0");
    EXPECT_EQ(Pins(), Lines{}) << "without a faction";
}

// For MEDIC the seconds set both the text and how long it stays, with 4 when the field is no
// number. An ID card whose faction and rank are empty is shown as a civilian's.
TEST_F(JobsTexts, IdCardsAndTreatmentAreShownForTheirTime) {
    struct Case {
        const char* text;
        const char* shown;
        float seconds;
    } cases[] = {
        {"IDCARD|Bob Ray|77|NCPD|Сержант", "ID-КАРТА: Bob Ray  #77  ·  NCPD, Сержант", 10},
        {"IDCARD|Bob Ray|77||", "ID-КАРТА: Bob Ray  #77  ·  гражданский", 10},
        {"MEDIC|heal|12", "Лечение: 12 с, не отходите", 12},
        {"MEDIC|revive|30", "Реанимация: 30 с, не отходите", 30},
        {"MEDIC|revive|скоро", "Реанимация: 4 с, не отходите", 4},
    };
    for (const Case& c : cases) {
        Packet(c.text);
        ASSERT_TRUE(Message()) << c.text;
        EXPECT_EQ(MessageText(), c.shown);
        EXPECT_FLOAT_EQ(Message()->duration, c.seconds) << c.text;
    }
}

// OnPacket answers whether the text was one of the jobs system's own, not whether it had an
// effect: CALLDONE|5 is consumed although there is no call 5.
TEST_F(JobsTexts, TheFactionsTextsAreAllConsumed) {
    for (const char* text : {"DUTY|1|police|0", "CUFF|0", "WANTED|0|", "CALLDONE|5", "CALLMINE|5", "CALLCLEAR", "MAPDOWN~", "JOBPTS~",
                             "NEAR~", "IDCARD|a|1||", "FRISK|a", "OPENFAC|stash", "MDT|WANTED", "FAC|RANKS", "STASH|a|0|0", "MEDIC|heal|4"}) {
        EXPECT_TRUE(Method<bool>(Jobs(), "OnPacket", Engine::String(text))) << text;
    }
    // The tag has to match up to its separator, so a longer word that merely begins with DUTY is
    // left alone.
    EXPECT_FALSE(Method<bool>(Jobs(), "OnPacket", Engine::String("DUTYX|1")));
}

}  // namespace
}  // namespace Factions

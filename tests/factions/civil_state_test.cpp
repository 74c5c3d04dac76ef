// What the server's civil job texts leave in the tracker: the job, its label, the way to go, the
// time left and the taxi order.
#include "platform/engine/ink_layers.h"
#include "tests/factions/civil_fixture.h"
#include "tests/scriptface/ink_tree.h"

namespace Factions {
namespace {

class CivilState : public CivilSuite {};

// The target and both bags are pinned first, so the empty results at the end can only come from
// the empty job text. No text for the bags follows it.
TEST_F(CivilState, AnEmptyJobClearsTheJobTheBagsAndTheTracker) {
    Packet("CIVJOB|trash|1|10|20|0|Соберите мешки|0|");
    Packet("CIVBAGS~5|5|0~8|8|0");
    Settle();
    ASSERT_TRUE(TrackerOn());
    ASSERT_FALSE(Plate().empty());
    // Each pin reads as its id, a colon and its position, a metre above the point sent. The ids
    // count up in the order the pins were made, the target before the bags.
    ASSERT_EQ(Method<Engine::String>(Civil(), "TestCivilPins").c_str(), std::string("1:10.0 20.0 1.0;2:5.0 5.0 1.0;3:8.0 8.0 1.0"));

    Packet("CIVJOB||0|0|0|0||0|");
    Settle();
    EXPECT_FALSE(TrackerOn());
    EXPECT_EQ(TrackerTitle(), "");
    EXPECT_TRUE(Plate().empty()) << "the plate hides";
    EXPECT_EQ(Pins(), "") << "no target, no bags";
}

// A target of 0, 0, 0 counts as none, so the info stays empty even though the player stands near
// that point. The plate still keeps its third row, as an empty text.
TEST_F(CivilState, ACourierWithoutAnOrderIsToldWhereToTakeOneAndGoesNowhere) {
    Packet("CIVJOB|courier|0|0|0|0||0|");
    Settle();
    EXPECT_EQ(TrackerTitle(), "Курьер Delamain");
    EXPECT_EQ(TrackerLabel(), "Возьмите заказ в оптике, «Работа»");
    EXPECT_EQ(TrackerInfo(), "") << "no distance without a target";
    EXPECT_EQ(Plate(), (Lines{"Курьер Delamain", "Возьмите заказ в оптике, «Работа»", ""}));
}

TEST_F(CivilState, TheTickComesQuicklyWhileWorkingAndSlowlyWhileIdle) {
    // An offer of 0 is no offer, so the tick has no work. Counted from here, the idle tick falls
    // at about 0.25 s and the next at about 1.0 s. The checks at 0.9 s and 1.1 s stand on either
    // side of it.
    Packet("CIVOFFER|0|");
    Wait(0.2);
    EXPECT_TRUE(Plate().empty());
    Wait(0.1);
    // The first tick found nothing to do: the next comes 0.75 s later.
    Packet("CIVJOB|courier|0|0|0|0|Первая|0|");
    Wait(0.6);
    EXPECT_TRUE(Plate().empty()) << "not yet";
    Wait(0.2);
    ASSERT_EQ(Plate().size(), 3u);
    EXPECT_EQ(Plate()[1], "Первая");
    // This arrives about 1.1 s in, and the next working tick is due at about 1.25 s. The check at
    // 1.4 s would still find the first label if the tick had stayed at its idle pace.
    Packet("CIVJOB|courier|0|0|0|0|Вторая|0|");
    Wait(0.3);
    EXPECT_EQ(Plate()[1], "Вторая") << "a working tick every 0.25 s";
}

TEST_F(CivilState, ThePlateStandsAtTheTopRightUnderTheShapedMinimap) {
    // The plate is made by the tick and not by the text, so the widget can be looked up only after
    // settling.
    Packet("CIVJOB|courier|0|0|0|0||0|");
    Settle();
    Engine::InkWidget* plate = ScriptFace::FindWidget(Engine::HudLayerWindow().Get(), "VantorelCivilTracker", true);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->anchor, 2) << "top right";
    EXPECT_EQ(plate->margin.top, 760.0f);
    EXPECT_EQ(plate->margin.right, 80.0f);
    EXPECT_EQ(plate->size.X, 620.0f);
    EXPECT_EQ(plate->size.Y, 150.0f);
}

// The info is worked out when asked for: 75 s reads as 1:15, after 70 s as 0:05 with the seconds
// padded, and after 76 s the time gives way to the word for late. The distance stays at 100 m
// because the player does not move.
TEST_F(CivilState, TheTimeLeftRunsDownToLateness) {
    Packet("CIVJOB|courier|2|0|100|0|Доставка в Кабуки|75|Хрупкое");
    EXPECT_EQ(TrackerInfo(), "100 м  ·  1:15  ·  Хрупкое");
    Wait(70);
    EXPECT_EQ(TrackerInfo(), "100 м  ·  0:05  ·  Хрупкое");
    // One second past the deadline, and long enough for a working tick to write the new info to
    // the plate.
    Wait(6);
    EXPECT_EQ(TrackerInfo(), "100 м  ·  опоздание  ·  Хрупкое");
    EXPECT_EQ(Plate().back(), "100 м  ·  опоздание  ·  Хрупкое") << "the plate follows";
}

TEST_F(CivilState, TheWayToGoIsInMetresBelowAKilometreElseInKilometres) {
    struct Case {
        const char* target;
        const char* info;
    };
    // The way is the straight line in three dimensions: 12 across and 5 up give the root of 144 +
    // 25, which is 13. Likewise 3000 and 4000 give 5000 m, shown as 5.0 km. The value 999.4 rounds
    // to 999 and stays in metres, and 1000 is the first in kilometres.
    for (const Case& c : {Case{"0|250|0", "250 м"}, Case{"0|999.4|0", "999 м"}, Case{"0|1000|0", "1.0 км"},
                          Case{"3000|4000|0", "5.0 км"}, Case{"0|-12|5", "13 м"}}) {
        Packet(std::string("CIVJOB|courier|1|") + c.target + "|Забрать посылку|0|");
        EXPECT_EQ(TrackerInfo(), c.info) << c.target;
    }
}

TEST_F(CivilState, EachJobHasItsOwnLabelUntilTheServerGivesOne) {
    // Records are split by a tilde and their fields by a bar. Only 11 and 12 have a plain number
    // and all five fields, so two calls count. They come before the job text and survive it, since
    // no other job held before.
    Packet("CIVCALLS~11|Ann|1|2|3~12|Bob|4|5|6~13|short~14 /quit|Eve|1|2|3");
    Packet("CIVJOB|taxi|0|0|0|0||0|");
    EXPECT_EQ(TrackerLabel(), "Ожидание вызова, 2 в очереди") << "neither the short record nor one of no plain id is a call";
    Packet("CIVJOB|mechanic|0|0|0|0||0|");
    EXPECT_EQ(TrackerLabel(), "/civ repair ID цена у машины клиента");
    Packet("CIVJOB|taxi|0|0|0|0||0|");
    EXPECT_EQ(TrackerLabel(), "Ожидание вызова, 0 в очереди") << "another job cleared the calls";
    // A label from the server goes before the job's own one.
    Packet("CIVJOB|trash|2|0|0|0|Сдайте мусор|0|");
    EXPECT_EQ(TrackerLabel(), "Сдайте мусор");
}

TEST_F(CivilState, TheStreetCleanerCountsTheBagsLeftInsteadOfTheWay) {
    // The third record has only two coordinates and is dropped, which leaves two bags.
    Packet("CIVBAGS~5|5|0~8|8|0~9|9");
    Packet("CIVJOB|trash|1|40|30|0||0|");
    EXPECT_EQ(TrackerInfo(), "Мешков на карте: 2");
    // In stage 2 the info turns from the bags to the way: 40 and 30 give 50 m.
    Packet("CIVJOB|trash|2|40|30|0||0|");
    EXPECT_EQ(TrackerInfo(), "50 м") << "the way to the collection point";
    // The courier job in between is what clears the bags. Without it the last check could not tell
    // a change of job from a change of stage.
    Packet("CIVJOB|courier|1|40|30|0||0|");
    Packet("CIVJOB|trash|1|40|30|0||0|");
    EXPECT_EQ(TrackerInfo(), "Мешков на карте: 0") << "another job took the bags away";
}

TEST_F(CivilState, TheSkillNamesTheLevel) {
    // The level is the third part of a group. The taxi group is too short and is ignored, while
    // the street cleaner's has all its parts but a level that is no number, which falls back to 1.
    Packet("CIVSKILL|courier:120:3:15:200|taxi:5|trash:10:x:0:50");
    Packet("CIVJOB|courier|0|0|0|0||0|");
    Settle();
    EXPECT_EQ(TrackerTitle(), "Курьер Delamain, уровень 3");
    EXPECT_EQ(Plate().front(), "Курьер Delamain  ·  УР. 3");
    Packet("CIVJOB|taxi|0|0|0|0||0|");
    EXPECT_EQ(TrackerTitle(), "Таксист") << "a group of fewer parts is no skill";
    Packet("CIVJOB|trash|0|0|0|0||0|");
    EXPECT_EQ(TrackerTitle(), "Уборщик улиц, уровень 1") << "a level that is no number";
}

TEST_F(CivilState, ATaxiOrderAloneShowsTheTaxiAndItsMeter) {
    Packet("CIVTAXI|1|Машина в пути");
    EXPECT_EQ(MessageText(), "ТАКСИ: Машина в пути");
    EXPECT_FLOAT_EQ(Message()->duration, 5.0f);
    // The meter gives metres and a price: 2360 m is shown as 2.4 km, by the same kilometre form as
    // the way to a target.
    Packet("CIVMETER|2360|120");
    Settle();
    EXPECT_TRUE(TrackerOn());
    EXPECT_EQ(TrackerTitle(), "Такси");
    EXPECT_EQ(TrackerLabel(), "Машина в пути");
    EXPECT_EQ(TrackerInfo(), "2.4 км  ·  €$ 120");
    EXPECT_EQ(Plate(), (Lines{"ТАКСИ", "Машина в пути", "2.4 км  ·  €$ 120"}));
    Packet("CIVTAXI|0|");
    Settle();
    EXPECT_FALSE(TrackerOn());
    EXPECT_TRUE(Plate().empty());
    // A new order with no meter text after it, so any distance or price shown here would be left
    // from the order before.
    Packet("CIVTAXI|1|Снова в пути");
    EXPECT_EQ(TrackerInfo(), "") << "the end of the order cleared the meter";
}

TEST_F(CivilState, ARepairOfferShowsForEightSecondsAndHoldsForAMinute) {
    Packet("CIVOFFER|500|Джонни");
    EXPECT_EQ(MessageText(), "Механик Джонни: ремонт за €$ 500, [F] оплатить");
    EXPECT_FLOAT_EQ(Message()->duration, 8.0f);
    EXPECT_TRUE(Method<bool>(Civil(), "OfferActive"));
    // The checks fall at 59.5 s and 60.5 s, on either side of the minute. The offer outlives its
    // notice, which is shown for only 8 s.
    Wait(59.5);
    EXPECT_TRUE(Method<bool>(Civil(), "OfferActive"));
    Wait(1);
    EXPECT_FALSE(Method<bool>(Civil(), "OfferActive"));
    MarkMessages();
    Packet("CIVOFFER|0|Джонни");
    EXPECT_FALSE(Method<bool>(Civil(), "OfferActive")) << "an offer of nothing";
    EXPECT_EQ(MessageText(), "-");
}

// A job and a taxi order are set together, and the tracker shows the job. The texts that follow
// are too short or of an unknown name, and a job text acted on in part would change the title,
// label or way checked below.
TEST_F(CivilState, ShortTextsLeaveTheStateAsItWas) {
    Packet("CIVJOB|courier|1|0|100|0|Забрать посылку|0|");
    Packet("CIVTAXI|1|Машина в пути");
    Packet("CIVMETER|1000|50");
    for (const char* text : {"CIVJOB|trash|1|5|5|0|", "CIVTAXI|0", "CIVMETER|5000", "CIVCAR", "CIVSOMETHING|1"}) Packet(text);
    EXPECT_EQ(TrackerTitle(), "Курьер Delamain");
    EXPECT_EQ(TrackerLabel(), "Забрать посылку");
    EXPECT_EQ(TrackerInfo(), "100 м");
    EXPECT_EQ(Method<int32_t>(Civil(), "SecondsLeft"), 0) << "no deadline";
    EXPECT_EQ(Commands(), Lines{}) << "the server's texts send nothing back";
}

}  // namespace
}  // namespace Factions

// The job page on a bare canvas: the jobs with their levels, the chosen job, the actions of the
// current job and stage, the taxi service, and what a click sends.
#include <algorithm>

#include "platform/engine/ink_callbacks.h"
#include "platform/engine/session_state.h"
#include "tests/factions/civil_fixture.h"
#include "tests/scriptface/ink_tree.h"

namespace Factions {
namespace {

// Holds the page that the script side builds and checks it through its widget tree: tests feed in
// server texts with Packet, press buttons with Click and compare the commands sent.
class CivilApp : public CivilSuite {
protected:
    // The page is released first, so this fixture no longer holds it while the base class tears
    // down.
    void TearDown() override {
        page_ = {};
        CivilSuite::TearDown();
    }
    void Open() { page_ = Method<Object>(Civil(), "TestCivilHost"); }
    Engine::InkWidget* Page() { return dynamic_cast<Engine::InkWidget*>(page_.Get()); }
    Lines Texts() { return ScriptFace::VisibleTexts(Page()); }
    bool Shows(const std::string& text) {
        Lines texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The key is the widget name without its "civ:" prefix, so "row:mechanic" presses
    // "civ:row:mechanic". A missing button fails the test but only leaves this helper; the test
    // itself carries on.
    void Click(const std::string& key) {
        Engine::InkWidget* button = ScriptFace::FindWidget(Page(), "civ:" + key, true);
        ASSERT_NE(button, nullptr) << key;
        Engine::Click(*button);
    }
    // The keys of the action buttons shown, in this order: take, order, accept, meter, bill, car,
    // offer, quit, taxi, taxicancel.
    Lines Actions() {
        Lines keys;
        for (const char* key : {"take", "order", "accept", "meter", "bill", "car", "offer", "quit", "taxi", "taxicancel"}) {
            if (ScriptFace::FindWidget(Page(), std::string("civ:") + key, true)) keys.push_back(key);
        }
        return keys;
    }

    Object page_;
};

// Commands() is compared as the whole list so far, so the "/civ" sent on opening stays at its
// front in the later checks too.
TEST_F(CivilApp, WithoutAJobThePageOffersTheChosenJob) {
    Open();
    EXPECT_EQ(Commands(), Lines{"/civ"}) << "opening asks for news";
    EXPECT_TRUE(Shows("Вы не трудоустроены"));
    for (const char* row : {"Курьер Delamain", "Таксист", "Уборщик улиц", "Механик"}) EXPECT_TRUE(Shows(row)) << row;
    Lines texts = Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Уровень 1"), 4);
    // The rows are 80 high and 92 apart, which leaves a gap of 12: their tops are 60, 152, 244 and
    // 336.
    float top = 60;
    for (const char* job : {"courier", "taxi", "trash", "mechanic"}) {
        Engine::InkWidget* row = ScriptFace::FindWidget(Page(), std::string("civ:row:") + job, true);
        ASSERT_NE(row, nullptr) << job;
        EXPECT_EQ(row->margin.top, top) << job;
        EXPECT_EQ(row->size.X, 400.0f);
        EXPECT_EQ(row->size.Y, 80.0f);
        top += 92;
    }
    EXPECT_TRUE(Shows("Опыт 0"));
    EXPECT_TRUE(Shows("Устроиться можно только в Центре занятости"));
    EXPECT_EQ(Actions(), (Lines{"take", "taxi"}));
    // The list of played sounds keeps growing, so its length is noted first and only the sounds of
    // the next two clicks are compared.
    size_t before = Engine::PlayedSoundEvents().size();
    Click("take");
    Click("row:mechanic");
    Lines played = Engine::PlayedSoundEvents();
    EXPECT_EQ(Lines(played.begin() + static_cast<std::ptrdiff_t>(before), played.end()), (Lines{"ui_menu_onpress", "ui_menu_onpress"}));
    EXPECT_TRUE(Shows("Ремонт машин жителей. Подойдите к клиенту у его машины и предложите цену, после оплаты машина полностью "
                      "восстанавливается."));
    // The first press took the courier although no row had been clicked, so that job is chosen by
    // default. This one must follow the row clicked since.
    Click("take");
    EXPECT_EQ(Commands(), (Lines{"/civ", "/civ take courier", "/civ take mechanic"}));
}

TEST_F(CivilApp, TheRowsShowLevelsAndTheCurrentJobAndTheChosenOneItsExperience) {
    // Each entry reads job, experience, level, bonus percentage and next threshold: the courier
    // has 120 of 200 at level 3 with +15%. Both texts arrive before the page is opened, so it must
    // draw from state kept outside itself.
    Packet("CIVSKILL|courier:120:3:15:200|taxi:250:2:5:250");
    Packet("CIVJOB|taxi|0|0|0|0||0|");
    Open();
    EXPECT_TRUE(Shows("Текущая работа: Таксист"));
    EXPECT_TRUE(Shows("> Таксист"));
    EXPECT_TRUE(Shows("Курьер Delamain"));
    EXPECT_TRUE(Shows("Уровень 3  ·  +15%"));
    EXPECT_TRUE(Shows("Уровень 2  ·  +5%"));
    EXPECT_TRUE(Shows("Опыт 250  ·  надбавка к оплате +5%")) << "the current job is chosen; no next level above the experience";
    Click("row:courier");
    EXPECT_TRUE(Shows("Опыт 120 из 200  ·  надбавка к оплате +15%"));
    // An empty job name means no job. The page is already open here and must change without being
    // reopened.
    Packet("CIVJOB||0|0|0|0||0|");
    EXPECT_TRUE(Shows("Вы не трудоустроены")) << "a job text redraws the page";
}

TEST_F(CivilApp, TheActionsFollowTheJobAndItsStage) {
    struct Case {
        const char* job;
        Lines actions;
    };
    Open();
    for (const Case& c : {Case{"courier|0", {"order", "quit", "taxi"}}, Case{"courier|1", {"quit", "taxi"}},
                          Case{"taxi|0", {"accept", "car", "quit", "taxi"}}, Case{"taxi|1", {"meter", "car", "quit", "taxi"}},
                          Case{"taxi|2", {"bill", "car", "quit", "taxi"}}, Case{"mechanic|0", {"offer", "quit", "taxi"}},
                          Case{"trash|1", {"quit", "taxi"}}}) {
        // Two calls are waiting in every case, so the accept button depends on job and stage
        // alone: it appears for "taxi|0" but not for "taxi|1" or the courier. The same page stays
        // open throughout, so buttons of the previous case must also go away.
        Packet("CIVCALLS~11|Ann|1|2|3~12|Bob|4|5|6");
        Packet(std::string("CIVJOB|") + c.job + "|0|0|0|Метка этапа|0|");
        EXPECT_EQ(Actions(), c.actions) << c.job;
        EXPECT_TRUE(Shows("Метка этапа")) << c.job;
    }
}

TEST_F(CivilApp, TheTaxiDriverTakesTheFirstCallOrSeesThereIsNone) {
    Packet("CIVJOB|taxi|0|0|0|0||0|");
    Open();
    EXPECT_TRUE(Shows("ВЫЗОВОВ НЕТ"));
    // The button counts both calls, but pressing it must send the id of the first, 11.
    Packet("CIVCALLS~11|Ann|1|2|3~12|Bob|4|5|6");
    EXPECT_TRUE(Shows("ПРИНЯТЬ ВЫЗОВ (2)"));
    Click("accept");
    Click("car");
    Click("quit");
    EXPECT_EQ(Commands(), (Lines{"/civ", "/civ accept 11", "/civ car", "/civ quit"}));
}

TEST_F(CivilApp, TheMechanicOffersOnlyPlainNumbers) {
    Packet("CIVJOB|mechanic|0|0|0|0||0|");
    Open();
    Object page = Method<Object>(Civil(), "TestCivilPage");
    // The first element is spelled as a pair to give the list its type. Only that one may send a
    // command; an empty price, an empty client, a space in the client and text after the price
    // must each send nothing.
    for (const auto& [client, price] : {std::pair{"42", "300"}, {"42", ""}, {"42 7", "300"}, {"42", "300;/kick 1"}, {"", "5"}}) {
        Call(page, "TestCivilType", Engine::String(client), Engine::String(price));
        Click("offer");
    }
    EXPECT_EQ(Commands(), (Lines{"/civ", "/civ repair 42 300"}));
}

TEST_F(CivilApp, TheTaxiPanelCallsACarOrCancelsTheOrder) {
    Open();
    EXPECT_TRUE(Shows("ТАКСИ DELAMAIN"));
    EXPECT_TRUE(Shows("Вызовите машину к своей позиции, оплата по счётчику"));
    Click("taxi");
    // The click only sends "/taxi"; these texts play the server's answer, which brings the status
    // and the meter. The distance is sent in metres, so 1500 is shown as 1.5 km.
    Packet("CIVTAXI|1|Машина в пути");
    Packet("CIVMETER|1500|80");
    EXPECT_TRUE(Shows("Машина в пути"));
    EXPECT_TRUE(Shows("1.5 км  ·  €$ 80"));
    Click("taxicancel");
    EXPECT_EQ(Commands(), (Lines{"/civ", "/taxi", "/taxi cancel"}));
}

}  // namespace
}  // namespace Factions

// The impound and tow popups, the garage page and the dealership's hint with its F key.
#include "platform/engine/ink_popups.h"
#include "platform/engine/session_state.h"
#include "platform/engine/world.h"
#include "tests/cars/core_fixture.h"
#include "tests/scriptface/ink_tree.h"

namespace Cars {
namespace {

// Feeds server texts to the vehicle system, clicks the widgets that come up by name, and compares
// the drawn texts and the commands sent. The car list sent as VEH|LIST feeds both the impound menu
// and the garage page, so a test sends it before opening either. Commands gather over a whole
// test, which is why later checks repeat the earlier ones. The dealership hint depends on
// position, open menus and play state instead, so its test changes those one after another.
const std::string kNoCall = "Машины больше не подают. Заберите свою в гараже у дома или на городской стоянке";

class CoreMenus : public CoreSuite {
protected:
    // Steps one frame after the text, so the checks that follow look at the popup layer after it
    // has had a tick.
    void Open(const std::string& text) {
        Packet(text);
        Wait(kFrame);
    }
};

TEST_F(CoreMenus, TheImpoundListsImpoundedCarsAndPaysTheChosenOnesFine) {
    // Cars 7 and 9 are impounded and car 8 is in the garage, so the menu must list two of the
    // three. No catalog names these records, so the rows fall back to the end of the record name:
    // Vehicle.v_x shows as x.
    Packet("VEH|LIST~7|Vehicle.v_x|NC-7|impound|1|1 500~8|Vehicle.v_y|NC-8|garage|1|0~9|Vehicle.v_z|NC-9|impound|0|20");
    Open("VEH|MENU|impound");
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(MenuOpen());
    EXPECT_EQ(Texts(Popup()), (Lines{"Штрафстоянка", "NCPD IMPOUND LOT  VEH-REG", "NC-7  x", "NC-9  z", "Выберите машину.", "Закрыть"}));
    Click(Popup(), "car:7");
    EXPECT_EQ(Texts(Popup()), (Lines{"Штрафстоянка", "NCPD IMPOUND LOT  VEH-REG", "NC-7  x", "NC-9  z", "NC-7", "x", "Штраф: €$ 1 500",
                                     "После оплаты машину подадут к вам.", "Оплатить наличными", "Оплатить с карты", "Закрыть"}));
    // A tow question arrives while the impound menu is up. It must not stack a second popup, so
    // the count stays at one.
    Open("VEH|IMPQ|8|NC-8|Vehicle.v_y");
    EXPECT_EQ(Engine::AttachedPopups().size(), 1u) << "nothing opens over a vehicle menu";
    // This list arrives with car 7 still chosen. Its fine goes from 1 500 to 2 000 without another
    // click, so the choice has to survive the redraw, while car 9 leaves the menu because its
    // state is now out.
    Packet("VEH|LIST~7|Vehicle.v_x|NC-7|impound|1|2000~9|Vehicle.v_z|NC-9|out|0|0");
    EXPECT_TRUE(Shows(Popup(), "Штраф: €$ 2 000")) << "each list draws the menu again";
    EXPECT_FALSE(Shows(Popup(), "NC-9  z"));
    Click(Popup(), "bank");
    Wait(kFrame);
    EXPECT_EQ(Commands(), Lines{"/unimpound 7 bank"});
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(MenuOpen());
    Open("VEH|MENU|impound");
    Click(Popup(), "car:7");
    Click(Popup(), "cash");
    // The menu can be opened and paid from again after the first payment, and the button decides
    // the last word of the command.
    EXPECT_EQ(Commands(), (Lines{"/unimpound 7 bank", "/unimpound 7 cash"}));
}

TEST_F(CoreMenus, TheImpoundWithoutImpoundedCarsSaysSoAndClosesWithoutACommand) {
    // The player owns a car, but it is in the garage, so the empty text depends on the state of
    // the cars and not on an empty list.
    Packet("VEH|LIST~8|Vehicle.v_y|NC-8|garage|1|0");
    Open("VEH|MENU|impound");
    EXPECT_EQ(Texts(Popup()), (Lines{"Штрафстоянка", "NCPD IMPOUND LOT  VEH-REG", "Ваших машин на стоянке нет.", "Закрыть"}));
    Click(Popup(), "close");
    Wait(kFrame);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(Commands(), Lines{});
}

TEST_F(CoreMenus, ATowIsConfirmedOrCancelled) {
    // The catalog gives the record a display name, so the question reads Quadra and not x.
    Packet("VEH|CAT~Vehicle.v_x|Quadra|1|sport");
    Open("VEH|IMPQ|7|NC-7|Vehicle.v_x");
    EXPECT_EQ(Texts(Popup()), (Lines{"Эвакуация", "NCPD TOW SERVICE  IMPOUND-LINK", "Эвакуировать NC-7  Quadra", "Отмена"}));
    Click(Popup(), "close");
    Wait(kFrame);
    EXPECT_EQ(Popup(), nullptr);
    // Asking again about the same car shows that a cancel blocks nothing later. The single
    // /impound 7 further down also proves that the cancel sent no command.
    Open("VEH|IMPQ|7|NC-7|Vehicle.v_x");
    Click(Popup(), "tow");
    Wait(kFrame);
    EXPECT_EQ(Commands(), Lines{"/impound 7"});
    EXPECT_FALSE(MenuOpen());
}

TEST_F(CoreMenus, NoMenuOpensBeforeThePopupLayerIsReady) {
    Engine::SetCustomPopupManagerReady(false);
    Open("VEH|MENU|impound");
    // Both kinds of menu must leave MenuOpen false here, not just fail to draw, because an open
    // menu turns later ones away.
    Open("VEH|IMPQ|7|NC-7|Vehicle.v_x");
    EXPECT_FALSE(MenuOpen());
    Engine::SetCustomPopupManagerReady(true);
    Open("VEH|MENU|impound");
    EXPECT_TRUE(MenuOpen());
}

TEST_F(CoreMenus, TheGaragePageShowsSevenCarsAPageAndActsOnTheChosenOne) {
    std::string list = "VEH|LIST";
    // Nine cars fill one page of seven and leave two for the next. Cars 2 and 3 cover the other
    // states, car 4 has 0 in its fifth field and shows as held by key, and car 5 has 1 in its last
    // field and shows as locked.
    for (int uid = 1; uid <= 9; ++uid) {
        std::string state = uid == 2 ? "impound" : uid == 3 ? "out" : "garage";
        list += "~" + std::to_string(uid) + "|Vehicle.v_c" + std::to_string(uid) + "|P" + std::to_string(uid) + "|" + state + "|" +
                (uid == 4 ? "0" : "1") + "|0||" + (uid == 5 ? "1" : "0");
    }
    Packet(list);
    // The list is already in, so the page draws its rows at once although opening it also sends
    // /garage.
    Object page = Method<Object>(Vehicles(), "TestCoreGarageHost");
    auto* root = dynamic_cast<Engine::InkWidget*>(page.Get());
    EXPECT_EQ(Commands(), Lines{"/garage"}) << "opening asks for the list";
    const std::string help = "  ·  Забрать машину: гараж у дома или городская стоянка. Ключ другу: /givekey ID номер_машины (номер после #).";
    EXPECT_EQ(Texts(root), (Lines{"> P1  #1  c1", "в гараже", "P2  #2  c2", "на штрафстоянке", "P3  #3  c3", "в городе", "P4  #4  c4",
                                  "в гараже  ·  ключ", "P5  #5  c5", "в гараже  ·  закрыта", "P6  #6  c6", "в гараже", "P7  #7  c7",
                                  "в гараже", "<", ">", "> ВЫЗВАТЬ", "В ГАРАЖ", "ЗАМОК", "Стр. 1 из 2" + help}));
    // Counts the sounds played so far, so that the check at the end covers this test's own clicks.
    size_t sounds = Engine::PlayedSoundEvents().size();
    Click(root, "garage:next");
    // The chosen car P1 is on the first page, so no row here carries the > mark. The one on the
    // call button stays.
    EXPECT_EQ(Texts(root), (Lines{"P8  #8  c8", "в гараже", "P9  #9  c9", "в гараже", "<", ">", "> ВЫЗВАТЬ", "В ГАРАЖ", "ЗАМОК",
                                  "Стр. 2 из 2" + help}));
    Click(root, "garage:next");
    EXPECT_TRUE(Shows(root, "Стр. 2 из 2" + help)) << "no page past the last";
    Click(root, "garage:row:9");
    EXPECT_TRUE(Shows(root, "> P9  #9  c9"));
    Click(root, "garage:lock");
    // The lock goes to car 9, the row clicked last, and not to the first row of the page.
    EXPECT_EQ(Commands(), (Lines{"/garage", "/lockcar 9"}));
    Click(root, "garage:call");
    EXPECT_EQ(MessageText(), kNoCall);
    Click(root, "garage:store");
    EXPECT_EQ(MessageText(), "Подъедьте к маркеру гаража или городской стоянки и нажмите E");
    Click(root, "garage:prev");
    EXPECT_TRUE(Shows(root, "P1  #1  c1"));
    Lines played = Engine::PlayedSoundEvents();
    // Seven clicks: next twice, the row, lock, call, store and prev. The second next turned no
    // page and still sounds.
    EXPECT_EQ(played.size() - sounds, 7u) << "every click sounds";
    for (size_t i = sounds; i < played.size(); ++i) EXPECT_EQ(played[i], "ui_menu_onpress");
    // An empty list takes the rows and the buttons away and leaves one line of text.
    Packet("VEH|LIST");
    EXPECT_EQ(Texts(root), Lines{"Машин нет. Купить можно в автосалоне (Навигатор, Автосалоны)."});
}

TEST_F(CoreMenus, TheDealershipHintShowsOnFootNearADealerAndFAsksForTheDealer) {
    // The dealer stands at (5, 0, 0). The second place is of another kind and must not bring up
    // the hint.
    Packet("PLACES~1|cardealer||5|0|0|Rayfield~2|jobs||0|3|0|Центр");
    Packet("VEH|LIST");
    Wait(0.4);
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestCoreHint"), Engine::String("Автосалон|Rayfield"));
    Key(kF);
    EXPECT_EQ(Commands(), Lines{"/dealer"});
    Open("VEH|MENU|impound");
    Wait(0.4);
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestCoreHint"), Engine::String("")) << "not over a vehicle menu";
    Key(kF);
    // The list is unchanged, so F does nothing while the hint is hidden.
    EXPECT_EQ(Commands(), Lines{"/dealer"});
    Click(Popup(), "close");
    Wait(0.4);
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestCoreHint"), Engine::String("Автосалон|Rayfield"));
    Engine::LocalPlayer()->SetWorldPosition({11.1f, 0, 0, 1});
    Wait(0.4);
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestCoreHint"), Engine::String("")) << "6.1 m away";
    Key(kF);
    EXPECT_EQ(Commands(), Lines{"/dealer"});
    // The player is 5.9 m from the dealer, closer than the 6.1 m that hid the hint, so the empty
    // hint comes from StopPlaying and not from the distance.
    Engine::LocalPlayer()->SetWorldPosition({5, 5.9f, 0, 1});
    StopPlaying();
    Wait(0.4);
    EXPECT_EQ(Method<Engine::String>(Vehicles(), "TestCoreHint"), Engine::String("")) << "only while a character plays";
}

}  // namespace
}  // namespace Cars

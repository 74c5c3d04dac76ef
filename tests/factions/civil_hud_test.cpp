// The HUD page's job card: the civil job's tracker as the bridge's state tells the page, and the
// ink plate standing back while the page draws the full set.
#include "platform/engine/ink_layers.h"
#include "platform/engine/script_systems.h"
#include "tests/chathud/bridge_fixture.h"
#include "tests/scriptface/ink_tree.h"

namespace ChatHud {
namespace {

class CivilHud : public HudBridge {
protected:
    void Civil(const std::string& text) {
        Object civil = Engine::FindScriptableSystem(Engine::CName("Vantorel.Jobs.VantorelCivilSystem"));
        EXPECT_TRUE(Method<bool>(civil, "OnPacket", Engine::String(text))) << text;
    }
    static bool PlateShown() {
        Engine::Handle<Engine::InkCompoundWidget> window = Engine::HudLayerWindow();
        return window && ScriptFace::FindWidget(window.Get(), "VantorelCivilTracker", true);
    }
};

TEST_F(CivilHud, ATrackedCivilJobIsTheStatesJobCard) {
    Civil("CIVSKILL|courier:120:3:15:200");
    Civil("CIVJOB|courier|1|0|250|0|Забрать посылку|0|Хрупкое");
    Step(3);
    EXPECT_TRUE(PlateShown()) << "the ink plate until the page draws the full set";
    Link();
    Step(3);
    nlohmann::json state = LastState();
    ASSERT_TRUE(state.contains("job")) << state.dump();
    EXPECT_EQ(state["job"], nlohmann::json::parse(R"({"title":"Курьер Delamain, уровень 3","label":"Забрать посылку","info":"250 м  ·  Хрупкое"})"));
    EXPECT_FALSE(PlateShown()) << "the page draws it";

    Civil("CIVJOB||0|0|0|0||0|");
    Civil("CIVTAXI|1|Машина в пути");
    Step(3);
    EXPECT_EQ(LastState()["job"], nlohmann::json::parse(R"({"title":"Такси","label":"Машина в пути","info":""})"));
    Civil("CIVTAXI|0|");
    Step(3);
    EXPECT_FALSE(LastState().contains("job")) << "nothing tracked";
}

}  // namespace
}  // namespace ChatHud

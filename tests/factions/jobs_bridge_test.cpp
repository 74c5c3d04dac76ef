// The HUD page's bridge and the jobs' F hint: the page draws the hint while it is linked, with
// its key, title and caption in the HUD state, and the ink plate stands back meanwhile.
#include "platform/engine/ink_layers.h"
#include "tests/chathud/bridge_fixture.h"

namespace ChatHud {
namespace {

class JobsBridge : public HudBridge {
protected:
    Object Jobs() { return Engine::FindScriptableSystem(Engine::CName("Vantorel.Jobs.VantorelJobsSystem")); }
    void FromServer(const std::string& text) { ASSERT_TRUE(Method<bool>(Jobs(), "OnPacket", Engine::String(text))) << text; }
    // Each hint (the jobs', the civil jobs', the lifts') has its plate on the HUD layer.
    bool PlateVisible() { return static_cast<bool>(FindVisible(Object(Engine::HudLayerWindow()), "VantorelJobHint")); }
};

TEST_F(JobsBridge, ThePageDrawsTheHintWhileLinkedAndThePlateOtherwise) {
    Answer("VantorelUI_IsReady", false);
    FromServer("JOBPTS~S|12|locker|1|0|0|Участок");
    FromServer("DUTY|12|police|0|NCPD|Офицер|gov");
    Wait(0.5);
    Step();
    EXPECT_TRUE(PlateVisible()) << "no page: the ink plate";
    Answer("VantorelUI_IsReady", true);
    Link();
    Step(2);
    EXPECT_EQ(LastState()["hint"], nlohmann::json::parse(R"({"k":"F","t":"Заступить на смену","s":"Участок"})"));
    EXPECT_FALSE(PlateVisible()) << "the page draws it";
    Answer("VantorelUI_IsReady", false);
    Step();
    EXPECT_TRUE(PlateVisible()) << "the page went away";
    Answer("VantorelUI_IsReady", true);
    Link();
    Step(2);
    ASSERT_TRUE(LastState().contains("hint")) << "linked again";
    FromServer("DUTY||none|0");
    Wait(0.5);
    Step(2);
    EXPECT_FALSE(LastState().contains("hint")) << "the hint went with the faction";
    EXPECT_FALSE(PlateVisible());
}

}  // namespace
}  // namespace ChatHud

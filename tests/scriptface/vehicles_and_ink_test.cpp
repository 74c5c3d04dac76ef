// Remote cars as the bundle's scripts handle them (the floor under a car, props ahead of it, its
// blackboard), and the ink style kit's widgets.
#include "platform/engine/blackboards.h"
#include "platform/engine/game_world.h"
#include "platform/engine/memory.h"
#include "platform/engine/resource_path.h"
#include "tests/scriptface/bundle_fixture.h"

namespace ScriptFace {
namespace {

using ScriptVM::Answer;

class RemoteCars : public BundleScripts {
protected:
    Engine::Handle<Engine::IScriptable> Car(Engine::Vector4 at) {
        Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
        car->entityId = {0x2345678};
        car->SetWorldPosition(at);
        return Engine::Handle<Engine::IScriptable>(car.Get());
    }
    static nlohmann::json Hit(float z) { return {{"position", {{"X", 0}, {"Y", 0}, {"Z", z}, {"W", 1}}}, {"hit", true}}; }
    static nlohmann::json Miss() { return {{"position", {{"X", 0}, {"Y", 0}, {"Z", 0}, {"W", 0}}}, {"hit", false}}; }
};

TEST_F(RemoteCars, TheFloorIsTheHigherOfTheStaticAndTerrainHits) {
    Load();
    Program("GameInstance.GetSpatialQueriesSystem", Answer::Object());
    auto car = Car({0, 0, 10, 1});
    const struct {
        nlohmann::json onStatic, onTerrain;
        float floor;
    } cases[] = {
        {Hit(3), Hit(5), 5},
        {Hit(6), Hit(5), 6},
        {Hit(4), Miss(), 4},
        {Miss(), Hit(-2), -2},
        {Miss(), Miss(), -100000},
    };
    for (const auto& c : cases) {
        Recording().Clear();
        Program("SpatialQueriesSystem.SyncRaycastByCollisionGroup", Answer::Sequence({c.onStatic, c.onTerrain}));
        EXPECT_FLOAT_EQ(CallNet<float>("VehicleFloor", car, Engine::Vector4{1, 2, 10, 1}), c.floor);
        auto rays = CallsOf("SpatialQueriesSystem.SyncRaycastByCollisionGroup");
        ASSERT_EQ(rays.size(), 2u);
        EXPECT_EQ(rays[0].arguments[2], "Static");
        EXPECT_EQ(rays[1].arguments[2], "Terrain");
        EXPECT_FLOAT_EQ(rays[0].arguments[0]["Z"].get<float>(), 12.5f) << "from 2.5 m above";
        EXPECT_FLOAT_EQ(rays[0].arguments[1]["Z"].get<float>(), 2.0f) << "to 8 m below";
    }
    Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
    EXPECT_FLOAT_EQ(CallNet<float>("VehicleFloor", Engine::Handle<Engine::IScriptable>(npc.Get()), Engine::Vector4{1, 2, 10, 1}), -100000);
}

TEST_F(RemoteCars, PropsAheadOfAMovingCarArePushedFromABoxThatGrowsWithSpeed) {
    Load();
    Program("GameInstance.GetSpatialQueriesSystem", Answer::Object());
    Program("GameInstance.GetGameEffectSystem", Answer::Object());
    Program("Entity.IsAttached", Answer::Value(true));
    auto car = Car({100, 200, 5, 1});

    CallNetVoid("PushPropsAhead", car, Engine::Vector4{0.6f, 0.6f, 3.0f, 0}, 2.0f);
    EXPECT_TRUE(CallsOf("SpatialQueriesSystem.Overlap").empty()) << "below 1 m/s on the ground";

    // 10 m/s along +Y: depth 0.6 + 0.6 = 1.2, the centre 3.5 m ahead and 0.7 m up.
    Program("SpatialQueriesSystem.Overlap", Answer::Sequence({false, true}));
    CallNetVoid("PushPropsAhead", car, Engine::Vector4{0, 10, 0, 0}, 2.0f);
    auto boxes = CallsOf("SpatialQueriesSystem.Overlap");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].arguments[3], "Dynamic");
    EXPECT_EQ(boxes[1].arguments[3], "Destructible");
    const nlohmann::json& centre = boxes[0].arguments[0];
    EXPECT_NEAR(centre["X"].get<float>(), 100.0f, 1e-4);
    EXPECT_NEAR(centre["Y"].get<float>(), 203.5f, 1e-4);
    EXPECT_NEAR(centre["Z"].get<float>(), 5.7f, 1e-4);
    const nlohmann::json& half = boxes[0].arguments[1];
    EXPECT_NEAR(half["X"].get<float>(), 1.0f, 1e-5);
    EXPECT_NEAR(half["Y"].get<float>(), 1.2f, 1e-5);
    EXPECT_NEAR(half["Z"].get<float>(), 0.6f, 1e-5);
    EXPECT_NEAR(boxes[0].arguments[2]["Yaw"].get<float>(), 0.0f, 1e-4);
    auto effects = CallsOf("EffectSystem.RunStaticEffect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].arguments[0], "physicalImpulseSphere");
    EXPECT_FLOAT_EQ(effects[0].arguments[2].get<float>(), 2.0f);

    // 40 m/s along +X: the depth stops at 1.8; nothing in the box, nothing pushed.
    Recording().Clear();
    Program("SpatialQueriesSystem.Overlap", Answer::Value(false));
    CallNetVoid("PushPropsAhead", car, Engine::Vector4{40, 0, 0, 0}, 2.0f);
    boxes = CallsOf("SpatialQueriesSystem.Overlap");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].arguments[0]["X"].get<float>(), 104.1f, 1e-4);
    EXPECT_NEAR(boxes[0].arguments[1]["Y"].get<float>(), 1.8f, 1e-5);
    EXPECT_NEAR(boxes[0].arguments[2]["Yaw"].get<float>(), -90.0f, 1e-3);
    EXPECT_TRUE(CallsOf("EffectSystem.RunStaticEffect").empty());
}

TEST_F(RemoteCars, TheBoardGivesThePreviousRpmAndTakesTheNewValues) {
    Load();
    Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
    car->entityId = {0x2345678};
    car->rpm = 1500;
    Engine::Handle<Engine::IScriptable> entity(car.Get());
    Program("Entity.IsAttached", Answer::Value(true));
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 12.0f, 2500.0f, int32_t{3}, 7000.0f), 1500.0f);
    auto board = Engine::VehicleBlackboard(*car.Get());
    EXPECT_EQ(car->rpm, 2500.0f) << "the car's engine speed is the board's";
    EXPECT_EQ(board->GetFloat("SpeedValue"), 12.0f);
    EXPECT_EQ(board->GetInt("GearValue"), 3);
    EXPECT_EQ(board->GetFloat("RPMMax"), 7000.0f);

    board->SetFloat("RPMMax", 7000.5f);
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 13.0f, 2600.0f, int32_t{4}, 7000.0f), 2500.0f);
    EXPECT_EQ(board->GetFloat("RPMMax"), 7000.5f) << "a maximum within 1 stays";
    EXPECT_EQ(board->GetInt("GearValue"), 4);
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 13.0f, 2600.0f, int32_t{4}, 0.0f), 2600.0f);
    EXPECT_EQ(board->GetFloat("RPMMax"), 7000.5f) << "no maximum given";

    Program("Entity.IsAttached", Answer::Value(false));
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 1.0f, 1.0f, int32_t{1}, 0.0f), -1.0f) << "not attached";
    Program("Entity.IsAttached", Answer::Value(true));
    RemoveGameSystem("gameBlackboardSystem");
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 1.0f, 1.0f, int32_t{1}, 0.0f), -1.0f) << "no blackboard";
    EXPECT_EQ(car->rpm, 2600.0f);
    EXPECT_EQ(Errors(), "");
}

using InkStyle = BundleScripts;

// The widgets' setters in the order the kit calls them, with their arguments.
TEST_F(InkStyle, TheKitBuildsTintsAndPlacesItsWidgets) {
    Load();
    Program("SimpleButton.Create", Answer::Object());
    Program("HubTextInput.Create", Answer::Object());
    CallGlobalVoid("Vantorel.Tests.TestInkTree");
    EXPECT_EQ(CallsBeginning("inkText."),
              (std::vector<std::string>{
                  R"(inkText.SetFontFamily["base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily"])",
                  R"(inkText.SetFontStyle["Semi-Bold"])", R"(inkText.SetFontSize[48])", R"(inkText.SetText["Досье"])",
                  R"(inkText.SetHorizontalAlignment["Left"])", R"(inkText.SetVerticalAlignment["Center"])"}));
    const std::string atlas = std::to_string(Engine::ResourcePathHash("base\\gameplay\\gui\\common\\shapes\\atlas_shapes_sync.inkatlas"));
    EXPECT_EQ(CallsBeginning("inkImage."),
              (std::vector<std::string>{"inkImage.SetAtlasResource[{\"hash\":" + atlas + "}]", R"(inkImage.SetTexturePart["cell_bg"])", R"(inkImage.SetNineSliceScale[true])",
                                        R"(inkImage.SetNineSliceGrid[{"bottom":0.0,"left":0.0,"right":10.0,"top":0.0}])"}));
    EXPECT_EQ(CallsBeginning("inkWidget."),
              (std::vector<std::string>{
                  R"(inkWidget.SetTintColor[{"Alpha":1.0,"Blue":0.3476,"Green":0.3809,"Red":1.1761}])",
                  R"(inkWidget.SetAnchor["TopLeft"])", R"(inkWidget.Reparent[{"class":"inkCanvas"}])",
                  R"(inkWidget.SetTintColor[{"Alpha":1.0,"Blue":0.0902,"Green":0.0549,"Red":0.0549}])",
                  R"(inkWidget.SetOpacity[0.5])", R"(inkWidget.Reparent[{"class":"inkCanvas"}])",
                  R"(inkWidget.SetAnchor["Fill"])",
                  R"(inkWidget.SetTintColor[{"Alpha":1.0,"Blue":1.0,"Green":0.9647,"Red":0.3686}])",
                  R"(inkWidget.SetOpacity[0.25])", R"(inkWidget.Reparent[{"class":"inkCanvas"}])",
                  R"(inkWidget.SetAnchor["TopLeft"])", R"(inkWidget.SetMargin[{"bottom":0.0,"left":120.0,"right":0.0,"top":340.0}])",
                  R"(inkWidget.SetSize[{"X":1320.0,"Y":240.0}])"}));
    EXPECT_EQ(CallsBeginning("inkCustomController."),
              (std::vector<std::string>{R"(inkCustomController.SetName["play"])", R"(inkCustomController.Reparent[{"class":"inkCanvas"}])",
                                        R"(inkCustomController.SetName["name"])",
                                        R"(inkCustomController.Reparent[{"class":"inkCanvas"}])"}));
    EXPECT_EQ(CallsBeginning("SimpleButton.Set"),
              (std::vector<std::string>{R"(SimpleButton.SetText["Играть"])", R"(SimpleButton.SetWidth[400.0])"}));
    EXPECT_EQ(CallsBeginning("HubTextInput.Set"),
              (std::vector<std::string>{R"(HubTextInput.SetDefaultText["Имя"])", R"(HubTextInput.SetMaxLength[24])",
                                        R"(HubTextInput.SetWidth[600.0])"}));
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace ScriptFace

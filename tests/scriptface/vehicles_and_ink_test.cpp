// Remote cars as the bundle's scripts handle them (the floor under a car, props ahead of it, its
// blackboard), and the ink style kit's widgets.
#include <array>

#include "platform/engine/blackboards.h"
#include "platform/engine/box_world.h"
#include "platform/engine/game_world.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/memory.h"
#include "platform/engine/resource_path.h"
#include "tests/scriptface/bundle_fixture.h"

namespace ScriptFace {
namespace {

using ScriptVM::Answer;

// The scripts take the car as a plain IScriptable handle, so a script function has to tell for
// itself whether it was given a vehicle; a puppet passed instead gets the no-floor answer.
class RemoteCarScripts : public BundleScripts {
protected:
    Engine::Handle<Engine::IScriptable> Car(Engine::Vector4 at) {
        Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
        car->entityId = {0x2345678};
        car->SetWorldPosition(at);
        return Engine::Handle<Engine::IScriptable>(car.Get());
    }
};

// A box of the group whose top is at `top`, 1 m high, under the point (1, 2).
struct Slab {
    const char* group;
    float top;
    // The default puts the slab over X 0 to 2, around the point at X 1. With 3.5 it covers X 2.5
    // to 4.5 and a ray straight down passes beside it.
    float x = 1;
};

// The ray runs from 2.5 m above the point to 8 m below it, so with the point at Z 10 it covers Z
// 12.5 down to 2. A top at 1.5 is out of reach, and a slab from 12 to 13 holds the ray's start,
// which then is the hit itself (12.5). -100000 is the answer for no floor.
TEST_F(RemoteCarScripts, TheFloorIsTheHigherOfTheStaticAndTerrainHits) {
    Load();
    // The car stands at (0, 0) while the slabs cover Y 1 to 3, so the floor is looked for under
    // the point passed in the call, not under the car's own position.
    auto car = Car({0, 0, 10, 1});
    const struct {
        std::string what;
        std::vector<Slab> slabs;
        float floor;
    } cases[] = {
        {"terrain above static", {{"Static", 3}, {"Terrain", 5}}, 5},
        {"static above terrain", {{"Static", 6}, {"Terrain", 5}}, 6},
        {"static only", {{"Static", 4}}, 4},
        {"terrain only", {{"Terrain", 2.5f}}, 2.5f},
        {"below the ray's end (8 m down)", {{"Terrain", 1.5f}}, -100000},
        {"beside the point", {{"Static", 6, 3.5f}}, -100000},
        {"another group", {{"Dynamic", 6}}, -100000},
        {"the ray starts inside (2.5 m up)", {{"Static", 13}}, 12.5f},
        {"nothing", {}, -100000},
    };
    for (const auto& c : cases) {
        // The boxes belong to the world, not to the case. Left standing, the static slab at 6 of
        // the second case would hide the one at 4 that the third expects.
        Engine::ClearWorldBoxes();
        // A box is given by its centre and half extents: a top at 5 makes a centre at Z 4.5 with
        // 0.5 to each side, so the slab fills Z 4 to 5.
        for (const Slab& slab : c.slabs) Engine::AddWorldBox(slab.group, {{slab.x, 2, slab.top - 0.5f, 1}, {1, 1, 0.5f, 0}});
        EXPECT_FLOAT_EQ(CallNet<float>("VehicleFloor", car, Engine::Vector4{1, 2, 10, 1}), c.floor) << c.what;
    }
    Engine::Handle<Engine::NPCPuppet> npc = Engine::MakeHandle<Engine::NPCPuppet>();
    EXPECT_FLOAT_EQ(CallNet<float>("VehicleFloor", Engine::Handle<Engine::IScriptable>(npc.Get()), Engine::Vector4{1, 2, 10, 1}), -100000)
        << "no vehicle";
    EXPECT_EQ(Errors(), "");
}

// The box ahead of a car at (100, 200, 5): at 10 m/s along +Y it is 1.2 m deep, centred 3.5 m
// ahead and 0.7 m up, 1 m to each side (X 99 to 101, Y 202.3 to 204.7, Z 5.1 to 6.3); at 40 m/s
// along +X it is 1.8 m deep, centred 4.1 m ahead and turned (X 102.3 to 105.9, Y 199 to 201).
TEST_F(RemoteCarScripts, PropsAheadOfAMovingCarArePushedFromABoxThatGrowsWithSpeed) {
    Load();
    // The script reaches RunStaticEffect through the effect system, so the getter must answer an
    // object and the call must be allowed. Both are set once, before the loop, and have to outlast
    // the clearing of the recording in each case.
    Program("GameInstance.GetGameEffectSystem", Answer::Object());
    Allow("EffectSystem.RunStaticEffect");
    auto car = Car({100, 200, 5, 1});
    const struct {
        std::string what;
        Engine::Vector4 velocity;
        const char* group;
        // Its faces lie 5 cm from the centre, and touching the box is enough. At Y 204.74 the cube
        // begins at 204.69, inside the front edge at 204.7; at 204.8 it begins at 204.75 and is
        // missed. At Z 5.0 it ends at 5.05, below the box's 5.1.
        Engine::Vector4 prop;  // a cube of 10 cm
        bool pushed;
    } cases[] = {
        {"slow", {0.6f, 0.6f, 3.0f, 0}, "Dynamic", {100, 201, 5.7f, 1}, false},
        {"a prop at the front edge", {0, 10, 0, 0}, "Dynamic", {100, 204.74f, 5.7f, 1}, true},
        {"just beyond the front edge", {0, 10, 0, 0}, "Destructible", {100, 204.8f, 5.7f, 1}, false},
        {"a breakable prop at the side", {0, 10, 0, 0}, "Destructible", {100.9f, 203, 5.7f, 1}, true},
        {"a wall is no prop", {0, 10, 0, 0}, "Static", {100, 203.5f, 5.7f, 1}, false},
        {"under the box", {0, 10, 0, 0}, "Dynamic", {100, 203.5f, 5.0f, 1}, false},
        {"fast: the deep end along +X", {40, 0, 0, 0}, "Dynamic", {105.94f, 200, 5.7f, 1}, true},
        {"fast: beyond the side", {40, 0, 0, 0}, "Dynamic", {104.1f, 201.1f, 5.7f, 1}, false},
    };
    for (const auto& c : cases) {
        // The effects are counted from the recording, so a push of an earlier case would be
        // counted again here.
        Recording().Clear();
        Engine::ClearWorldBoxes();
        Engine::AddWorldBox(c.group, {c.prop, {0.05f, 0.05f, 0.05f, 0}});
        CallNetVoid("PushPropsAhead", car, c.velocity, 2.0f);
        auto effects = CallsOf("EffectSystem.RunStaticEffect");
        // One prop gives exactly one effect. The assertion ends the test on a wrong count, as
        // effects[0] is read below.
        ASSERT_EQ(effects.size(), c.pushed ? 1u : 0u) << c.what;
        if (!c.pushed) continue;
        EXPECT_EQ(effects[0].arguments[0], "physicalImpulseSphere");
        // The third argument of the effect is the 2.0 given to PushPropsAhead, passed on
        // unchanged.
        EXPECT_FLOAT_EQ(effects[0].arguments[2].get<float>(), 2.0f);
    }
    EXPECT_EQ(Errors(), "");
}

// ApplyVehicleBoard returns the engine speed the car had before the call and stores the new one,
// so each call here checks what the previous one left: 1500, then 2500, then 2600. It returns -1
// when it can't apply the values.
TEST_F(RemoteCarScripts, TheBoardGivesThePreviousRpmAndTakesTheNewValues) {
    Load();
    Engine::Handle<Engine::VehicleObject> car = Engine::MakeHandle<Engine::VehicleObject>();
    car->entityId = {0x2345678};
    car->rpm = 1500;
    Engine::Handle<Engine::IScriptable> entity(car.Get());
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 12.0f, 2500.0f, int32_t{3}, 7000.0f), 1500.0f);
    auto board = Engine::VehicleBlackboard(*car.Get());
    EXPECT_EQ(car->rpm, 2500.0f) << "the car's engine speed is the board's";
    EXPECT_EQ(board->GetFloat("SpeedValue"), 12.0f);
    EXPECT_EQ(board->GetInt("GearValue"), 3);
    EXPECT_EQ(board->GetFloat("RPMMax"), 7000.0f);

    // The stored maximum is moved to 7000.5, so the 7000 sent next differs by only 0.5 and must
    // not overwrite it.
    board->SetFloat("RPMMax", 7000.5f);
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 13.0f, 2600.0f, int32_t{4}, 7000.0f), 2500.0f);
    EXPECT_EQ(board->GetFloat("RPMMax"), 7000.5f) << "a maximum within 1 stays";
    EXPECT_EQ(board->GetInt("GearValue"), 4);
    // Zero means that no maximum was sent. It is far more than 1 away from 7000.5, so the
    // tolerance alone would not keep the old value.
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 13.0f, 2600.0f, int32_t{4}, 0.0f), 2600.0f);
    EXPECT_EQ(board->GetFloat("RPMMax"), 7000.5f) << "no maximum given";

    car->attachState = 0;
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 1.0f, 1.0f, int32_t{1}, 0.0f), -1.0f) << "not attached";
    // The car is attached again, so that the next -1 can come only from the missing blackboard
    // system.
    car->attachState = Engine::Entity::kAttached;
    RemoveGameSystem("gameBlackboardSystem");
    EXPECT_FLOAT_EQ(CallNet<float>("ApplyVehicleBoard", entity, 1.0f, 1.0f, int32_t{1}, 0.0f), -1.0f) << "no blackboard";
    // Both refused calls carried an engine speed of 1; the car still has 2600, so a refusal leaves
    // it untouched.
    EXPECT_EQ(car->rpm, 2600.0f);
    EXPECT_EQ(Errors(), "");
}

using InkStyle = BundleScripts;

// Gives null both for an index past the end and for a child of another type, so callers need a
// single null check before they read the widget's own fields.
template <class Widget>
Widget* ChildAs(const Engine::InkCompoundWidget& parent, size_t index) {
    return index < parent.children.size() ? dynamic_cast<Widget*>(parent.children[index].Get()) : nullptr;
}

// The expected channels are rounded decimals, hence the tolerance of 0.0001. A channel may lie
// above 1, as the red of the title does (1.1761), so values must not be clamped to 0 to 1.
void ExpectColour(const Engine::HDRColor& colour, std::array<float, 4> expected, const char* what) {
    EXPECT_NEAR(colour.Red, expected[0], 1e-4) << what;
    EXPECT_NEAR(colour.Green, expected[1], 1e-4) << what;
    EXPECT_NEAR(colour.Blue, expected[2], 1e-4) << what;
    EXPECT_NEAR(colour.Alpha, expected[3], 1e-4) << what;
}

// The tree the kit builds: its widgets in order under the canvas, each as the kit set it.
TEST_F(InkStyle, TheKitBuildsTintsAndPlacesItsWidgets) {
    Load();
    auto root = CallGlobal<Engine::Handle<Engine::IScriptable>>("Vantorel.Tests.TestInkTree");
    // Script errors are checked before the tree, so that a failed script is reported by its own
    // message and not as a null canvas.
    ASSERT_EQ(Errors(), "");
    auto* canvas = dynamic_cast<Engine::InkCompoundWidget*>(root.Get());
    ASSERT_NE(canvas, nullptr);
    // The count is asserted because children[1] is read below without the bounds check of ChildAs.
    ASSERT_EQ(canvas->children.size(), 5u);
    // A child holds its parent weakly and has to lock it to compare; each link must lead back to
    // this very canvas.
    for (const auto& child : canvas->children) EXPECT_EQ(child->parent.Lock().Get(), canvas);

    auto* title = ChildAs<Engine::InkText>(*canvas, 0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Досье");
    EXPECT_EQ(title->fontFamily, "base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily");
    EXPECT_EQ(title->fontStyle, Engine::CName("Semi-Bold"));
    EXPECT_EQ(title->fontSize, 48);
    EXPECT_EQ(title->horizontalAlignment, 0) << "left";
    EXPECT_EQ(title->verticalAlignment, 1) << "centre";
    EXPECT_EQ(title->anchor, 0) << "top left";
    ExpectColour(title->tint, {1.1761f, 0.3809f, 0.3476f, 1}, "red");

    // Tint and opacity belong to the base widget, so the rectangle needs no cast and its type is
    // checked by name.
    auto* backdrop = canvas->children[1].Get();
    EXPECT_EQ(backdrop->GetNativeType()->Name(), "inkRectangle");
    ExpectColour(backdrop->tint, {0.054902f, 0.054902f, 0.090196f, 1}, "ink");
    EXPECT_FLOAT_EQ(backdrop->opacity, 0.5f);

    auto* cell = ChildAs<Engine::InkImage>(*canvas, 2);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->atlas.hash, Engine::ResourcePathHash("base\\gameplay\\gui\\common\\shapes\\atlas_shapes_sync.inkatlas"));
    EXPECT_EQ(cell->texturePart, Engine::CName("cell_bg"));
    EXPECT_TRUE(cell->nineSliceScale);
    EXPECT_EQ(cell->nineSliceGrid.right, 10.0f);
    EXPECT_EQ(cell->nineSliceGrid.left + cell->nineSliceGrid.top + cell->nineSliceGrid.bottom, 0.0f);
    ExpectColour(cell->tint, {0.368627f, 0.964706f, 1, 1}, "cyan");
    EXPECT_FLOAT_EQ(cell->opacity, 0.25f);
    EXPECT_EQ(cell->anchor, 0) << "placed: top left instead of fill";
    // Placing a widget turns the position into left and top margins, which count from the top left
    // anchor checked above.
    EXPECT_EQ(cell->margin.left, 120.0f);
    EXPECT_EQ(cell->margin.top, 340.0f);
    EXPECT_EQ(cell->size.X, 1320.0f);
    EXPECT_EQ(cell->size.Y, 240.0f);

    const struct {
        size_t index;
        const char* name;
        const char* label;
        float width;
    } controllers[] = {{3, "play", "Играть", 400}, {4, "name", "Имя", 600}};
    for (const auto& c : controllers) {
        auto* tree = ChildAs<Engine::InkCompoundWidget>(*canvas, c.index);
        ASSERT_NE(tree, nullptr) << c.name;
        EXPECT_EQ(tree->name, Engine::CName(c.name));
        EXPECT_EQ(tree->size.X, c.width) << c.name;
        auto* label = ChildAs<Engine::InkText>(*tree, 0);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->text, c.label);
    }
    // The controllers' notes come in the order of the tree and repeat the name, label and width
    // found there.
    EXPECT_EQ(Notes(), (std::vector<std::string>{"button play Играть 400", "input name Имя 24 600"}));
}

TEST_F(InkStyle, AWidgetMovesToTheEndOfItsNewParent) {
    Load();
    auto root = CallGlobal<Engine::Handle<Engine::IScriptable>>("Vantorel.Tests.TestInkTree");
    auto* canvas = dynamic_cast<Engine::InkCompoundWidget*>(root.Get());
    ASSERT_NE(canvas, nullptr);
    // The handle is a copy, not a reference into the list: after the first move children[0] is
    // another widget, and after the last one no parent holds the title.
    Engine::Handle<Engine::InkWidget> title = canvas->children[0];
    auto panel = Engine::MakeHandle<Engine::InkCompoundWidget>();
    title->Reparent(panel.Get());
    EXPECT_EQ(canvas->children.size(), 4u);
    ASSERT_EQ(panel->children.size(), 1u);
    EXPECT_EQ(panel->children[0].Get(), title.Get());
    EXPECT_EQ(title->parent.Lock().Get(), panel.Get());
    // Moving back takes the title out of the panel and appends it to the canvas; its old place at
    // index 0 is not restored.
    title->Reparent(canvas);
    EXPECT_TRUE(panel->children.empty());
    EXPECT_EQ(canvas->children.back().Get(), title.Get()) << "at the end";
    // A null parent only detaches: the canvas drops from 5 children to 4 and the title's parent
    // link is empty.
    title->Reparent(nullptr);
    EXPECT_EQ(canvas->children.size(), 4u);
    EXPECT_FALSE(title->parent.Lock());
}

}  // namespace
}  // namespace ScriptFace

// The preview figure: the player's open side, the figure's place on the ground ahead, what it is
// built from per avatar mode and gender, its spawn, and turns gathered into 3-degree steps.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/appearance.h"
#include "platform/engine/delay_system.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/resource_loads.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/rotations.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/characters/stage_fixture.h"

namespace Characters {
namespace {

using Engine::String;

// Returns a copy of the value at the property's offset. The property must exist and T must be its
// real type, as neither is checked.
template <class T>
T Field(const Object& object, const char* name) {
    const Engine::Property* property = object->GetType()->FindProperty(name);
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(object.Get()) +
                                       property->offset);
}

// Calls the script side of the figure through small test functions, with the player at the origin
// for the open side and the place, so that the expected numbers can be read directly as offsets
// from him.
class PreviewFigure : public StageSuite {
protected:
    float OpenSide(float heading) {
        return Bundle().CallGlobal<float>("Vantorel.Tests.Stage.TestOpenSide", 0.0f, 0.0f, 0.0f,
                                          heading);
    }
    Engine::Vector4 Place(float heading) {
        return Bundle().CallGlobal<Engine::Vector4>("Vantorel.Tests.Stage.TestFigurePlace", 0.0f,
                                                    0.0f, 0.0f, heading);
    }
    // By default the figure goes 5 m north of the origin with heading 0, for tests that care about
    // what is built and not where.
    Object Spawn(const std::string& body, Engine::Vector4 place = {0, 5, 0, 1}, float heading = 0) {
        return Bundle().CallGlobal<Object>("Vantorel.Tests.Stage.TestSpawnFigure", String(body),
                                           place, heading);
    }
    Object BlueprintOf(const Object& figure) {
        return Bundle().CallGlobal<Object>("Vantorel.Tests.Stage.TestFigureBlueprint", figure);
    }
    bool FromParts(const Object& figure) {
        return Bundle().CallGlobal<bool>("Vantorel.Tests.Stage.TestFigureFromParts", figure);
    }
    std::string Look(const Object& figure) {
        return Bundle().CallGlobal<String>("Vantorel.Tests.Stage.TestFigureLook", figure).c_str();
    }
    // Looks the figure up in the world by the id it stores, so a null handle means that nothing
    // was spawned under that id.
    static Engine::Handle<Engine::Entity> EntityOf(const Object& figure) {
        return Engine::FindWorldEntity(Field<Engine::EntityID>(figure, "id"));
    }
};

TEST_F(PreviewFigure, TheOpenSideIsTheFirstStepWithAFreeLine) {
    Floor(0, 0, 0, 50);
    EXPECT_FLOAT_EQ(OpenSide(90), 90) << "step 0: no turn";
    // A wall 3 m north, x -4..4: the lines of 0, 22.5 and 45 meet it; 67.5 ends short of it.
    Box({0, 3.1f, 1.5f, 1}, {4, 0.1f, 1.5f, 0});
    // The wall's near face is at y = 3. The line at 45 degrees meets it at x = -3, inside the
    // wall; the one at 67.5 is at y = 1.66 when it passes x = -4, so it goes by the wall's end.
    EXPECT_FLOAT_EQ(OpenSide(0), 67.5f);
    // Five steps of 22.5 from -45 lead to 67.5, since the lines at -45, -22.5, 0, 22.5 and 45 all
    // meet the wall.
    EXPECT_FLOAT_EQ(OpenSide(-45), 67.5f) << "counted from the current heading";
    EXPECT_FLOAT_EQ(OpenSide(90), 90);
    // Walled in on every side: the player keeps his heading.
    for (float side : {-3.0f, 3.0f}) {
        Box({side, 0, 1.5f, 1}, {0.1f, 3, 1.5f, 0});
        Box({0, side, 1.5f, 1}, {3, 0.1f, 1.5f, 0});
    }
    EXPECT_FLOAT_EQ(OpenSide(30), 30);
}

TEST_F(PreviewFigure, TheFigureStandsFiveMetresAheadOnTheGroundThere) {
    struct Case {
        const char* name;
        float top;  // of a slab under the place 5 m west of the player
        float z;
    };
    // The slab lies under the figure's place and not under the player, whose height is 0. The rows
    // stay just inside the search range, 2.9 m up and 3.9 m down, and the last goes just outside
    // it at 4.1 m down.
    const Case cases[] = {
        {"a step down", -0.5f, -0.5f},
        {"a rise 2.9 m up", 2.9f, 2.9f},
        {"3.9 m down", -3.9f, -3.9f},
        {"nothing within 4 m below: the player's height", -4.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slabs add up, and the one at 2.9 m would otherwise lie above the lower slabs of the
        // later rows.
        Engine::ClearWorldBoxes();
        Floor(-5, 0, c.top, 1);
        Engine::Vector4 place = Place(90);
        EXPECT_NEAR(place.X, -5, 1e-4);
        EXPECT_NEAR(place.Y, 0, 1e-4);
        EXPECT_NEAR(place.Z, c.z, 1e-4);
    }
}

struct Built {
    const char* mode;
    bool female;  // the player's body
    const char* body;
    const char* record;
    const char* path;  // "" for the record's own template
    bool lookKept;
};

// A stored look is used in look mode when the record starts "L:1:", and then its own gender letter
// decides, even against the player's body. With no look, with "L:2:f" or in npc mode the figure is
// a citizen of the player's gender and no look is kept.
TEST_F(PreviewFigure, TheRecordFollowsTheAvatarModeTheStoredLookAndTheGender) {
    const Built rows[] = {
        {"look", false, "L:1:f:abc", "Character.VantorelLookFemale",
         "vantorelrp\\avatar\\look_wa.ent", true},
        {"look", true, "L:1:m:abc", "Character.VantorelLookMale", "vantorelrp\\avatar\\look_ma.ent",
         true},
        {"look", true, "", "Character.CitizenRichFemaleCasual", "", false},
        {"look", false, "", "Character.CitizenRichMaleCasual", "", false},
        {"look", false, "L:2:f", "Character.CitizenRichMaleCasual", "", false},
        {"npc", true, "L:1:m:abc", "Character.CitizenRichFemaleCasual", "", false},
    };
    for (const Built& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + (row.female ? " female " : " male ") + row.body);
        Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value(row.mode));
        SetFemale(row.female);
        Object figure = Spawn(row.body);
        ASSERT_TRUE(figure);
        Object blueprint = BlueprintOf(figure);
        EXPECT_EQ(Field<Engine::TweakDBID>(blueprint, "recordID"), Engine::TweakDBIdOf(row.record));
        // A hash of 0 means that no template path was set, which leaves the choice to the record.
        EXPECT_EQ(Field<Engine::ResRef>(blueprint, "templatePath").hash,
                  *row.path ? Engine::ResourcePathHash(row.path) : 0);
        EXPECT_EQ(Look(figure), row.lookKept ? row.body : "");
        EXPECT_FALSE(FromParts(figure));
        Engine::Handle<Engine::Entity> entity = EntityOf(figure);
        ASSERT_TRUE(entity) << "spawned";
        EXPECT_EQ(entity->record, Engine::TweakDBIdOf(row.record));
    }
}

TEST_F(PreviewFigure, TheFigureIsATaggedDynamicSpawnFacingThePlayer) {
    // 90 is the player's heading, towards -X, and the figure must be turned by 180 to face him:
    // heading 270 has the forward (1, 0).
    Object figure = Spawn("", {-5, 0, 0.5f, 1}, 90);
    Engine::Handle<Engine::Entity> entity = EntityOf(figure);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->tags, std::vector<Engine::CName>{Engine::CName("VantorelPreview")});
    Engine::Vector4 at = entity->WorldPosition();
    EXPECT_NEAR(at.X, -5, 1e-4);
    EXPECT_NEAR(at.Z, 0.5f, 1e-4);
    Engine::Vector4 forward = Engine::Rotate(entity->WorldOrientation(), {0, 1, 0, 0});
    EXPECT_NEAR(forward.X, 1, 1e-4) << "heading 270 looks back east at the player";
    EXPECT_NEAR(forward.Y, 0, 1e-4);
    Object blueprint = BlueprintOf(figure);
    EXPECT_TRUE(Field<bool>(blueprint, "alwaysSpawned"));
    EXPECT_FALSE(Field<bool>(blueprint, "persistState"));
    EXPECT_FALSE(Field<bool>(blueprint, "persistSpawn"));
}

TEST_F(PreviewFigure, InPartsModeTheAvatarBodyModuleBuildsTheFigureInThePreviewSlot) {
    // Forgetting the loads makes the first spawn meet a resource that is not ready. It falls back
    // to a citizen, and the frame begun in between lets the load finish for the second spawn.
    Engine::ResetResourceLoads();
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("parts"));
    Bundle().Allow("VantorelAvatarAssembler.SetPlan");
    SetFemale(true);
    const std::string body = "s:body:100:sa:root:1";
    Object plain = Spawn(body);
    EXPECT_FALSE(FromParts(plain)) << "the slots' resource is still loading";
    EXPECT_EQ(Field<Engine::TweakDBID>(BlueprintOf(plain), "recordID"),
              Engine::TweakDBIdOf("Character.CitizenRichFemaleCasual"));
    Engine::BeginFrame(0.016);
    Object built = Spawn(body);
    EXPECT_TRUE(FromParts(built));
    Object blueprint = BlueprintOf(built);
    EXPECT_EQ(Field<Engine::TweakDBID>(blueprint, "recordID"),
              Engine::TweakDBIdOf("Character.VantorelAvatarFemale"));
    EXPECT_EQ(Field<Engine::ResRef>(blueprint, "templatePath").hash,
              Engine::ResourcePathHash("vantorelrp\\avatar\\avatar_wa.ent"));
    // Compares the first five characters only, so the test does not depend on which slot was given
    // out.
    EXPECT_EQ(
        Engine::NamePool::Text(Field<Engine::CName>(blueprint, "appearanceName")).substr(0, 5),
        "slot_");
    Engine::Handle<Engine::Entity> entity = EntityOf(built);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->tags, std::vector<Engine::CName>{Engine::CName("VantorelPreview")});
}

TEST_F(PreviewFigure, InPartsModeWithoutAStoredPartsBodyThePlayersCapturedBodyIsBuilt) {
    Engine::ResetResourceLoads();
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("parts"));
    Bundle().Allow("VantorelAvatarAssembler.SetPlan");
    Object mesh = Engine::CreateComponent("entSkinnedMeshComponent", "own_torso");
    auto& torso = static_cast<Engine::SkinnedMeshComponent&>(*mesh.Get());
    torso.isEnabled = true;
    torso.meshAppearance = Engine::NamePool::Add("default");
    torso.chunkMask = 3;
    torso.mesh.path = 77;
    static_cast<Engine::Entity*>(player_.Get())
        ->AddComponent(Engine::Handle<Engine::Component>(&torso));
    // This figure is not looked at: the spawn is there to start the load of the slots' resource,
    // which the next frame completes.
    Spawn("");
    Engine::BeginFrame(0.016);
    // Neither an empty body nor a look record holds parts, so in both cases the plan has to come
    // from the player's own components.
    for (const char* stored : {"", "L:1:m:abc"}) {
        SCOPED_TRACE(stored);
        // Drops the calls of the spawns before, so that exactly one plan belongs to this row.
        Bundle().Recording().Clear();
        EXPECT_TRUE(FromParts(Spawn(stored)));
        std::vector<ScriptVM::RecordedCall> plans =
            Bundle().Recording().CallsOf("VantorelAvatarAssembler.SetPlan");
        ASSERT_EQ(plans.size(), 1u);
        // The plan must name the player's mesh with its path and appearance; the text after that
        // is left open.
        EXPECT_NE(plans[0].arguments[1].get<std::string>().find("s:own_torso:77:default:"),
                  std::string::npos);
    }
}

TEST_F(PreviewFigure, DragsTurnTheFigureOnlyOnceThreeDegreesGathered) {
    Object turn = Bundle().CallGlobal<Object>("Vantorel.Tests.Stage.TestTurn");
    struct Drag {
        float degrees;
        float turned;
    };
    // The total is handed out whole and starts again from 0: 1.0 + 1.5 = 2.5 gives nothing, and
    // 0.6 more gives 3.1. Had 0.1 been left over, -2.0 and -1.0 would reach just -2.9 and not
    // turn. Opposite drags cancel, as 2.5 and -2.5 do, exactly 3 is enough, and -7.5 is not cut
    // down to a multiple of 3.
    const Drag drags[] = {{1.0f, 0}, {1.5f, 0},  {0.6f, 3.1f}, {-2.0f, 0},   {-1.0f, -3.0f},
                          {2.5f, 0}, {-2.5f, 0}, {2.5f, 0},    {0.5f, 3.0f}, {-7.5f, -7.5f}};
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.degrees);
        EXPECT_NEAR(Bundle().CallMethod<float>(turn, "Add", drag.degrees), drag.turned, 1e-4);
    }
}

}  // namespace
}  // namespace Characters

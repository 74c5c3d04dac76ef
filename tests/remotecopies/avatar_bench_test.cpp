// The avatar bench in parts mode: the player's own body built into the bench slot beside a crowd
// citizen, ahead of the camera, the self test after it, and the keep in front of the camera with
// the first-person camera on the copy's chest.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/rotations.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/avatar_parts_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::Vector4;

const char* kCopyRecord = "Character.VantorelAvatarMale";
const char* kReferenceRecord = "Character.CitizenRichMaleCasual";

void ExpectNear(const Vector4& got, const Vector4& want, const std::string& what) {
    EXPECT_NEAR(got.X, want.X, 1e-3) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-3) << what;
    EXPECT_NEAR(got.Z, want.Z, 1e-3) << what;
}

// Where the entity looks, flat.
Vector4 Facing(const Engine::Entity& entity) { return Engine::Rotate(entity.WorldOrientation(), {0, 1, 0, 0}); }

class AvatarBench : public AvatarBodies {
protected:
    void SetUp() override {
        AvatarBodies::SetUp();
        Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("parts"));
        Program("NetworkGameSystem.AvatarBench", ScriptVM::Answer::Value(true));
        Engine::DefineMorphTargetResource(kFace, {kFaceBase, "fa_base"});
        Engine::DefineAppearanceResource(kChoices, {{"hair_01", {"hair_mesh_a"}, {}}});
        Body("OWN", {{"s", "body", 100, 0, "sa", "root", "", 1}, {"m", "face", kFace, 0, "", "root", "", 3}, {"p", "hair_01", kChoices}});
        // The plug-in's clone of the crowd citizen's record, as it makes it at the game's start.
        Engine::TweakDB& records = Engine::TweakDB::Get();
        records.CreateRecord(Engine::TweakDBIdOf(kCopyRecord), records.RecordType(Engine::TweakDBIdOf(kReferenceRecord)));
        bench_ = Engine::FindScriptableSystem(Engine::CName("Vantorel.Network.Managers.VantorelAvatarBench"));
        Engine::SetCameraPosition({10, 20, 1.7f, 1});
        Engine::SetCameraForward({1, 0, 0, 0});
    }

    void BenchTick() { CallMethodVoid(bench_, "Tick", network_); }

    // The own body sent, then bench ticks with a frame between them until its loads are done
    // and the bench copy stands; attached at the next world step.
    void StartBench() {
        CallMethodVoid(bench_, "OnOwnBodySent", network_, Engine::String("OWN"), Engine::String("parts"));
        BenchTick();
        EXPECT_FALSE(Spawned(kCopyRecord)) << "nothing of the body is loaded yet";
        for (int frame = 0; frame < 8 && !Spawned(kCopyRecord); ++frame) {
            NextFrame();
            BenchTick();
        }
        ASSERT_TRUE(Spawned(kCopyRecord));
    }

    static Engine::Handle<Engine::Entity> Spawned(const char* record) {
        for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
            if (entity->record == Engine::TweakDBIdOf(record)) return entity;
        }
        return {};
    }

    bool SelfTested() {
        std::vector<std::string> notes = Notes();
        return std::find(notes.begin(), notes.end(), "self test") != notes.end();
    }

    Engine::Handle<Engine::IScriptable> bench_;
};

TEST_F(AvatarBench, TheResolvedBodySpawnsAheadOfTheCameraFacingBackBesideACitizenAndSelfTestsTwoSecondsLater) {
    // Outside a session the game's delay system keeps the time, so frames drive it here.
    Program("VantorelMP_IsActive", ScriptVM::Answer::Value(false));
    ASSERT_NO_FATAL_FAILURE(StartBench());
    Engine::StepWorld(0.016f);
    // The camera at (10, 20, 1.7) looks east: ahead is +X, its right -Y.
    const struct {
        const char* record;
        Vector4 at;
    } cases[] = {
        {kCopyRecord, {12.2f, 20, 2.5f, 1}},
        {kReferenceRecord, {12.2f, 19, 2.5f, 1}},
    };
    for (const auto& c : cases) {
        Engine::Handle<Engine::Entity> entity = Spawned(c.record);
        ASSERT_TRUE(entity) << c.record;
        ExpectNear(entity->WorldPosition(), c.at, c.record);
        ExpectNear(Facing(*entity.Get()), {-1, 0, 0, 0}, std::string(c.record) + " faces the camera");
    }
    const auto plans = CallsOf("VantorelAvatarAssembler.SetPlan");
    ASSERT_FALSE(plans.empty());
    EXPECT_EQ(plans.back().arguments[0], "slot_0") << "the slot that the bench owns";
    Engine::BeginFrame(1.9);
    EXPECT_FALSE(SelfTested()) << "1.9 s after the spawn";
    Engine::BeginFrame(0.2);
    EXPECT_TRUE(SelfTested()) << "2.1 s after the spawn";
}

TEST_F(AvatarBench, TheKeptCopyStaysInFrontDressedLikeThePlayerWithTheCameraOnItsChestUntilTheBenchEnds) {
    const Engine::TweakDBID jacket = Engine::TweakDBIdOf("Items.Jacket_01_basic_01");
    Engine::WearInSlot(Engine::FindWorldEntity(Engine::EntityID{0x7}), Engine::TweakDBIdOf("AttachmentSlots.Outfit"), jacket);
    ASSERT_NO_FATAL_FAILURE(StartBench());
    Engine::StepWorld(0.016f);
    // The camera moved: at (-5, 8, 3) it looks north, its right +X.
    const Vector4 camera{-5, 8, 3, 1};
    Engine::SetCameraPosition(camera);
    Engine::SetCameraForward({0, 1, 0, 0});
    // Twice: the second keep reads a camera that the first one pitched.
    BenchTick();
    BenchTick();
    const struct {
        const char* record;
        float side;
    } cases[] = {
        {kCopyRecord, -0.5f},
        {kReferenceRecord, 1.0f},
    };
    for (const auto& c : cases) {
        Engine::Handle<Engine::Entity> entity = Spawned(c.record);
        ASSERT_TRUE(entity) << c.record;
        ExpectNear(entity->WorldPosition(), {camera.X + c.side, camera.Y + 3, camera.Z, 1}, c.record);
        ExpectNear(Facing(*entity.Get()), {0, -1, 0, 0}, std::string(c.record) + " faces the camera");
    }
    Engine::Handle<Engine::Entity> copy = Spawned(kCopyRecord);
    std::vector<Engine::SlottedItem> worn = Engine::SlottedItems(*copy.Get());
    ASSERT_EQ(worn.size(), 1u);
    EXPECT_EQ(worn[0].item, jacket);
    // Looking along the camera's forward the chest, 1.3 m above the copy's feet, is straight ahead.
    const Vector4 feet = copy->WorldPosition();
    const float ahead = feet.Y - camera.Y;
    const float rise = feet.Z + 1.3f - camera.Z;
    const float length = std::hypot(ahead, rise);
    ExpectNear(CallGlobal<Vector4>("Vantorel.Tests.Bench.TestCameraLooks"), {0, ahead / length, rise / length, 0},
               "the camera on the chest, yaw kept");
    for (int tick = 2; tick < 6000; ++tick) BenchTick();
    EXPECT_FALSE(Spawned(kCopyRecord)) << "gone after 6000 ticks";
    EXPECT_FALSE(Spawned(kReferenceRecord));
    ExpectNear(CallGlobal<Vector4>("Vantorel.Tests.Bench.TestCameraLooks"), {0, 1, 0, 0}, "the camera level again");
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace RemoteCopies

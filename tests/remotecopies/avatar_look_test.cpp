// Look mode: a copy spawns from the look, layer or ITP template of its owner's gender once a look
// body came, a crowd citizen before that; a copy from elsewhere is replaced once, never while
// seated and at most 8 times per body; the look is tried until the plug-in confirms it or 8 times,
// and the copy stays hidden until it is built and dressed, or 12 or 40 ticks passed.
#include <string>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/game_world.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_sync_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using ScriptVM::Answer;

// Drives the sync in look mode with profile lines and ticks while the plug-in's natives give
// programmed answers, then checks the spawn spec, the respawn requests, the ApplyLook calls and
// whether the copy is shown. A test sends the profile before it spawns the copy, because
// SpawnFromSpec reads the spec at that moment and the template path it sets is how a look copy
// differs from a crowd one. PropertyOf reads a spec's field at its reflected offset with no check,
// so the property must exist and T must be its exact type.
template <class T>
T PropertyOf(const Handle<IScriptable>& object, const char* name) {
    const Engine::Property* property = object->GetType()->FindProperty(name);
    return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(object.Get()) + property->offset);
}

class AvatarLook : public RemoteSync {
protected:
    void SetUp() override {
        RemoteSync::SetUp();
        Program("NetworkGameSystem.AvatarMode", Answer::Value("look"));
    }

    // The handle is empty when there is no look template to spawn from: no profile, a body that is
    // not a look, or the crowd look switched on.
    Handle<IScriptable> Spec(const std::string& netId) {
        return CallMethod<Handle<IScriptable>>(Sync(), "LookSpec", Engine::String(netId));
    }

    // As the plug-in spawns a copy: from the look spec when there is one, else a crowd citizen.
    Handle<Engine::Entity> SpawnFromSpec(const std::string& netId) {
        Handle<IScriptable> spec = Spec(netId);
        Handle<Engine::Entity> copy = SpawnCopy(netId);
        // Without a spec the copy keeps the template SpawnCopy gave it and so counts as a crowd
        // copy in later ticks.
        if (spec) copy->templatePath = PropertyOf<Engine::ResRef>(spec, "templatePath").hash;
        return copy;
    }

    // Counts lines that contain the text, not occurrences: a line that holds it twice adds one.
    int LogsWith(const std::string& text) {
        int found = 0;
        for (const std::string& line : Logs()) found += line.find(text) != std::string::npos;
        return found;
    }
};

// layer, itp and crowd are the answers of AnimLayerOn, AnimLayerItp and LookCrowd. An empty record
// means that no spec is expected, and path is then not looked at.
struct SpecRow {
    const char* body;
    bool layer;
    bool itp;
    bool crowd;
    const char* record;  // "" for none
    const char* path;
};

TEST_F(AvatarLook, TheSpecFollowsTheBodysGenderAndTheLayerNatives) {
    // The ITP template needs both natives: with itp on but layer off, the fifth row still gets the
    // plain look.
    const SpecRow rows[] = {
        {"L:1:f", false, false, false, "Character.VantorelLookFemale", "vantorelrp\\avatar\\look_wa.ent"},
        {"L:1:m", false, false, false, "Character.VantorelLookMale", "vantorelrp\\avatar\\look_ma.ent"},
        {"L:1:m", true, false, false, "Character.VantorelLayerMale", "vantorelrp\\avatar\\look_layer_ma.ent"},
        {"L:1:f", true, true, false, "Character.VantorelItpFemale", "vantorelrp\\avatar\\look_itp_wa.ent"},
        {"L:1:m", false, true, false, "Character.VantorelLookMale", "vantorelrp\\avatar\\look_ma.ent"},
        {"L:1:f", false, false, true, "", ""},
        {"s:body:11:default:root:1", false, false, false, "", ""},
    };
    for (const SpecRow& row : rows) {
        SCOPED_TRACE(std::string(row.body) + (row.layer ? " layer" : "") + (row.itp ? " itp" : "") + (row.crowd ? " crowd" : ""));
        // All three answers are set anew for each row, so none carries over from the row before.
        Program("NetworkGameSystem.AnimLayerOn", Answer::Value(row.layer));
        Program("NetworkGameSystem.AnimLayerItp", Answer::Value(row.itp));
        Program("NetworkGameSystem.LookCrowd", Answer::Value(row.crowd));
        // The profile's own gender is m in every row, so the female records can only come from the
        // third field of the look body.
        Line(std::string("PROFILE|1000|m|||") + row.body);
        Handle<IScriptable> spec = Spec("1000");
        if (!*row.record) {
            EXPECT_FALSE(spec);
            continue;
        }
        ASSERT_TRUE(spec);
        EXPECT_EQ(PropertyOf<Engine::TweakDBID>(spec, "recordID"), Engine::TweakDBIdOf(row.record));
        EXPECT_EQ(PropertyOf<Engine::ResRef>(spec, "templatePath").hash, Engine::ResourcePathHash(row.path));
    }
    EXPECT_FALSE(Spec("4242")) << "no profile";
}

TEST_F(AvatarLook, ACrowdCopyWaitsForALookBodyAndIsThenReplacedOnce) {
    Line("PROFILE|1000|m|||s:body:11:default:root:1");
    // A parts body gives no spec in look mode, so this copy is the crowd citizen.
    Handle<Engine::Entity> copy = SpawnFromSpec("1000");
    EXPECT_EQ(copy->record, Engine::TweakDBIdOf("Character.CitizenRichMaleCasual"));
    Ticks(10);
    EXPECT_TRUE(Respawned().empty()) << "no look body, no replacement";
    EXPECT_TRUE(CallsOf("NetworkGameSystem.ApplyLook").empty());

    Line("PROFILE|1000|m|||L:1:m");
    // Five ticks with the same unsuitable copy in the world must still make a single request.
    Ticks(5);
    EXPECT_EQ(Respawned(), std::vector<std::string>{"1000"}) << "once per copy";
    EXPECT_EQ(LogsWith("[avatar] respawn 1000 with its own body"), 1);
    EXPECT_TRUE(CallsOf("NetworkGameSystem.ApplyLook").empty()) << "not on the copy that goes";

    // The test plays the plug-in's part here: the old copy goes and its successor spawns from the
    // spec that now exists.
    Engine::RemoveWorldEntity(copy->entityId);
    SpawnFromSpec("1000");
    Ticks(3);
    EXPECT_EQ(Respawned().size(), 1u) << "the look copy stays";
    EXPECT_FALSE(CallsOf("NetworkGameSystem.ApplyLook").empty());
}

TEST_F(AvatarLook, WithTheCrowdLookACrowdCopyKeepsItsBodyAndTakesTheLook) {
    Program("NetworkGameSystem.LookCrowd", Answer::Value(true));
    Line("PROFILE|1000|m|||L:1:m");
    SpawnFromSpec("1000");
    Ticks(3);
    EXPECT_TRUE(Respawned().empty());
    // ApplyLook has no programmed answer, so the look is not confirmed and each of the three ticks
    // tries again.
    EXPECT_EQ(CallsOf("NetworkGameSystem.ApplyLook").size(), 3u);
}

TEST_F(AvatarLook, ASeatedCopyIsNeverReplacedAndOthersAtMost8TimesPerBody) {
    Line("PROFILE|1000|m|||L:1:m");
    // Twelve rounds each bring a copy that would be replaced; the requests stop after the eighth,
    // and the last four copies stay as they are.
    for (int i = 0; i < 12; ++i) {
        Respawn("1000");
        Ticks(2);
    }
    EXPECT_EQ(Respawned().size(), 8u);
    EXPECT_EQ(LogsWith("[avatar] respawn 1000 with its own body"), 8);

    Line("PROFILE|2000|f|||L:1:f");
    SpawnCar("3000");
    // The mount arrives before the copy spawns, so no tick sees the copy unseated. Owner 2000 has
    // had no respawns yet, so the limit of 8 cannot be the reason for the zero below.
    Line("MOUNT|2000|3000|seat_front_left|0");
    SpawnCopy("2000");
    Ticks(10);
    EXPECT_EQ(LogsWith("[avatar] respawn 2000"), 0);
}

TEST_F(AvatarLook, TheLookIsTriedUntilItTakesHiddenUntilThenAndTheClothesGoOnAfterIt) {
    Engine::TweakDBID head = Engine::TweakDBIdOf("AttachmentSlots.Head");
    Engine::TweakDBID hat = Engine::TweakDBIdOf("Items.Cap_01_basic_01");
    Line("PROFILE|1000|m|" + Hex(head) + ":" + Hex(hat) + "||L:1:m");
    Handle<Engine::Entity> copy = SpawnFromSpec("1000");
    // The two zeros are refusals and the 3 confirms, so the look takes on the third tick and the
    // hat goes on by the fourth.
    Program("NetworkGameSystem.ApplyLook", Answer::Sequence({0, 0, 3}));
    Ticks(1);
    EXPECT_FALSE(copy->shown) << "hidden from the first try";
    Ticks(1);
    EXPECT_TRUE(Engine::SlottedItems(*copy.Get()).empty()) << "no clothes before the look";
    Ticks(1);
    EXPECT_EQ(CallsOf("NetworkGameSystem.ApplyLook").size(), 3u);
    EXPECT_TRUE(HasLog("[avatar] look for 1000: result 3 after 3 tries"));
    Ticks(1);
    EXPECT_EQ(CallsOf("NetworkGameSystem.ApplyLook").size(), 3u) << "applied once";
    ASSERT_EQ(Engine::SlottedItems(*copy.Get()).size(), 1u) << "dressed after the look";
    EXPECT_EQ(Engine::SlottedItems(*copy.Get())[0].item, hat);
}

TEST_F(AvatarLook, ALookThatNeverConfirmsCountsAsAppliedAfter8Tries) {
    Line("PROFILE|1000|m|||L:1:m");
    SpawnFromSpec("1000");
    // Four ticks more than the limit, to show that no ninth try follows.
    Ticks(12);
    EXPECT_EQ(CallsOf("NetworkGameSystem.ApplyLook").size(), 8u);
    EXPECT_TRUE(HasLog("[avatar] look for 1000: result 0 after 8 tries"));
}

// shownAfter is the tick count expected in the log line and also makes the owner's id; flag is the
// text after "built" in that line.
struct ShowRow {
    const char* name;
    bool built;
    int visualDelay;  // frames until a worn item's visual attaches; negative: never
    int shownAfter;
    const char* flag;
};

TEST_F(AvatarLook, AnAppliedLookShowsOnceBuiltAndDressedOrAfter12Or40Ticks) {
    const ShowRow rows[] = {
        {"built and dressed", true, 0, 2, "true"},
        {"built, clothes never show", true, -1, 12, "true"},
        {"never built", false, 0, 40, "false"},
    };
    Engine::TweakDBID head = Engine::TweakDBIdOf("AttachmentSlots.Head");
    Engine::TweakDBID hat = Engine::TweakDBIdOf("Items.Cap_01_basic_01");
    for (const ShowRow& row : rows) {
        SCOPED_TRACE(row.name);
        // This setting is global, which is why the end of the test puts it back to 0 for the tests
        // that follow.
        Engine::SetSlotVisualDelay(row.visualDelay);
        // The ids become 1002, 1012 and 1040, so no row meets the state or log lines of another.
        std::string netId = std::to_string(1000 + row.shownAfter);
        Line("PROFILE|" + netId + "|m|" + Hex(head) + ":" + Hex(hat) + "||L:1:m");
        Handle<Engine::Entity> copy = SpawnFromSpec(netId);
        Program("NetworkGameSystem.ApplyLook", Answer::Value(1));
        Program("NetworkGameSystem.LookBuilt", Answer::Value(row.built));
        Ticks(1);
        std::string shown = "[avatar] look for " + netId + ": shown after " + std::to_string(row.shownAfter) + " ticks, built " + row.flag;
        // With the tick above this makes shownAfter ticks in all, and the copy must still be
        // hidden: the tick that applies the look is not part of the logged number. For the second
        // row that means hidden after 12 ticks and shown by 14.
        Ticks(row.shownAfter - 1);
        EXPECT_FALSE(copy->shown);
        EXPECT_FALSE(HasLog(shown));
        Ticks(2);
        EXPECT_TRUE(copy->shown);
        EXPECT_EQ(LogsWith(shown), 1);
        Engine::ClearWorldEntities();
        // Clearing the world took the local player too, so it is put back under the same id for
        // the next row.
        Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {0, -50, 0, 1});
    }
    Engine::SetSlotVisualDelay(0);
}

}  // namespace
}  // namespace RemoteCopies

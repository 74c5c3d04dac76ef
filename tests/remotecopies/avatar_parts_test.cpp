// Parts mode: the 32 appearance slots and their owners, the plan handed to the assembler, the
// spawn spec by gender, bounded respawns of copies that are not their owners' avatars, and
// customization choices read once.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/resource_path.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/avatar_parts_fixture.h"

namespace RemoteCopies {
namespace {

// Builds bodies under short names through a probe, hands them to owners with profile lines, and
// follows them from there: the spec reserves a slot and names it as the appearance, the assembler
// is given the plan for that slot, and ticks ask for a respawn of copies that do not carry it.
// Loads finish only when a frame begins, so what a call returns depends on whether a frame has
// passed since the resource was asked for. Tests that need slots at once call LoadSlots first.
constexpr uint64_t kFaceless = 310;  // a morph resource that names no base mesh

class AvatarParts : public AvatarBodies {
protected:
    void SetUp() override {
        AvatarBodies::SetUp();
        Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("parts"));
        Engine::DefineMorphTargetResource(kFace, {kFaceBase, "fa_base"});
        Engine::DefineMorphTargetResource(kFaceless, {0, ""});
        // hair_01 is the one definition in this resource; any other choice name, such as "nope" in
        // the last test, is not found in it.
        Engine::DefineAppearanceResource(kChoices, {{"hair_01", {"hair_mesh_a", "hair_mesh_b"}, {"over_1"}}});
        Body("B", {{"s", "body", 100, 0, "sa", "root", "", 1}});
    }

    // The owner's profile with body "B" and a copy of it in the world.
    void Owner(int netId) {
        // The last field carries just the name B, under which SetUp has already built the parts.
        Line("PROFILE|" + std::to_string(netId) + "|m||app|B");
        SpawnCopy(std::to_string(netId));
    }

    // Owner 1000's copy with a face morph in its body, as the assembler builds it into its slot.
    Engine::Handle<Engine::Entity> CopyBuiltFromItsSlot() {
        Body("F", {{"s", "body", 100, 0, "sa", "root", "", 1}, {"f", "eyes", 0, 0, "eyes_02"}});
        Line("PROFILE|1000|f||app|F");
        // Needed before the spec: until the slots' resource is loaded there is none, and the copy
        // could not be given a slot.
        LoadSlots();
        Engine::Handle<Engine::IScriptable> spec = AvatarSpec("1000");
        if (!spec) return {};
        Engine::Handle<Engine::Entity> copy = SpawnCopy("1000");
        // This is what makes the copy its owner's avatar. SpawnCopy alone leaves it without the
        // slot's appearance, and such a copy gets replaced.
        copy->appearance = SpecField<Engine::CName>(spec, "appearanceName");
        return copy;
    }

    // The entity and the returned handle refer to the same manager, so a test can read what was
    // applied to it after the ticks.
    static Engine::Handle<Engine::IScriptable> AddMorphManager(const Engine::Handle<Engine::Entity>& entity) {
        Engine::Handle<Engine::IScriptable> manager = Engine::CreateComponent("entMorphTargetManagerComponent", "morphs");
        entity->AddComponent(Engine::Handle<Engine::Component>(static_cast<Engine::Component*>(manager.Get())));
        return manager;
    }

    // Argument 1 of SetPlan is the plan's text; argument 0 is the slot's name.
    std::vector<std::string> SetPlans() {
        std::vector<std::string> plans;
        for (const auto& call : CallsOf("VantorelAvatarAssembler.SetPlan")) plans.push_back(call.arguments[1].get<std::string>());
        return plans;
    }
};

TEST_F(AvatarParts, NoSpecBeforeTheSlotsResourceLoadedThenEachOwnerKeepsItsOwnSlot) {
    Owner(1000);
    // This first request is also what starts the load.
    EXPECT_EQ(SpecSlot("1000"), "") << "the slots' resource is loading";
    NextFrame();
    EXPECT_EQ(SpecSlot("1000"), "slot_0");
    Owner(1001);
    EXPECT_EQ(SpecSlot("1001"), "slot_1");
    EXPECT_EQ(SpecSlot("1000"), "slot_0") << "the owner's own slot again";
    std::vector<uint64_t> loads = Engine::RequestedResourceLoads();
    // Four specs were asked for, and the resource was still loaded a single time.
    EXPECT_EQ(std::count(loads.begin(), loads.end(), Engine::ResourcePathHash("vantorelrp\\avatar\\avatar.app")), 1);
}

TEST_F(AvatarParts, AThirtyThirdOwnerGetsNoSlotWhileThirtyTwoCopiesStandAndAGoneOwnersSlotIsTakenOver) {
    LoadSlots();
    // Each owner's copy stays in the world, so no slot becomes free and the numbers run from
    // slot_0 to slot_31 in order.
    for (int i = 0; i < 32; ++i) {
        Owner(1000 + i);
        ASSERT_EQ(SpecSlot(std::to_string(1000 + i)), "slot_" + std::to_string(i));
    }
    Owner(1032);
    EXPECT_EQ(SpecSlot("1032"), "");
    EXPECT_TRUE(HasLog("[avatar] no free avatar slot for 1032"));
    for (const Engine::Handle<Engine::Entity>& entity : Engine::WorldEntities()) {
        if (entity->networkId == "1005") Engine::RemoveWorldEntity(entity->entityId);
    }
    // Owner 1005 held slot_5 and still has its profile, so it is the copy's absence that frees a
    // slot. The refusal a moment ago does not keep 1032 from getting it now.
    EXPECT_EQ(SpecSlot("1032"), "slot_5");
}

TEST_F(AvatarParts, ReservedOwnersKeepTheirSlotsWithoutACopy) {
    LoadSlots();
    Engine::Handle<Engine::IScriptable> bench = CallGlobal<Engine::Handle<Engine::IScriptable>>("Vantorel.Tests.Parts.TestBenchSpec",
                                                                                               Engine::String("B"));
    ASSERT_TRUE(bench);
    EXPECT_EQ(Engine::NamePool::Text(SpecField<Engine::CName>(bench, "appearanceName")), "slot_0");
    // The bench took slot_0, so these 31 owners fill slot_1 to slot_31 and all 32 are in use when
    // 1031 asks.
    for (int i = 0; i < 31; ++i) {
        Owner(1000 + i);
        ASSERT_EQ(SpecSlot(std::to_string(1000 + i)), "slot_" + std::to_string(i + 1));
    }
    Owner(1031);
    EXPECT_EQ(SpecSlot("1031"), "") << "the bench has no copy in the world, yet its slot stays its own";
}

TEST_F(AvatarParts, TheSpecNamesTheAvatarRecordTemplateAndSlotOfTheGender) {
    struct Case {
        const char* gender;
        const char* record;
        const char* templatePath;
        const char* log;
    };
    // In parts mode the gender comes from the profile line, and a value other than f, here x,
    // gives the male avatar. The owner gets slot 0 again for each new profile.
    const Case cases[] = {
        {"f", "Character.VantorelAvatarFemale", "vantorelrp\\avatar\\avatar_wa.ent", "[avatar] avatar 1000 slot 0, 1 parts, gender Female"},
        {"m", "Character.VantorelAvatarMale", "vantorelrp\\avatar\\avatar_ma.ent", "[avatar] avatar 1000 slot 0, 1 parts, gender Male"},
        {"x", "Character.VantorelAvatarMale", "vantorelrp\\avatar\\avatar_ma.ent", "[avatar] avatar 1000 slot 0, 1 parts, gender Male"},
    };
    LoadSlots();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gender);
        Line(std::string("PROFILE|1000|") + c.gender + "||app|B");
        Engine::Handle<Engine::IScriptable> spec = AvatarSpec("1000");
        ASSERT_TRUE(spec);
        EXPECT_EQ(SpecField<Engine::TweakDBID>(spec, "recordID"), Engine::TweakDBIdOf(c.record));
        EXPECT_EQ(SpecField<Engine::ResRef>(spec, "templatePath").hash, Engine::ResourcePathHash(c.templatePath));
        EXPECT_EQ(Engine::NamePool::Text(SpecField<Engine::CName>(spec, "appearanceName")), "slot_0");
        // Compares the newest log line, so the script must log nothing after this one while it
        // makes the spec.
        EXPECT_EQ(Logs().back(), c.log);
    }
    // Guards the call to back() below, which must not run on an empty list.
    ASSERT_FALSE(SetPlans().empty());
    EXPECT_EQ(CallsOf("VantorelAvatarAssembler.SetPlan").back().arguments[0].get<std::string>(), "slot_0");
}

TEST_F(AvatarParts, ThePlanHoldsTheMeshesWithTheMorphHeadsBaseMeshThenTheSkeletons) {
    // The skeleton is listed first but has to come last in the plan, while the meshes keep their
    // order. The p and f entries leave no trace in it.
    Body("P", {{"a", "hair", 21, 22, "", "root", "Head", 0},
               {"s", "body", 100, 0, "sa", "root", "", 1},
               {"p", "hair_01", kChoices},
               {"m", "face", kFace, 0, "default", "hair", "", 3},
               {"f", "eyes", 0, 0, "eyes_02"},
               {"g", "coat", 200, 0, "ca", "", "", 2},
               {"m", "jaw", kFaceless, 0, "ja", "root", "", 4},
               {"m", "brow", 999, 0, "", "root", "", 5}});  // no such resource
    // An m entry ends with its base mesh: 0 while that is unknown, the mesh's hash once found, 1
    // when the load ended without one. So face goes from 0 to 301 and its appearance from default
    // to fa_base, while jaw, which names no base mesh, and brow, whose resource does not exist, go
    // to 1 and keep their appearances.
    EXPECT_EQ(CallGlobal<Engine::String>("Vantorel.Tests.Parts.TestPlanOf", Engine::String("P")),
              "s:body:100:sa:root:1,m:face:300:default:hair:3:0,g:coat:200:ca::2,m:jaw:310:ja:root:4:0,m:brow:999::root:5:0,"
              "a:hair:21:22:root:Head")
        << "base meshes are not known before their loads finish";
    // The call above asked for the loads; this frame ends them, including the one for 999 that
    // finds nothing.
    NextFrame();
    EXPECT_EQ(CallGlobal<Engine::String>("Vantorel.Tests.Parts.TestPlanOf", Engine::String("P")),
              "s:body:100:sa:root:1,m:face:300:fa_base:hair:3:301,g:coat:200:ca::2,m:jaw:310:ja:root:4:1,m:brow:999::root:5:1,"
              "a:hair:21:22:root:Head");
}

TEST_F(AvatarParts, ACopyThatIsNotItsOwnersAvatarIsReplacedOncePerCopyAtMostFourTimes) {
    Owner(1000);
    Ticks(3);
    ASSERT_EQ(Respawned(), std::vector<std::string>{"1000"}) << "once for this copy";
    EXPECT_TRUE(HasLog("[avatar] parts resolved for 1000"));
    EXPECT_TRUE(HasLog("[avatar] respawn 1000 from its appearance parts"));
    // Six more copies after the first make seven that would need replacing. Only four requests are
    // made in total, the first one included, so the owner's last copies stay as they are.
    for (int again = 0; again < 6; ++again) {
        Respawn("1000");
        Ticks(2);
    }
    EXPECT_EQ(Respawned().size(), 4u);
}

TEST_F(AvatarParts, ASeatedCopyIsNeverReplacedForItsBody) {
    SpawnCar("9000");
    Owner(1000);
    Line("MOUNT|1000|9000|seat_front_left");
    Ticks(4);
    // Checks the premise: if the mount had not taken, the test would say nothing about seated
    // copies.
    ASSERT_TRUE(CallMethod<bool>(Sync(), "IsSeated", Engine::String("1000")));
    // The parts are ready, which in the test above was enough for a respawn, so the seat is what
    // holds it back here.
    EXPECT_TRUE(HasLog("[avatar] parts resolved for 1000"));
    EXPECT_FALSE(HasLog("[avatar] respawn 1000"));
}

TEST_F(AvatarParts, ACopyBuiltFromItsSlotStaysAndGetsItsFaceMorphsOnce) {
    Engine::Handle<Engine::Entity> copy = CopyBuiltFromItsSlot();
    ASSERT_TRUE(copy);
    // Added before the first tick, so the morph has something to act on when the sync gets to it.
    Engine::Handle<Engine::IScriptable> manager = AddMorphManager(copy);
    Ticks(4);
    EXPECT_TRUE(Respawned().empty());
    auto applied = static_cast<Engine::MorphTargetManagerComponent*>(manager.Get())->Applied();
    ASSERT_EQ(applied.size(), 1u) << "once";
    // The pair is the part's name and then its appearance: the entry f, "eyes", "eyes_02" is
    // applied as eyes, eyes_02.
    EXPECT_EQ(Engine::NamePool::Text(applied[0].first), "eyes");
    EXPECT_EQ(Engine::NamePool::Text(applied[0].second), "eyes_02");
}

TEST_F(AvatarParts, AFaceMorphThatDoesNotTakeIsLoggedWithWhatTheSwappedOrderAndThePlayerAnswer) {
    ASSERT_TRUE(CopyBuiltFromItsSlot());
    // Only the player gets a manager. The copy's own try and the swapped one therefore fail, while
    // the same morph on the player works, hence "swapped no, player yes".
    AddMorphManager(Engine::FindWorldEntity(Engine::EntityID{0x7}));
    Ticks(3);
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[avatar] face morph eyes_02 in eyes failed, swapped no, player yes"), 1)
        << "the copy has no morph-target manager; tried once";
}

TEST_F(AvatarParts, CustomizationChoicesAreReadOnceAndAMissingDefinitionIsLogged) {
    // Both choices name the same resource, but each asks for its own load, which makes the two
    // counted below.
    Body("C", {{"s", "body", 100, 0, "sa", "root", "", 1}, {"p", "hair_01", kChoices}, {"p", "nope", kChoices}});
    Line("PROFILE|1000|m||app|C");
    SpawnCopy("1000");
    Ticks(6);
    std::vector<uint64_t> loads = Engine::RequestedResourceLoads();
    EXPECT_EQ(std::count(loads.begin(), loads.end(), kChoices), 2) << "one load per choice, not per tick";
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[avatar] parts resolved for 1000"), 1);
    // A definition that is not found is logged as resource and name, and it does not stop the rest
    // of the body from being resolved. Six ticks must not repeat the line.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[avatar] no parts for 500:nope"), 1);
    EXPECT_TRUE(std::none_of(logs.begin(), logs.end(), [](const std::string& l) { return l.find("hair_01") != std::string::npos; }));
}

}  // namespace
}  // namespace RemoteCopies

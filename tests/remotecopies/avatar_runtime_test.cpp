// Runtime injection ("npc", "photomode", "vbody"): the owner's meshes and skeletons added to a
// crowd body by variant, the template's meshes hidden (also those that attach late), the
// clothes of a source put on a copy, and the avatar bench's citizens.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/attachment_slots.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/avatar_parts_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::NamePool::Text;


// An unnamed component gives an empty name, so it matches neither the vav_ prefix nor a lookup by
// name, and Text is not asked for a name that is not there.
std::string NameOf(Engine::Component* component) { return component->name.IsNone() ? "" : Text(component->name); }

// The entity's own components, one per line: name, kind, mesh, bind, and whether shown and loaded.
std::string Added(const Engine::Entity& entity) {
    auto& types = Engine::TypeSystem::Get();
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        Engine::Component* component = entity.components[i];
        std::string name = NameOf(component);
        // The prefix tells what the runtime added from what the template brought: root, body_mesh
        // and head_mesh are skipped, so a test can compare the whole text without listing the
        // template.
        if (!name.starts_with("vav_")) continue;
        Engine::Class* type = component->GetType();
        std::string line = name;
        // A component bound to nothing shows "-", which keeps it apart from one bound to a
        // skeleton by name.
        std::string bind = Engine::BindNameOf(component).IsNone() ? "-" : Text(Engine::BindNameOf(component));
        // The class is checked before each static_cast, because the cast itself checks nothing and
        // would read the rig or mesh fields of an unrelated component.
        if (type->IsA(types.GetClass("entAnimatedComponent"))) {
            auto* skeleton = static_cast<Engine::AnimatedComponent*>(component);
            line += " skeleton " + std::to_string(skeleton->rig.path) + "/" + std::to_string(skeleton->graph.path) + " on " + bind;
        } else if (type->IsA(types.GetClass("entSkinnedMeshComponent"))) {
            auto* mesh = static_cast<Engine::SkinnedMeshComponent*>(component);
            // A garment component also passes the skinned mesh check, so the two are told apart
            // inside this branch. The morph head of body R shows up here as a plain mesh, since
            // the runtime adds its base mesh.
            line += type->IsA(types.GetClass("entGarmentSkinnedMeshComponent")) ? " garment " : " mesh ";
            line += std::to_string(mesh->mesh.path) + " " + Text(mesh->meshAppearance) + " chunks " + std::to_string(mesh->chunkMask) +
                    " on " + bind + (mesh->isEnabled && mesh->appearanceLoaded ? "" : " (not shown)");
        } else {
            // The morph manager ends up here: the tests expect it as "vav_morph_manager other".
            line += " other";
        }
        lines.push_back(line);
    }
    // Sorting makes the text independent of the order in which the components were attached, so
    // the expected texts must list their lines alphabetically: vav_coat, vav_face, vav_hair and so
    // on.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Returns the first component with exactly this name, or null. The pointer is borrowed from the
// entity, so it must not be used once the entity is gone.
Engine::Component* Find(const Engine::Entity& entity, const std::string& name) {
    for (uint32_t i = 0; i < entity.componentCount; ++i) {
        if (NameOf(entity.components[i]) == name) return entity.components[i];
    }
    return nullptr;
}

// The class name must be that of a component class: CreateComponent returns a general scriptable
// handle and the cast below relies on the caller for the rest.
void Add(const Engine::Handle<Engine::Entity>& entity, const char* className, const char* name) {
    Engine::Handle<Engine::IScriptable> component = Engine::CreateComponent(className, name);
    entity->AddComponent(Engine::Handle<Engine::Component>(static_cast<Engine::Component*>(component.Get())));
}

// Whether the named component is switched on; fails the test when there is none.
bool Enabled(const Engine::Entity& entity, const std::string& name) {
    Engine::Component* component = Find(entity, name);
    // A missing component must fail here, because the false returned below would otherwise satisfy
    // a caller that expects the component to be hidden.
    EXPECT_NE(component, nullptr) << name;
    return component && component->isEnabled;
}

// Each test starts with the bodies of the base fixture plus body "R", which has one part of each
// kind that the runtime handles: a skeleton, plain skins, a garment and a morph head.
class AvatarRuntime : public AvatarBodies {
protected:
    // A crowd citizen's copy with the components of a character template.
    Engine::Handle<Engine::Entity> Citizen(const std::string& netId) {
        // The four components are what hiding has to sort out: two meshes that must go dark, and a
        // skeleton and a visual controller that must stay on.
        Engine::Handle<Engine::Entity> citizen = SpawnCopy(netId);
        Add(citizen, "entAnimatedComponent", "root");
        Add(citizen, "entSkinnedMeshComponent", "body_mesh");
        Add(citizen, "entMorphTargetSkinnedMeshComponent", "head_mesh");
        Add(citizen, "entVisualControllerComponent", "visual_controller");
        return citizen;
    }

    void SetUp() override {
        AvatarBodies::SetUp();
        // The face of body R names this morph resource and gives no appearance of its own, so the
        // "fa_base" in the injected component can come from nowhere but here.
        Engine::DefineMorphTargetResource(kFace, {kFaceBase, "fa_base"});
        // The binds cover the cases the tests look at. The skin names the owner's skeleton "hair"
        // and ends on vav_hair, the coat names none and the face names the unknown "nowhere", and
        // both of these end on root. The last number of a row comes back as the chunk mask, for
        // example 2 for the coat.
        Body("R", {{"a", "hair", 21, 22, "", "root", "Head", 0},
                   {"s", "skin", 100, 0, "sa", "hair", "", 1},
                   {"g", "coat", 200, 0, "ca", "", "", 2},
                   {"m", "face", kFace, 0, "", "nowhere", "", 3},
                   {"s", "shadow_body", 400, 0, "sh", "root", "", 4}});
        // Base meshes are known from here on.
        CallGlobal<Engine::String>("Vantorel.Tests.Parts.TestPlanOf", Engine::String("R"));
        // The plan is asked for once before and once after this frame. Variant 1 below expects the
        // base mesh 301 at its first injection, so the lookup has to be finished before a test
        // begins.
        NextFrame();
        CallGlobal<Engine::String>("Vantorel.Tests.Parts.TestPlanOf", Engine::String("R"));
    }
};

// The variant is a set of bits, and each case after the first sets one of them: 1 adds the morph
// head, 4 leaves out the shadow body, 8 leaves out the coat, and 16 binds the meshes to vav_shadow
// instead of root or vav_hair.
TEST_F(AvatarRuntime, EachVariantInjectsItsComponentsAndBindsToTheOwnersSkeletonsOrTheRoot) {
    struct Case {
        int variant;
        std::string added;
    };
    const std::string skeleton = "vav_hair skeleton 21/22 on root\n";
    const std::string manager = "vav_morph_manager other\n";
    const std::string coat = "vav_coat garment 200 ca chunks 2 on root\n";
    // Path 301 and fa_base belong to the base mesh, not to the morph resource that the body lists.
    const std::string face = "vav_face mesh 301 fa_base chunks 3 on root\n";
    const std::string shadow = "vav_shadow_body mesh 400 sh chunks 4 on root\n";
    const std::string skin = "vav_skin mesh 100 sa chunks 1 on vav_hair\n";
    // The pieces are joined in alphabetical order to match the sorted text of Added. Case 16
    // spells out its mesh lines because their binds differ from the shared strings.
    const Case cases[] = {
        {0, (coat + skeleton + manager + shadow + skin)},
        {1, (coat + face + skeleton + manager + shadow + skin)},
        {4, (coat + skeleton + manager + skin)},
        {8, (skeleton + manager + shadow + skin)},
        {16,
         ("vav_coat garment 200 ca chunks 2 on vav_shadow\n" + skeleton + manager + "vav_shadow_body mesh 400 sh chunks 4 on vav_shadow\n" +
          "vav_skin mesh 100 sa chunks 1 on vav_shadow\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // Each variant gets a fresh body, since components injected for the previous one would
        // still be listed by Added.
        Engine::Handle<Engine::Entity> citizen = Citizen("1000");
        CallGlobalVoid("Vantorel.Tests.Parts.TestApplyRuntime", Engine::Handle<Engine::IScriptable>(citizen), Engine::String("R"), c.variant);
        EXPECT_EQ(Added(*citizen.Get()), c.added);
        EXPECT_FALSE(Enabled(*citizen.Get(), "body_mesh")) << "the template's meshes are hidden";
        EXPECT_TRUE(Enabled(*citizen.Get(), "root"));
        // The next round spawns a copy under the same net id, so this one has to leave the world
        // first.
        Engine::RemoveWorldEntity(citizen->entityId);
    }
    EXPECT_EQ(Errors(), "");
}

// With bit 2 the runtime reuses a garment component that the template already has: t_coat takes
// the mesh, appearance, chunk mask and name of the owner's coat.
TEST_F(AvatarRuntime, WithBitTwoTheTemplatesGarmentTakesTheOwnersCoatAndNoNewOneIsAdded) {
    Engine::Handle<Engine::Entity> citizen = Citizen("1000");
    Add(citizen, "entGarmentSkinnedMeshComponent", "t_coat");
    // With a morph manager already on the entity, the runtime adds none, so the expected text has
    // no vav_morph_manager line, unlike the cases above.
    Add(citizen, "entMorphTargetManagerComponent", "morphs");
    CallGlobalVoid("Vantorel.Tests.Parts.TestApplyRuntime", Engine::Handle<Engine::IScriptable>(citizen), Engine::String("R"), 2);
    EXPECT_EQ(Added(*citizen.Get()),
              "vav_coat garment 200 ca chunks 2 on root\nvav_hair skeleton 21/22 on root\nvav_shadow_body mesh 400 sh chunks 4 on root\n"
              "vav_skin mesh 100 sa chunks 1 on vav_hair\n")
        << "the entity's own morph manager is kept";
    EXPECT_EQ(Find(*citizen.Get(), "t_coat"), nullptr) << "renamed";
}

// Hiding goes by class and by name: plain, morph target and garment meshes are switched off unless
// their name starts with vav_, while skeletons and controllers are not touched.
TEST_F(AvatarRuntime, HidingLeavesTheCopysOwnComponentsAndWhatIsNoMesh) {
    Engine::Handle<Engine::Entity> citizen = Citizen("1000");
    Add(citizen, "entSkinnedMeshComponent", "vav_mine");
    Add(citizen, "entGarmentSkinnedMeshComponent", "late_coat");
    CallGlobalVoid("Vantorel.Tests.Parts.TestHideAttached", Engine::Handle<Engine::IScriptable>(citizen));
    for (const char* hidden : {"body_mesh", "head_mesh", "late_coat"}) EXPECT_FALSE(Enabled(*citizen.Get(), hidden)) << hidden;
    for (const char* shown : {"vav_mine", "root", "visual_controller"}) EXPECT_TRUE(Enabled(*citizen.Get(), shown)) << shown;
}

// Clothes are copied by attachment slot. Head and Outfit stand for the clothing slots here, and
// the right-hand weapon slot for those that must be left behind.
TEST_F(AvatarRuntime, ACopyIsDressedInTheSourcesSevenClothingSlotsOnly) {
    Engine::Handle<Engine::Entity> player = Engine::FindWorldEntity(Engine::EntityID{0x7});
    const Engine::TweakDBID hat = Engine::TweakDBIdOf("Items.Cap_01_basic_01");
    const Engine::TweakDBID jacket = Engine::TweakDBIdOf("Items.Jacket_01_basic_01");
    const Engine::TweakDBID gun = Engine::TweakDBIdOf("Items.Preset_Unity_Default");
    Engine::WearInSlot(player, Engine::TweakDBIdOf("AttachmentSlots.Head"), hat);
    Engine::WearInSlot(player, Engine::TweakDBIdOf("AttachmentSlots.Outfit"), jacket);
    Engine::WearInSlot(player, Engine::TweakDBIdOf("AttachmentSlots.WeaponRight"), gun);
    Engine::Handle<Engine::Entity> copy = SpawnCopy("bench");
    CallGlobalVoid("Vantorel.Tests.Parts.TestDressLike", Engine::Handle<Engine::IScriptable>(player), Engine::Handle<Engine::IScriptable>(copy));
    std::vector<Engine::SlottedItem> worn = Engine::SlottedItems(*copy.Get());
    // This has to stop the test on a mismatch, because the next line reads both elements.
    ASSERT_EQ(worn.size(), 2u) << "no weapon";
    // The items are searched for by value, so the test does not depend on the order in which the
    // slots are filled.
    std::vector<uint64_t> items{worn[0].item.value, worn[1].item.value};
    EXPECT_NE(std::find(items.begin(), items.end(), hat.value), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), jacket.value), items.end());
}

// Here nothing calls the runtime directly: the mode, the profile line and the ticks have to bring
// about the injection, as they do in a session.
TEST_F(AvatarRuntime, ANewCopyIsInjectedOnceAndLateMeshesAreHiddenFor40Ticks) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("npc"));
    Line("PROFILE|1000|m||app|R");
    Engine::Handle<Engine::Entity> copy = Citizen("1000");
    Ticks(3);
    EXPECT_TRUE(HasLog("[avatar] morph heads resolved for 1000"));
    // Kept as a snapshot: a second injection would add lines to the text, or change them, and the
    // comparison after the next tick would show it.
    const std::string injected = Added(*copy.Get());
    EXPECT_NE(injected.find("vav_face mesh 301"), std::string::npos) << "the default variant takes the morph head";
    Add(copy, "entSkinnedMeshComponent", "late_one");
    Ticks(1);
    EXPECT_FALSE(Enabled(*copy.Get(), "late_one"));
    EXPECT_EQ(Added(*copy.Get()), injected) << "not injected twice";
    // The copy has seen 3 + 1 ticks by now and 44 after these, well past the 40 in which late
    // meshes are hidden. The test therefore shows that hiding stops, not the exact tick at which
    // it does.
    Ticks(40);
    Add(copy, "entSkinnedMeshComponent", "later_one");
    Ticks(1);
    EXPECT_TRUE(Enabled(*copy.Get(), "later_one")) << "no more hiding after 40 ticks";
}

// A profile that names another body than the one a copy was injected with leads to a respawn
// request, not to a second injection into the same entity.
TEST_F(AvatarRuntime, ACopyWithAnOlderBodyIsReplacedOnce) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("vbody"));
    Body("R2", {{"s", "skin", 101, 0, "sb", "root", "", 1}});
    Line("PROFILE|1000|m||app|R");
    SpawnCopy("1000");
    Ticks(2);
    // The copy already wears R after the two ticks above. Without them the new profile could
    // arrive before the first injection, and there would be no older body to replace.
    Line("PROFILE|1000|m||app|R2");
    Ticks(3);
    // Three ticks have passed since the profile changed, yet one request is recorded, so the
    // request is not repeated while the old copy is still there.
    EXPECT_EQ(Respawned(), std::vector<std::string>{"1000"});
    EXPECT_TRUE(HasLog("[avatar] respawn 1000 for its new body"));
    // The request alone brings no new copy into this world, so the test puts it there itself and
    // then checks that it gets skin 101 of R2 rather than skin 100 of R.
    Engine::Handle<Engine::Entity> again = Respawn("1000");
    Ticks(2);
    EXPECT_NE(Added(*again.Get()).find("vav_skin mesh 101 sb"), std::string::npos);
    // The replacement already has the current body, so it must not be asked for again.
    EXPECT_EQ(Respawned().size(), 1u);
}

// The bench starts from the message that the own body was sent, and its citizens are ordinary
// world entities with no net id for the test to look up. They are found by comparing the world
// before and after.
TEST_F(AvatarRuntime, TheBenchOutsidePartsModeShowsFiveVariantsInARowAheadOfTheCameraFor400Ticks) {
    Program("NetworkGameSystem.AvatarBench", ScriptVM::Answer::Value(true));
    Engine::SetCameraPosition({10, 20, 1.7f, 1});
    // Looking along +X makes the row easy to compute: ahead is +X, and the row runs along Y.
    Engine::SetCameraForward({1, 0, 0, 0});
    Engine::Handle<Engine::IScriptable> bench = Engine::FindScriptableSystem(Engine::CName("Vantorel.Network.Managers.VantorelAvatarBench"));
    CallMethodVoid(bench, "OnOwnBodySent", network_, Engine::String("R"), Engine::String("npc"));
    // The local player and other entities are already in the world, so their ids are noted before
    // the ticks that spawn the citizens.
    std::vector<Engine::EntityID> before;
    for (const auto& entity : Engine::WorldEntities()) before.push_back(entity->entityId);
    Ticks(3);
    std::vector<Engine::Handle<Engine::Entity>> citizens;
    for (const auto& entity : Engine::WorldEntities()) {
        if (std::find(before.begin(), before.end(), entity->entityId) == before.end()) citizens.push_back(entity);
    }
    ASSERT_EQ(citizens.size(), 5u);
    // World order says nothing about a citizen's place in the row. Sorting by falling Y puts the
    // citizen of variant 0 first, so that index i matches the tables below.
    std::sort(citizens.begin(), citizens.end(), [](const auto& a, const auto& b) { return a->WorldPosition().Y > b->WorldPosition().Y; });
    const char* faces[] = {"", "vav_face", "vav_face", "vav_face", "vav_face"};  // variants 0, 1, 3, 5, 7
    // Bit 4 leaves out the shadow body, which applies to variants 5 and 7; bit 1 adds the face,
    // which applies to all but variant 0.
    const bool shadows[] = {true, true, true, false, false};
    for (size_t i = 0; i < citizens.size(); ++i) {
        SCOPED_TRACE(i);
        Engine::Vector4 at = citizens[i]->WorldPosition();
        EXPECT_EQ(citizens[i]->record, Engine::TweakDBIdOf("Character.CitizenRichMaleCasual"));
        EXPECT_NEAR(at.X, 12.0f, 1e-3);
        // The row is centred on the camera, 2 ahead of it and 0.75 apart: from camera Y 20 the
        // five stand at 21.5, 20.75, 20, 19.25 and 18.5.
        EXPECT_NEAR(at.Y, 20.0f + 1.5f - 0.75f * static_cast<float>(i), 1e-3);
        std::string added = Added(*citizens[i].Get());
        EXPECT_EQ(added.find("vav_face") != std::string::npos, *faces[i] != 0);
        EXPECT_EQ(added.find("vav_shadow_body") != std::string::npos, shadows[i]);
    }
    // With the three ticks above this makes 403, so the citizens' time has run out whichever of
    // those ticks spawned them.
    Ticks(400);
    for (const auto& citizen : citizens) EXPECT_FALSE(Engine::FindWorldEntity(citizen->entityId)) << "gone after 400 ticks";
}

}  // namespace
}  // namespace RemoteCopies

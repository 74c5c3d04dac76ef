// The preview figure's dressing per avatar mode and what the editor and the look pass do to the
// preview: the shown character's stored clothes or the player's, a new figure for a changed worn
// list, the rebuild from parts and its limit, the face morphs of a figure from parts, the ticks
// of the plain body, the avatar slot given back, the preview off in the editor and on again after
// it, and the avatar bench's view of the player's own model.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/appearance.h"
#include "platform/engine/array_type.h"
#include "platform/engine/attachment_slots.h"
#include "platform/engine/camera_components.h"
#include "platform/engine/camera_system.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/menu_scenarios.h"
#include "platform/engine/mirror_editor.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/resource_loads.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/type_system.h"
#include "tests/characters/stage_flow_fixture.h"

namespace Characters {
namespace {

using Engine::TweakDBIdOf;
using Worn = std::set<std::pair<uint64_t, uint64_t>>;

const std::string kList = "LIST|3~8|Ann|Lee|f|||0|texas|12|";

// Returns a reference into the live script object, so assigning to it changes what the scripts
// read next. T must be the property's real type, because the bytes at its offset are reinterpreted
// without a check.
template <class T>
T& FieldIn(const Object& object, const char* name) {
    const Engine::Property* property = object->GetType()->FindProperty(name);
    EXPECT_NE(property, nullptr) << name;
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object.Get()) + property->offset);
}

// The slot is given without its "AttachmentSlots." prefix, the item with its full record name.
std::pair<uint64_t, uint64_t> Item(const std::string& slot, const std::string& item) {
    return {TweakDBIdOf("AttachmentSlots." + slot).value, TweakDBIdOf(item).value};
}

// Gathers slot and item hashes into a set, so comparisons do not depend on the order in which the
// slots were filled.
Worn Wears(const Engine::Handle<Engine::Entity>& entity) {
    Worn worn;
    for (const Engine::SlottedItem& item : Engine::SlottedItems(*entity.Get()))
        worn.insert({item.slot.value, item.item.value});
    return worn;
}

// Returns the first component of that name, or null when there is none; tests use the null to show
// that the figure has not been dressed.
Engine::Component* ComponentNamed(const Engine::Handle<Engine::Entity>& entity,
                                  const std::string& name) {
    for (uint32_t i = 0; i < entity->componentCount; ++i) {
        if (Engine::NamePool::Text(entity->components[i]->name) == name)
            return entity->components[i];
    }
    return nullptr;
}

// A mesh of the player's or the template's own, switched on.
Engine::MeshComponentBase& AddMesh(Engine::Entity& entity, const char* name, uint64_t mesh) {
    // The local handle ends with this function, so the reference handed back relies on the
    // component being held by the entity.
    Engine::Handle<Engine::IScriptable> made =
        Engine::CreateComponent("entSkinnedMeshComponent", name);
    auto& skinned = static_cast<Engine::SkinnedMeshComponent&>(*made.Get());
    skinned.isEnabled = true;
    skinned.meshAppearance = Engine::NamePool::Add("default");
    skinned.chunkMask = 3;
    skinned.mesh.path = mesh;
    entity.AddComponent(Engine::Handle<Engine::Component>(&skinned));
    return skinned;
}

// Gives the entity a manager whose Applied() list the test can read, to see when morphs were put
// on and which ones.
Engine::MorphTargetManagerComponent& AddMorphManager(Engine::Entity& entity) {
    Engine::Handle<Engine::IScriptable> made =
        Engine::CreateComponent("entMorphTargetManagerComponent", "morphs");
    auto& manager = static_cast<Engine::MorphTargetManagerComponent&>(*made.Get());
    entity.AddComponent(Engine::Handle<Engine::Component>(&manager));
    return manager;
}

// Adds to the stage flow fixture the avatar modes, the player's clothes and the means to look at
// the figure from outside. The bench answer is false by default, so the view of the player's own
// model stays out of the tests that do not ask for it.
class PreviewDress : public StageFlowSuite {
protected:
    void SetUp() override {
        StageFlowSuite::SetUp();
        Program("NetworkGameSystem.AvatarBench", ScriptVM::Answer::Value(false));
    }
    // Call this before OnStage: the resource loads are forgotten here, so the first figure is
    // spawned while the slots' resource is still loading and has to be replaced later.
    void PartsMode() {
        Engine::ResetResourceLoads();
        Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("parts"));
        Bundle().Recording().Allow("VantorelAvatarAssembler.SetPlan");
    }
    // Needs a spawned player, so the tests call it after OnStage.
    static void PlayerWears(const char* slot, const char* item) {
        Engine::WearInSlot(Engine::Handle<Engine::Entity>(Engine::LocalPlayer()),
                           TweakDBIdOf(std::string("AttachmentSlots.") + slot), TweakDBIdOf(item));
    }
    // The figures seen frame by frame for that long, in order.
    std::vector<Engine::EntityID> FiguresOver(double seconds) {
        std::vector<Engine::EntityID> seen;
        // Rounds the frame count because the division need not come out whole: 6.0 s gives 120
        // frames even if the quotient falls just below.
        for (int frame = 0; frame < std::lround(seconds / 0.05); ++frame) {
            Frames(0.05);
            const Engine::EntityID id = Bundle().CallMethod<Engine::EntityID>(System(), "FigureID");
            // Records an id when it differs from the last one seen. A frame without a figure would
            // therefore appear as an entry of its own with a zero hash.
            if (seen.empty() || !(seen.back() == id))
                seen.push_back(id);
        }
        return seen;
    }
    static Engine::Vector4 CameraForward() {
        Engine::Handle<Engine::IGameSystem> cameras = Engine::CurrentGameInstance()->GetSystem(
            Engine::TypeSystem::Get().GetClass("gameCameraSystem"));
        return Bundle().CallMethod<Engine::Vector4>(Object(cameras.Get()),
                                                    "GetActiveCameraForward");
    }
    // Reads the script array of slot owners straight from memory. An empty string marks a free
    // slot and is skipped, so an empty result means that no slot is held.
    std::vector<std::string> SlotOwners() {
        Object bodies =
            Bundle().CallStatic<Object>("Vantorel.Network.Managers.VantorelAvatarParts", "Get",
                                        Engine::ScriptGameInstance{Engine::CurrentGameInstance()});
        const Engine::Property* property = bodies->GetType()->FindProperty("owners");
        const auto* type = static_cast<const Engine::ArrayType*>(property->type);
        const void* owners = reinterpret_cast<const char*>(bodies.Get()) + property->offset;
        std::vector<std::string> held;
        for (uint32_t i = 0; i < Engine::ArrayType::Length(owners); ++i) {
            const auto* owner = static_cast<const std::string*>(type->At(owners, i));
            if (!owner->empty())
                held.push_back(*owner);
        }
        return held;
    }
};

// The shown character's record from its body on, and what the figure wears for it.
struct Clothes {
    const char* name;
    std::string record;
    Worn worn;
};

// The stored list uses other area names than the slots: OuterChest goes to Torso and Face to Eyes.
// Wrist is not worn by the figure, and entries without an item, "Legs=" and "Feet", are passed
// over. A record that ends in "|" has an empty list and leaves the figure bare; without the "|"
// the player's own clothes are used.
TEST_F(PreviewDress, TheLookFigureWearsTheStoredClothesOrElseThePlayers) {
    const Clothes cases[] = {
        {"a stored list",
         "L:1:f:look|Head=Items.Cap,OuterChest=Items.Jacket,UnderwearTop=Items.Bra,Face=Items.Mask,"
         "Wrist=Items.Watch,Legs=,Feet",
         {Item("Head", "Items.Cap"), Item("Torso", "Items.Jacket"),
          Item("UnderwearTop", "Items.Bra"), Item("Eyes", "Items.Mask")}},
        {"an empty stored list", "L:1:f:look|", {}},
        {"no worn field",
         "L:1:f:look",
         {Item("Chest", "Items.Shirt"), Item("Eyes", "Items.Glasses")}},
    };
    for (const Clothes& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up and taken down by hand so that no row sees the clothes or the figure of the one
        // before. The test framework's own SetUp and TearDown still run around the loop, so the
        // fixture must bear both being called repeatedly.
        SetUp();
        Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Value(2));
        Program("NetworkGameSystem.LookBuilt", ScriptVM::Answer::Value(true));
        OnStage(c.record);
        PlayerWears("Chest", "Items.Shirt");
        PlayerWears("Eyes", "Items.Glasses");
        Frames(2.0);
        ASSERT_TRUE(Figure());
        EXPECT_TRUE(Figure()->shown);
        EXPECT_EQ(Wears(Figure()), c.worn);
        TearDown();
    }
}

TEST_F(PreviewDress, TheClothesGoOnOnceTheLookIsSet) {
    // The first two answers are 0, which keeps the figure waiting; the third is not 0 and lets the
    // clothes go on.
    Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Sequence({0, 0, 3}));
    Program("NetworkGameSystem.LookBuilt", ScriptVM::Answer::Value(false));
    OnStage("L:1:f:look|Head=Items.Cap");
    auto looks = [&] { return Bundle().CallsOf("NetworkGameSystem.ApplyLook").size(); };
    // Stops on the very frame of the second call, before a third can be made. The limit of 100
    // frames, 5 s, turns a call that does not come into a failed check instead of an endless loop.
    for (int frame = 0; frame < 100 && looks() < 2; ++frame)
        Frames(0.05);
    ASSERT_EQ(looks(), 2u);
    EXPECT_EQ(Wears(Figure()), Worn{});
    for (int frame = 0; frame < 100 && looks() < 3; ++frame)
        Frames(0.05);
    ASSERT_EQ(looks(), 3u);
    // No frame is run after the third call was seen, so the clothes must go on in the same step as
    // the answer.
    EXPECT_EQ(Wears(Figure()), Worn{Item("Head", "Items.Cap")});
}

TEST_F(PreviewDress, AChangedWornListBringsANewFigureAtTheNextTick) {
    Program("NetworkGameSystem.ApplyLook", ScriptVM::Answer::Value(2));
    Program("NetworkGameSystem.LookBuilt",
            ScriptVM::Answer::Value(false));  // the dressing keeps ticking
    OnStage("L:1:f:look|Head=Items.Cap");
    Frames(0.6);
    // The handle is kept so that the id can still be read after the figure has been removed from
    // the world.
    const Engine::Handle<Engine::Entity> first = Figure();
    ASSERT_TRUE(first);
    EXPECT_EQ(Wears(first), Worn{Item("Head", "Items.Cap")});
    Frames(0.5);
    EXPECT_EQ(Figure()->entityId, first->entityId) << "the same list keeps the figure";
    // Changes the list behind the preview's back, with no message or call to announce it. The
    // dressing has to notice the difference by itself on its next tick.
    FieldIn<Engine::String>(Bundle().CallMethod<Object>(System(), "GetShown"), "worn") =
        Engine::String("Head=Items.Hat");
    Frames(0.3);
    const Engine::Handle<Engine::Entity> second = Figure();
    ASSERT_TRUE(second);
    EXPECT_NE(second->entityId, first->entityId);
    EXPECT_FALSE(Engine::FindWorldEntity(first->entityId)) << "the old figure is deleted";
    Frames(1.0);
    EXPECT_EQ(Wears(second), Worn{Item("Head", "Items.Hat")});
    // The new figure must be compared with the new list; if the old one were kept for comparison,
    // it would be replaced again within this second.
    EXPECT_EQ(Figure()->entityId, second->entityId);
}

TEST_F(
    PreviewDress,
    APartsFigureIsBuiltOnceTheTemplateIsReadyThenWearsThePlayersClothesAndGetsItsMorphsSixTimes) {
    PartsMode();
    OnStage("s:body:100:sa:root:1,f:nose:nose_b");
    PlayerWears("Chest", "Items.Shirt");
    const Engine::EntityID crowd = Figure()->entityId;
    EXPECT_EQ(Figure()->record, TweakDBIdOf("Character.CitizenRichMaleCasual"))
        << "the slots' resource is still loading";
    Frames(0.55);
    ASSERT_TRUE(Figure());
    ASSERT_NE(Figure()->entityId, crowd);
    const Engine::Handle<Engine::Entity> built = Figure();
    EXPECT_EQ(built->record, TweakDBIdOf("Character.VantorelAvatarMale"));
    // Added right after the rebuild so that the applications from here on are recorded. The body's
    // "f:nose:nose_b" part must arrive as the pair nose and nose_b.
    Engine::MorphTargetManagerComponent& morphs = AddMorphManager(*built.Get());
    std::vector<int> morphFrames;
    // Runs 5 s and notes the frames in which the list of applied morphs grew. Six applications 0.5
    // s apart span 2.5 s, so there is time left in which a seventh would show.
    for (int frame = 1; frame <= 100; ++frame) {
        const size_t before = morphs.Applied().size();
        Frames(0.05);
        if (morphs.Applied().size() > before)
            morphFrames.push_back(frame);
    }
    EXPECT_EQ(Figure()->entityId, built->entityId) << "built from parts: no more rebuilds";
    EXPECT_EQ(Wears(built), Worn{Item("Chest", "Items.Shirt")});
    ASSERT_EQ(morphFrames.size(), 6u);
    // 0.5 s is ten frames of 0.05 s; one frame either way allows for times that do not fall
    // exactly on a frame.
    for (size_t i = 1; i < morphFrames.size(); ++i)
        EXPECT_NEAR(morphFrames[i] - morphFrames[i - 1], 10, 1)
            << "every 0.5 s, in frames of 0.05 s";
    EXPECT_EQ(morphs.Applied()[0], std::make_pair(Engine::CName("nose"), Engine::CName("nose_b")));
}

TEST_F(PreviewDress, AFigureThatTheTemplateNeverTakesIsRebuiltThreeTimes) {
    PartsMode();
    OnStage("f:nose:nose_b");  // no meshes: nothing for the avatar template to build
    const std::vector<Engine::EntityID> figures = FiguresOver(6.0);
    ASSERT_EQ(figures.size(), 4u) << "the first figure and its three rebuilds";
    // A zero hash would mean a frame with no figure, so this also shows that each rebuild replaces
    // the old figure without a visible gap.
    for (const Engine::EntityID& id : figures)
        EXPECT_TRUE(id.hash != 0);
    EXPECT_EQ(Figure()->record, TweakDBIdOf("Character.CitizenRichMaleCasual"));
}

// A slot is held under the name "preview" while the figure stands. Choosing a character ends the
// preview and must give the slot back, or it would stay taken with no figure using it.
TEST_F(PreviewDress, TheAvatarSlotOfAFigureFromPartsIsFreeOnceThePreviewIsOff) {
    PartsMode();
    OnStage("s:body:100:sa:root:1");
    Frames(0.55);
    EXPECT_EQ(Figure()->record, TweakDBIdOf("Character.VantorelAvatarMale"));
    EXPECT_EQ(SlotOwners(), std::vector<std::string>{"preview"});
    Server("SELECTED|8|Ann|Lee|f|||0|texas|12");
    EXPECT_FALSE(PreviewOn());
    EXPECT_EQ(SlotOwners(), std::vector<std::string>{});
}

TEST_F(PreviewDress, ThePlainBodyTakesThePlayersMeshesAndKeepsTheTemplatesHiddenForSixteenTicks) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("npc"));
    // The player's face has the second choice, nose_b, since current counts from 0.
    Engine::CustomizationChoice nose{
        .name = "nose", .morph = true, .names = {"nose_a", "nose_b"}, .current = 1};
    Engine::PlayerCustomization customization;
    customization.state = Engine::MakeCustomizationState({});
    customization.options[0] = {nose};
    Engine::SetPlayerCustomization(customization);
    OnStage();
    // The figure must receive a copy of this mesh under the same name with "vav_" in front, while
    // t_body stands in for a mesh of the figure's own template.
    AddMesh(*Engine::LocalPlayer().Get(), "own_torso", 77);
    const Engine::Handle<Engine::Entity> figure = Figure();
    Engine::MeshComponentBase& template_ = AddMesh(*figure.Get(), "t_body", 5);
    int tick = 0;
    int morphTick = 0;
    std::vector<int> reloads;
    for (int frame = 0; frame < 200; ++frame) {
        Frames(0.05);
        // A template mesh that is still on means that no dressing tick ran in this frame.
        // Switching it on again below makes the next tick visible, so the test counts ticks
        // without knowing their spacing. After the last tick it stays on and the remaining frames
        // are skipped.
        if (template_.isEnabled)
            continue;
        ++tick;
        template_.isEnabled = true;  // the template brings its mesh back
        auto* own =
            static_cast<Engine::SkinnedMeshComponent*>(ComponentNamed(figure, "vav_own_torso"));
        ASSERT_NE(own, nullptr) << "tick " << tick;
        EXPECT_EQ(own->mesh.path, 77u);
        // Works as a latch: the flag is cleared on each counted tick, so finding it set again
        // means the appearance was loaded anew since the previous one.
        if (own->appearanceLoaded)
            reloads.push_back(tick);
        own->appearanceLoaded = false;
        auto* morphs = static_cast<Engine::MorphTargetManagerComponent*>(
            ComponentNamed(figure, "vav_morph_manager"));
        ASSERT_NE(morphs, nullptr);
        // Keeps the first tick with a morph applied. The manager must already exist on tick 1, but
        // its list is filled on tick 2.
        if (morphTick == 0 && !morphs->Applied().empty())
            morphTick = tick;
        EXPECT_LE(morphs->Applied().size(), 1u) << "the morphs go on once";
    }
    EXPECT_EQ(tick, 16) << "hidden on every tick up to the 16th";
    EXPECT_EQ(morphTick, 2);
    EXPECT_EQ(reloads, (std::vector<int>{1, 4, 10}))
        << "loaded as it is dressed, again on ticks 4 and 10";
    EXPECT_EQ(Figure()->entityId, figure->entityId);
}

TEST_F(PreviewDress, ThePlainBodyWaitsForThePlayersMorphHeadAndWearsItsBaseMesh) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("npc"));
    Engine::ResetResourceLoads();
    // The player's head refers to a morph resource, 900, and the mesh to be worn, 901, is known
    // only from that resource. Its skin_a must also replace the component's own "default"
    // appearance.
    Engine::DefineMorphTargetResource(900, {.baseMesh = 901, .baseMeshAppearance = "skin_a"});
    OnStage();
    Engine::Handle<Engine::IScriptable> made =
        Engine::CreateComponent("entMorphTargetSkinnedMeshComponent", "head");
    auto& head = static_cast<Engine::MorphTargetSkinnedMeshComponent&>(*made.Get());
    head.isEnabled = true;
    head.meshAppearance = Engine::NamePool::Add("default");
    head.morphResource.path = 900;
    Engine::LocalPlayer()->AddComponent(Engine::Handle<Engine::Component>(&head));
    const Engine::Handle<Engine::Entity> figure = Figure();
    auto asked = [] { return Engine::RequestedResourceLoads().size(); };
    // Stops as soon as a load has been asked for, so the next checks fall between the request and
    // its answer. That is the moment in which the figure must not yet have a head.
    for (int frame = 0; frame < 40 && asked() == 0; ++frame)
        Frames(0.05);
    ASSERT_EQ(Engine::RequestedResourceLoads(), std::vector<uint64_t>{900});
    EXPECT_EQ(ComponentNamed(figure, "vav_head"), nullptr)
        << "not before the head's base mesh is known";
    for (int frame = 0; frame < 10 && !ComponentNamed(figure, "vav_head"); ++frame)
        Frames(0.05);
    auto* own = static_cast<Engine::SkinnedMeshComponent*>(ComponentNamed(figure, "vav_head"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->mesh.path, 901u);
    EXPECT_EQ(Engine::NamePool::Text(own->meshAppearance), "skin_a");
}

// The counterpart of the sixteen ticks: with nothing to put in its place, the template's mesh must
// not be hidden, or the figure would lose its body.
TEST_F(PreviewDress, WithoutMeshesOfThePlayersThePlainBodyStaysAsItIs) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("npc"));
    OnStage();
    Engine::MeshComponentBase& template_ = AddMesh(*Figure().Get(), "t_body", 5);
    Frames(3.0);
    EXPECT_TRUE(template_.isEnabled);
    EXPECT_EQ(ComponentNamed(Figure(), "vav_morph_manager"), nullptr);
}

TEST_F(PreviewDress, TheEditorTurnsThePreviewOffAndItsCloseOnAgain) {
    OnStage();
    const Engine::EntityID before = Figure()->entityId;
    ASSERT_TRUE(Ask("NewCharacter"));
    // The name has to be filled in before the first WizardNext and the origin before the second,
    // which opens the editor.
    SetText("draftName", "Ann");
    SetText("draftSurname", "Lee");
    ASSERT_TRUE(Ask("WizardNext"));
    SetText("draftOrigin", "texas");
    ASSERT_TRUE(Ask("WizardNext"));
    EXPECT_TRUE(Ask("IsInMirror"));
    EXPECT_FALSE(PreviewOn());
    EXPECT_FALSE(Engine::FindWorldEntity(before)) << "the figure is deleted";
    EXPECT_TRUE(Ask("IsOnStage")) << "the stage stays";
    Step(0.5);
    ASSERT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Entered);
    ASSERT_TRUE(Engine::CancelMirror());
    // Brackets the return of the preview: still off 0.45 s after the cancel, on again by 0.55 s,
    // with a newly spawned figure since the old one was deleted.
    Step(0.45);
    EXPECT_FALSE(PreviewOn());
    Step(0.1);
    EXPECT_TRUE(PreviewOn());
    ASSERT_TRUE(Figure());
    EXPECT_NE(Figure()->entityId, before);
}

TEST_F(PreviewDress, ThePreviewAloneCountsAsTheStage) {
    OnStage();
    // Clears the stage's own flag so that the preview is the one thing left to answer IsOnStage;
    // switching it off must then turn the answer to false.
    SetFlag("stageActive", false);
    EXPECT_TRUE(Ask("IsOnStage"));
    Bundle().CallMethodVoid(System(), "PreviewOff");
    EXPECT_FALSE(Ask("IsOnStage"));
}

TEST_F(PreviewDress,
       WithTheAvatarBenchThePlayersOwnModelIsShownFromTheFrontThreeSecondsAfterTheLookPass) {
    for (bool bench : {true, false}) {
        SCOPED_TRACE(bench ? "bench on" : "bench off");
        SetUp();
        Program("NetworkGameSystem.AvatarBench", ScriptVM::Answer::Value(bench));
        Program("NetworkGameSystem.LookRestore", ScriptVM::Answer::Value(true));
        SetEditorOptions({{{EditorOption("hair", 0, 0)}, {}, {}}});
        SpawnPlayer(90);  // at (1, 2, 3) facing -X
        // Puts the first-person camera 1.7 m above the feet and remembers the place, which must
        // stay unchanged until the bench view begins, and for good when the bench is off.
        Engine::SetCameraPosition({1, 2, 4.7f, 1});
        const Engine::Vector4 rest = Engine::CameraWorldPosition();
        // The hidden look pass puts the saved look on and closes.
        Server("SELECTED|4|Ann|Lee|f||hair:0:2|0");
        Step(2.6);
        ASSERT_TRUE(Engine::ReadyMirrorOptions());
        // Waits frame by frame for the editor to close, for at most 1 s, because the three seconds
        // are counted from there.
        for (int frame = 0; frame < 20 && Engine::MirrorEditorStep() != Engine::MirrorStep::Closed;
             ++frame)
            Step(0.05);
        ASSERT_EQ(Engine::MirrorEditorStep(), Engine::MirrorStep::Closed);
        // 2.9 s and then 0.2 s more put the switch between 2.9 and 3.1 s after the close.
        Step(2.9);
        EXPECT_LT(Apart(Engine::CameraWorldPosition(), rest), 0.001f) << "not yet";
        EXPECT_FALSE(Engine::ShowsThirdPersonBody());
        Step(0.2);
        EXPECT_EQ(Engine::ShowsThirdPersonBody(), bench);
        if (bench) {
            // 1.4 m ahead of his face, 1.6 + 0.05 m above his feet, looking back at 1 m up raised
            // by 1.4 * tan 25 degrees: level, give or take a tenth of a degree.
            EXPECT_LT(Apart(Engine::CameraWorldPosition(), {1 - 1.4f, 2, 3 + 1.65f, 1}), 0.001f);
            const Engine::Vector4 forward = CameraForward();
            EXPECT_NEAR(forward.X, 1, 0.001f);
            EXPECT_NEAR(forward.Y, 0, 0.001f);
            // 1.4 * tan 25 degrees is about 0.653, so the target lies 0.003 m above the camera and
            // the slope is about 0.002. At so small a slope the vector's length is practically 1
            // and needs no normalising.
            EXPECT_NEAR(forward.Z, (1.4f * std::tan(25 * 3.14159265f / 180) - 0.65f) / 1.4f,
                        0.001f);
        } else {
            EXPECT_LT(Apart(Engine::CameraWorldPosition(), rest), 0.001f);
        }
        TearDown();
    }
}

}  // namespace
}  // namespace Characters

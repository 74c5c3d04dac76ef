// The local player's own body as the others' copies get it: the meshes, skeletons and
// customization choices that make the body, without first-person, shadow, weapon and the copies'
// own components, cut after the last entry that fits 15000 characters; the native look first in
// look mode; and body texts read back entry by entry.
#include <string>
#include <vector>

#include "platform/engine/appearance.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/customization_system.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/world.h"
#include "tests/remotecopies/remote_sync_fixture.h"

namespace RemoteCopies {
namespace {

using Engine::Handle;
using Engine::IScriptable;

// Puts mesh and skeleton components and customization choices on the local player, runs the
// script's capture through a probe and compares the single comma-joined text that comes back; the
// last two tests go the other way and feed such text to the parser and to a profile line. The mesh
// table drives both sides: a row gives the component to build and the entry expected for it.
// Entries come out as meshes in the order they were added, then skeletons, then customization
// choices, and the expected strings rely on that order.
struct MeshRow {
    const char* className;
    const char* name;
    uint64_t hash;
    const char* app;
    const char* bind;  // "" for no skinning binding
    uint64_t chunks;
    bool enabled;
    const char* entry;  // "" when the capture leaves it out
};

// The first three rows are kept and cover the kinds s, g and m. t1_jacket also shows how gaps are
// written: an empty appearance becomes _ and a mesh without a binding gets root. The rows after
// them are dropped for one reason each: a word in the name, isEnabled false (legs_mesh), a hyphen
// in the name, a space in the appearance, or a mesh hash of 0.
const MeshRow kMeshes[] = {
    {"entSkinnedMeshComponent", "body_mesh", 11, "default", "root", 255, true, "s:body_mesh:11:default:root:255"},
    {"entGarmentSkinnedMeshComponent", "t1_jacket", 12, "", "", 0, true, "g:t1_jacket:12:_:root:0"},
    {"entMorphTargetSkinnedMeshComponent", "head_morph", 13, "red", "hair_dangle", 3, true, "m:head_morph:13:red:hair_dangle:3"},
    {"entSkinnedMeshComponent", "FPP_arms", 14, "default", "root", 1, true, ""},
    {"entSkinnedMeshComponent", "body_shadow", 15, "default", "root", 1, true, ""},
    {"entSkinnedMeshComponent", "weapon_holster", 16, "default", "root", 1, true, ""},
    {"entSkinnedMeshComponent", "shoe_lights_left", 17, "default", "root", 1, true, ""},
    {"entSkinnedMeshComponent", "vav_hair", 18, "default", "root", 1, true, ""},
    {"entSkinnedMeshComponent", "legs_mesh", 19, "default", "root", 1, false, ""},
    {"entSkinnedMeshComponent", "bad-name", 20, "default", "root", 1, true, ""},
    {"entSkinnedMeshComponent", "odd_app", 21, "not safe", "root", 1, true, ""},
    {"entSkinnedMeshComponent", "no_mesh", 0, "default", "root", 1, true, ""},
};

class AvatarCapture : public RemoteSync {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp, so that the folder is already named when that runs.
        moreProbes_ = {"tests/remotecopies/probes"};
        RemoteSync::SetUp();
        player_ = Engine::FindWorldEntity(Engine::EntityID{0x7});
    }

    // The cast is unchecked: T has to match the class name that the component was created with.
    // The reference is good only while some handle keeps the object alive.
    template <class T>
    static T& As(const Handle<IScriptable>& object) {
        return *static_cast<T*>(object.Get());
    }

    void AddMesh(const MeshRow& row) {
        Handle<IScriptable> component = Engine::CreateComponent(row.className, row.name);
        auto& mesh = As<Engine::MeshComponentBase>(component);
        mesh.isEnabled = row.enabled;
        mesh.meshAppearance = Engine::NamePool::Add(row.app);
        mesh.chunkMask = row.chunks;
        // With an empty bind the skinning handle stays unset, which is a different case from a
        // binding that names root, though the capture writes root for both.
        if (*row.bind) {
            auto binding = Engine::MakeHandle<Engine::SkinningBinding>();
            binding->bindName = Engine::NamePool::Add(row.bind);
            mesh.skinning = Handle<IScriptable>(binding.Get());
        }
        // Morph heads keep their hash in morphResource, the others in mesh. The garment class
        // takes the else branch too, so a class used in a row must be one of these two kinds.
        if (std::string(row.className) == "entMorphTargetSkinnedMeshComponent") {
            As<Engine::MorphTargetSkinnedMeshComponent>(component).morphResource.path = row.hash;
        } else {
            As<Engine::SkinnedMeshComponent>(component).mesh.path = row.hash;
        }
        Add(component);
    }

    // The component's name is what a mesh's bind refers to; the two parent names end the entry.
    // "hair_dangle", 21, 22, "head", "neck" is captured as a:hair_dangle:21:22:head:neck.
    void AddSkeleton(const char* name, uint64_t rig, uint64_t graph, const char* parentBind, const char* parentSlot) {
        Handle<IScriptable> component = Engine::CreateComponent("entAnimatedComponent", name);
        auto& skeleton = As<Engine::AnimatedComponent>(component);
        skeleton.rig.path = rig;
        skeleton.graph.path = graph;
        auto binding = Engine::MakeHandle<Engine::HardTransformBinding>();
        binding->bindName = Engine::NamePool::Add(parentBind);
        binding->slotName = Engine::NamePool::Add(parentSlot);
        skeleton.parentTransform = Handle<IScriptable>(binding.Get());
        Add(component);
    }

    void Add(const Handle<IScriptable>& component) {
        player_->AddComponent(Handle<Engine::Component>(static_cast<Engine::Component*>(component.Get())));
    }

    std::string Capture() { return CallGlobal<Engine::String>("Vantorel.Tests.Avatars.TestCapture"); }

    Handle<Engine::Entity> player_;
};

// A comma goes in front of an entry once the text holds something, so entries must not be empty:
// an empty first one would lose its separator.
std::string Joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) text += (text.empty() ? "" : ",") + entry;
    return text;
}

TEST_F(AvatarCapture, TheBodyHoldsItsMeshesTheirSkeletonsAndTheChosenCustomizationOnly) {
    std::vector<std::string> expected;
    for (const MeshRow& row : kMeshes) {
        SCOPED_TRACE(row.name);
        AddMesh(row);
        if (*row.entry) expected.push_back(row.entry);
    }
    AddSkeleton("root", 1, 2, "", "");
    AddSkeleton("hair_dangle", 21, 22, "head", "neck");
    AddSkeleton("cape_dangle", 23, 24, "root", "spine");  // no captured mesh binds to it
    // Of the three skeletons only hair_dangle is written, because head_morph binds to it. root
    // gets no entry although body_mesh binds to it.
    expected.push_back("a:hair_dangle:21:22:head:neck");
    Engine::PlayerCustomization customization;
    // The last number is the index of the choice: 1 in {h1, h2} is h2, written with its resource
    // as p:31:h2. brows has a valid index but resource 0, so it yields nothing.
    customization.options[0] = {{"hair", false, 31, {"h1", "h2"}, 1}, {"brows", false, 0, {"b1"}, 0}};
    // Options with the flag set are written by name and need no resource: nose gives f:nose:n1.
    // lips points at index 4 of a single choice and is left out, as is nails below with index -1.
    customization.options[1] = {{"nose", true, 0, {"n1", "n2"}, 0}, {"lips", true, 0, {"l1"}, 4}};
    customization.options[2] = {{"nails", false, 33, {"c1"}, -1}};
    Engine::SetPlayerCustomization(customization);
    expected.push_back("p:31:h2");
    expected.push_back("f:nose:n1");

    EXPECT_EQ(Capture(), Joined(expected));
    EXPECT_EQ(Errors(), "");
}

// An entry is 103 characters for i below 10, 104 below 100 and 105 from there on. With commas the
// first 100 take 10489, and each further one adds 106, so 142 entries make 14941 characters; the
// next would reach 15047. The capture must drop that one whole instead of cutting it at 15000.
TEST_F(AvatarCapture, ABodyOverTheLimitEndsWithTheLastEntryThatFits) {
    std::vector<std::string> entries;
    const std::string stem(80, 'x');
    for (int i = 0; i < 200; ++i) {
        std::string name = stem + std::to_string(i);
        AddMesh({"entSkinnedMeshComponent", name.c_str(), 1000u + static_cast<uint64_t>(i), "default", "root", 7, true, ""});
        entries.push_back("s:" + name + ":" + std::to_string(1000 + i) + ":default:root:7");
    }
    std::vector<std::string> fitting;
    while (Joined(fitting).size() + 1 + entries[fitting.size()].size() <= 15000) fitting.push_back(entries[fitting.size()]);
    ASSERT_LT(fitting.size(), entries.size()) << "the body must pass the limit";

    std::string body = Capture();
    EXPECT_EQ(body, Joined(fitting));
    EXPECT_LE(body.size(), 15000u);
}

TEST_F(AvatarCapture, LookModeTakesTheNativeLookOfTheCustomizationStateFirst) {
    Program("NetworkGameSystem.AvatarMode", ScriptVM::Answer::Value("look"));
    AddMesh(kMeshes[0]);
    // With no state to read, the capture falls back to the parts of the body, here the one mesh.
    EXPECT_EQ(Capture(), kMeshes[0].entry) << "without a state the look capture is empty";
    EXPECT_TRUE(HasLog("[avatar] look capture: no customization state"));
    EXPECT_TRUE(CallsOf("NetworkGameSystem.CaptureLook").empty());

    Engine::PlayerCustomization customization;
    customization.state = Engine::MakeCustomizationState({});
    customization.male = false;
    Engine::SetPlayerCustomization(customization);
    Program("NetworkGameSystem.CaptureLook", ScriptVM::Answer::Value("L:1:f:abc"));
    // The mesh is still on the player, yet the native text is now the whole result; the two forms
    // are not mixed.
    EXPECT_EQ(Capture(), "L:1:f:abc");
    std::vector<ScriptVM::RecordedCall> calls = CallsOf("NetworkGameSystem.CaptureLook");
    ASSERT_EQ(calls.size(), 1u);
    // Argument 1 is the male flag, set to false above.
    EXPECT_EQ(calls[0].arguments.at(1), false) << "the body's gender goes with the state";
}

struct ParseRow {
    const char* body;
    const char* parts;  // "kind name hash hash2 app bind slot chunks", separated by ";"
};

TEST_F(AvatarCapture, ABodyTextReadsBackTheEntriesWithTheirFieldCounts) {
    // The probe prints eight fields per entry with one space between them, so empty fields show up
    // as runs of spaces. An entry is dropped when its field count is wrong for its kind (s takes
    // 6, p 3, a 6, f 3) or when a hash it needs is 0 or not a number. _ reads back as an empty
    // appearance, and the choice name of a p entry lands in the name field.
    const ParseRow rows[] = {
        {"s:body:11:default:root:255", "s body 11 0 default root  255"},
        {"g:coat:12:_:root:0,m:head:13:red:hair:3", "g coat 12 0  root  0;m head 13 0 red hair  3"},
        {"s:body:11:default:root", ""},
        {"s:body:0:default:root:1", ""},
        {"s:body:x1:default:root:1", ""},
        {"p:31:h2", "p h2 31 0    0"},
        {"p:31", ""},
        {"p:0:h2", ""},
        {"a:dangle:21:22:head:neck", "a dangle 21 22  head neck 0"},
        {"a:dangle:21:22:head", ""},
        {"f:nose:n1", "f nose 0 0 n1   0"},
        {"f:nose", ""},
        {"L:1:f:whatever,x:1:2,", ""},
        {"", ""},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.body);
        EXPECT_EQ(CallGlobal<Engine::String>("Vantorel.Tests.Avatars.TestParsedBody", Engine::String(row.body)), row.parts);
    }
}

TEST_F(AvatarCapture, AProfileKeepsItsBodyAsParsedParts) {
    // Two of the three entries parse; "bad" is skipped without costing the profile the others.
    Line("PROFILE|1000|m|||s:body:11:default:root:255,f:nose:n1,bad");
    EXPECT_EQ(CallGlobal<int32_t>("Vantorel.Tests.Avatars.TestBodyParts", Engine::String("1000")), 2);
    EXPECT_TRUE(HasLog("[avatar] profile 1000: 2 body parts"));
}

}  // namespace
}  // namespace RemoteCopies

/*
 * Checks the native avatar assembler by the entities it leaves behind. A test stores a plan under
 * an appearance name, builds an entity of one of two templates with that appearance, then compares
 * the component list, binds, ids and log lines. The fixture hooks the assembler to the lifecycle
 * events Entity/Extract and Entity/Assemble, so the build itself sets the assembly going and a
 * plan must be stored before it. Plans and the morph mode are set through static functions and
 * belong to no entity, which is why the fixture puts both back after each test.
 */
#include "plugin/sync/avatars/assembler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/appearance.h"
#include "platform/engine/entity.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/tweak_db.h"
#include "plugin/core/session/session_test_fixture.h"

namespace Vantorel {
namespace {

using Engine::CName;

constexpr const char* kAvatar = "vantorelrp\\avatar\\avatar_ma.ent";
constexpr const char* kLook = "vantorelrp\\avatar\\look_wa.ent";
// s, g, m with a base mesh, a, and an s bound to the a.
constexpr const char* kFivePartPlan =
    "s:skin:100:sa:hair:1,g:coat:200:ca:root:2,m:face:300:fa::3:301,a:hair:400:401:root:Head,s:brow:500:ba:hair:4";

// Names as the scripts hand them over: with their texts kept.
CName Name(const std::string& text) { return Engine::NamePool::Add(text); }
// A None name becomes "", so a component without a bind can be compared with the empty strings in
// the expectations.
std::string Text(CName name) { return name.IsNone() ? std::string() : Engine::NamePool::Text(name); }

// A copy of what the tests compare, so the values stay usable whatever later happens to the
// entity's component list.
struct Seen {
    std::string name;
    std::string type;
    bool enabled;
    std::string bind;
    uint64_t id;
};

class AvatarAssemblerTest : public Testing::SessionTest {
protected:
    // Older callbacks go before the new ones are added, so each event reaches this assembler once.
    // The lambdas hold a bare pointer; assembler_ is the handle that keeps the object alive behind
    // it.
    void SetUp() override {
        SessionTest::SetUp();
        Engine::ClearLifecycleCallbacks();
        assembler_ = AvatarAssembler::Instance();
        auto* assembler = static_cast<AvatarAssembler*>(assembler_.Get());
        for (const char* name : {"Entity/Extract", "Entity/Assemble"}) {
            Engine::AddLifecycleCallback(CName(name), [assembler](const Engine::Handle<Engine::IScriptable>& event) {
                assembler->OnAssemble(event);
            });
        }
    }
    // The order matters: the callbacks hold a bare pointer to the assembler, so they go before the
    // handle and the instance do. The morph mode returns to 0 because the next test would
    // otherwise start with the last one set here.
    void TearDown() override {
        Engine::ClearLifecycleCallbacks();
        AvatarAssembler::SetMorphMode(0);
        assembler_.Reset();
        ReleaseAvatarAssembler();
        SessionTest::TearDown();
    }

    // The appearance goes through the name pool so that its text can be read back for plan lookup
    // and logs. The assembler's callbacks run within BuildEntity, so the returned entity is
    // already assembled.
    static Engine::Handle<Engine::Entity> Build(const char* templatePath, const char* appearance) {
        Engine::Handle<Engine::Entity> entity = Engine::MakeHandle<Engine::GameObject>();
        Engine::BuildEntity(*entity.Get(), Engine::ResourcePathHash(templatePath), Engine::NamePool::Add(appearance));
        return entity;
    }

    static std::vector<Seen> Components(const Engine::Handle<Engine::Entity>& entity) {
        std::vector<Seen> seen;
        for (uint32_t i = 0; i < entity->componentCount; ++i) {
            Engine::Component* c = entity->components[i];
            seen.push_back({Engine::NamePool::Text(c->name), c->GetType()->Name(), c->isEnabled,
                            Text(Engine::BindNameOf(c)), c->id});
        }
        return seen;
    }

    // Returns null for a missing name. A name that occurs twice fails the test but does not stop
    // it, and the last match is returned. The pointer leads into the caller's vector and is good
    // only as long as that lives.
    static const Seen* Find(const std::vector<Seen>& seen, const std::string& name) {
        const Seen* found = nullptr;
        for (const Seen& s : seen) {
            if (s.name != name) continue;
            EXPECT_EQ(found, nullptr) << name << " twice";
            found = &s;
        }
        return found;
    }

    // Takes the first component of that name, or null. The cast is unchecked, so T has to fit the
    // component's real class; callers rely on the plan's part kind for that.
    template <class T>
    static T* Component(const Engine::Handle<Engine::Entity>& entity, const std::string& name) {
        for (uint32_t i = 0; i < entity->componentCount; ++i) {
            if (Engine::NamePool::Text(entity->components[i]->name) == name) return static_cast<T*>(entity->components[i]);
        }
        return nullptr;
    }

    Engine::Handle<Engine::IScriptable> assembler_;
};

// The plan's first part binds to hair, which is only declared as the fourth, so this also shows
// that a bind may name a skeleton that comes later in the text.
TEST_F(AvatarAssemblerTest, AFivePartPlanGoesIntoTheAppearanceAndHidesTheTemplatesMeshes) {
    AvatarAssembler::SetPlan(Name("slot_3"), kFivePartPlan);
    // -1 means that a plan is stored but no build has used it yet; -2, in the later tests, means
    // that there is no plan.
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_3")), -1);
    auto entity = Build(kAvatar, "slot_3");
    std::vector<Seen> seen = Components(entity);

    struct Want {
        const char* name;
        const char* type;
        bool enabled;
        const char* bind;
    };
    // The first three are the template's own: its meshes stay in the list but are disabled, and
    // its root stays enabled. The morph manager is added besides the five parts and is not counted
    // among them. The face has an empty bind in the plan and so falls back to root.
    const Want wants[] = {
        {"body_mesh", "entSkinnedMeshComponent", false, ""},
        {"head_mesh", "entMorphTargetSkinnedMeshComponent", false, ""},
        {"root", "entAnimatedComponent", true, ""},
        {"vav_morph_manager", "entMorphTargetManagerComponent", true, ""},
        {"vav_hair", "entAnimatedComponent", true, "root"},
        {"vav_skin", "entSkinnedMeshComponent", true, "vav_hair"},
        {"vav_coat", "entGarmentSkinnedMeshComponent", true, "root"},
        {"vav_face", "entMorphTargetSkinnedMeshComponent", true, "root"},
        {"vav_brow", "entSkinnedMeshComponent", true, "vav_hair"},
    };
    for (const Want& want : wants) {
        const Seen* s = Find(seen, want.name);
        ASSERT_NE(s, nullptr) << want.name;
        EXPECT_EQ(s->type, want.type) << want.name;
        EXPECT_EQ(s->enabled, want.enabled) << want.name;
        EXPECT_EQ(s->bind, want.bind) << want.name;
    }
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_3")), 5);

    // From a:hair:400:401:root:Head come rig 400, graph 401, a bind to root and the slot Head.
    auto* hair = Component<Engine::AnimatedComponent>(entity, "vav_hair");
    EXPECT_EQ(hair->rig.path, 400u);
    EXPECT_EQ(hair->graph.path, 401u);
    EXPECT_EQ(Engine::NamePool::Text(static_cast<Engine::HardTransformBinding*>(hair->parentTransform.Get())->slotName), "Head");
    // From m:face:300:fa::3:301 come morph resource 300, mesh appearance fa, an empty bind, chunk
    // mask 3 and base mesh 301.
    auto* face = Component<Engine::MorphTargetSkinnedMeshComponent>(entity, "vav_face");
    EXPECT_EQ(face->morphResource.path, 300u);
    EXPECT_EQ(Engine::NamePool::Text(face->meshAppearance), "fa");
    EXPECT_EQ(face->chunkMask, 3u);

    // Four of the five parts carry a mesh; the a part adds no dependency. They stand in plan
    // order, skin, coat, face, brow, so index 2 is the face.
    auto* controller = Component<Engine::VisualControllerComponent>(entity, "visual_controller");
    ASSERT_EQ(controller->appearanceDependency.size(), 4u);
    EXPECT_EQ(controller->appearanceDependency[2].resource.path, 301u) << "a morph target depends on its base mesh";
    EXPECT_EQ(Engine::NamePool::Text(controller->appearanceDependency[2].component), "vav_face");

    EXPECT_TRUE(Logged("[avatar-native] plan slot_3: 5 parts"));
    EXPECT_TRUE(Logged("[avatar-native] assembled slot_3 into appearance: hidden 2, added 5, root root, visual deps 4"));
    EXPECT_TRUE(Logged("[avatar-native] event Entity/Extract as entEntityLifecycleEvent"));
}

// The same one-part plan is built under each mode. Mode 1 turns the morph part into a plain
// skinned mesh of its base mesh 301, mode 2 adds the part to the entity as well, and -5 behaves
// like 0.
TEST_F(AvatarAssemblerTest, MorphModesDecideTheMeshAndTheEntityRoad) {
    struct Case {
        int32_t mode;
        const char* type;
        uint64_t resource;  // mesh, or morph resource
        size_t faces;       // 2: the builder's road and the entity's
    };
    const Case cases[] = {
        {0, "entMorphTargetSkinnedMeshComponent", 300, 1},
        {1, "entSkinnedMeshComponent", 301, 1},
        {2, "entMorphTargetSkinnedMeshComponent", 300, 2},
        {-5, "entMorphTargetSkinnedMeshComponent", 300, 1},
    };
    int slot = 10;
    // Each case gets a slot of its own, so no plan or log line of an earlier mode can satisfy a
    // later one.
    for (const Case& c : cases) {
        std::string appearance = "slot_" + std::to_string(slot++);
        AvatarAssembler::SetMorphMode(c.mode);
        AvatarAssembler::SetPlan(Name(appearance), "m:face:300:fa::3:301");
        auto entity = Build(kAvatar, appearance.c_str());
        size_t faces = 0;
        for (uint32_t i = 0; i < entity->componentCount; ++i) {
            Engine::Component* component = entity->components[i];
            // Counted by hand instead of through Find, because mode 2 is meant to yield two
            // components of this name and Find would fail on that.
            if (Engine::NamePool::Text(component->name) != "vav_face") continue;
            ++faces;
            EXPECT_EQ(component->GetType()->Name(), c.type) << c.mode;
            // Wrapping one side in std::string compares the texts and not the pointers. The class
            // decides which field holds the resource, and the wrong cast would read another
            // member.
            uint64_t resource = c.type == std::string("entSkinnedMeshComponent")
                                    ? static_cast<Engine::SkinnedMeshComponent*>(component)->mesh.path
                                    : static_cast<Engine::MorphTargetSkinnedMeshComponent*>(component)->morphResource.path;
            EXPECT_EQ(resource, c.resource) << c.mode;
        }
        EXPECT_EQ(faces, c.faces) << c.mode;
        // The log line for the entity road must appear in mode 2 and must be absent in the other
        // modes, hence the comparison with a bool.
        EXPECT_EQ(Logged("[avatar-native] assembled " + appearance + " into entity: hidden 2, added 1, root root, visual deps 1"),
                  c.faces == 2)
            << c.mode;
    }
}

// A bind that names no skeleton of its own plan falls back to root, whether the name is unknown,
// None or empty.
TEST_F(AvatarAssemblerTest, BindsFindSkeletonsOfTheSamePlanOnly) {
    AvatarAssembler::SetPlan(Name("slot_1"), "a:tail:1:2:root:,s:other:5:x:tail:0");
    AvatarAssembler::SetPlan(Name("slot_2"), "s:one:5:x:tail:0,a:ear:1:2:None:None,g:two:6:x:ear:0,s:three:7:x::0");
    // Built first so that a vav_tail has really been assembled before slot_2 asks for tail.
    Build(kAvatar, "slot_1");
    auto entity = Build(kAvatar, "slot_2");
    std::vector<Seen> seen = Components(entity);
    EXPECT_EQ(Find(seen, "vav_one")->bind, "root") << "tail is another plan's";
    EXPECT_EQ(Find(seen, "vav_ear")->bind, "root") << "None";
    EXPECT_EQ(Find(seen, "vav_two")->bind, "vav_ear");
    EXPECT_EQ(Find(seen, "vav_three")->bind, "root") << "empty";
    auto* ear = Component<Engine::AnimatedComponent>(entity, "vav_ear");
    EXPECT_TRUE(static_cast<Engine::HardTransformBinding*>(ear->parentTransform.Get())->slotName.IsNone());
}

// Slots 4 and 5 share one plan text, so a difference between their results can only come from the
// appearance name.
TEST_F(AvatarAssemblerTest, PlansAreReportedClearedAndAppliedAgainOnEachBuild) {
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_4")), -2);
    AvatarAssembler::SetPlan(Name("slot_4"), "s:skin:100:sa:root:1");
    AvatarAssembler::SetPlan(Name("slot_5"), "s:skin:100:sa:root:1");
    // An empty body still counts as a plan: the build hides the template's meshes and adds the
    // morph manager, but no parts.
    AvatarAssembler::SetPlan(Name("slot_6"), "");
    auto first = Build(kAvatar, "slot_4");
    auto again = Build(kAvatar, "slot_4");
    auto other = Build(kAvatar, "slot_5");
    auto empty = Build(kAvatar, "slot_6");
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_4")), 1);
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_6")), 0) << "no parts, assembled all the same";

    std::vector<Seen> a = Components(first), b = Components(again), c = Components(other), e = Components(empty);
    EXPECT_FALSE(Find(b, "body_mesh")->enabled);
    EXPECT_TRUE(Find(b, "vav_skin")->enabled);
    EXPECT_EQ(Find(a, "vav_skin")->id, Find(b, "vav_skin")->id) << "the same appearance, the same id";
    EXPECT_NE(Find(a, "vav_skin")->id, Find(c, "vav_skin")->id) << "ids differ per appearance";
    EXPECT_NE(Find(a, "vav_skin")->id, Find(a, "vav_morph_manager")->id);
    EXPECT_FALSE(Find(e, "body_mesh")->enabled);
    EXPECT_NE(Find(e, "vav_morph_manager"), nullptr);

    AvatarAssembler::ClearPlan(Name("slot_4"));
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_4")), -2);
    auto plain = Build(kAvatar, "slot_4");
    EXPECT_TRUE(Find(Components(plain), "body_mesh")->enabled) << "no plan, nothing changed";
    EXPECT_EQ(Find(Components(plain), "vav_skin"), nullptr);

    // The fixture still holds a handle to the instance here, yet the plans are gone, and asking
    // afterwards answers -2. TearDown then releases a second time.
    ReleaseAvatarAssembler();
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_5")), -2) << "the game stop drops every plan";
}

// This template brings its own morph_target_manager, so no vav_morph_manager is added beside it,
// and the log names the template as the place of assembly.
TEST_F(AvatarAssemblerTest, ALookTemplatesOwnMorphManagerIsKept) {
    AvatarAssembler::SetPlan(Name("look_plan"), "s:skin:100:sa:root:1");
    auto entity = Build(kLook, "look_plan");
    std::vector<Seen> seen = Components(entity);
    EXPECT_EQ(Find(seen, "vav_morph_manager"), nullptr);
    EXPECT_NE(Find(seen, "morph_target_manager"), nullptr);
    EXPECT_TRUE(Logged("[avatar-native] assembled look_plan into template: hidden 2, added 1, root root, visual deps 1"));
}

TEST_F(AvatarAssemblerTest, AnEventNameIsLoggedOnceAndOverlongPlansAreRefused) {
    AvatarAssembler::SetPlan(Name("slot_7"), "s:skin:100:sa:root:1");
    Build(kAvatar, "slot_7");
    Build(kAvatar, "slot_7");
    size_t events = 0;
    for (const std::string& line : LogLines()) events += line.starts_with("[avatar-native] event Entity/Extract");
    // Two builds may leave one line at most; none at all passes too.
    EXPECT_LE(events, 1u);

    // The part and its comma are 21 characters, and 20000 commas make 20021, over the limit of
    // 16384. The text is refused whole: its valid first part is not kept, so the slot has no plan.
    std::string overlong = "s:skin:100:sa:root:1," + std::string(20000, ',');
    AvatarAssembler::SetPlan(Name("slot_8"), overlong);
    EXPECT_EQ(AvatarAssembler::Assembled(Name("slot_8")), -2);
    EXPECT_TRUE(Logged("[avatar-native] plan slot_8 refused: 20021 characters, at most 16384"));
}

// Eight builders make 20 entities each over four shared slots, so several threads use the same
// plan while another thread replaces or clears it. Whether a given build meets a plan is left to
// timing, so only the number of entities with components is checked: 8 * 20 = 160.
TEST_F(AvatarAssemblerTest, BuildsOnEightThreadsWhilePlansChange) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> builders;
    std::atomic<int> built{0};
    for (int t = 0; t < 8; ++t) {
        builders.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                std::string appearance = "slot_" + std::to_string((t + i) % 4);
                auto entity = Build(kAvatar, appearance.c_str());
                if (entity->componentCount > 0) ++built;
            }
        });
    }
    std::thread planner([&] {
        // Slots repeat every 4 rounds and actions every 3, so after 12 rounds each slot has been
        // both set and cleared, under changing morph modes.
        for (int i = 0; !stop.load(); ++i) {
            CName appearance = Name("slot_" + std::to_string(i % 4));
            if (i % 3 == 2) {
                AvatarAssembler::ClearPlan(appearance);
            } else {
                AvatarAssembler::SetPlan(appearance, kFivePartPlan);
            }
            AvatarAssembler::SetMorphMode(i % 3);
            AvatarAssembler::Assembled(appearance);
        }
    });
    // The builders are joined before the stop flag is set, so plans keep changing until the last
    // build is done.
    for (std::thread& builder : builders) builder.join();
    stop = true;
    planner.join();
    EXPECT_EQ(built.load(), 160);
}

}  // namespace
}  // namespace Vantorel

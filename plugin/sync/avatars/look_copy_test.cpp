/*
 * Tests both directions of look copying: customization states turned into look texts, and texts
 * applied to puppets whose keys, morphs, gender and built flags are then read back. The fixture
 * holds the engine's completions back, so a look stays unbuilt until a test flushes them. Resolved
 * functions, log counters and look states are shared by the whole process and are therefore reset
 * around each test, as are detours and expected build bytes. The later tests cover finding the
 * engine functions, hooks of other plug-ins, the probe and the eviction of old states.
 */
#include "plugin/sync/avatars/look_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/address_table.h"
#include "platform/engine/appearance.h"
#include "platform/engine/appearance_changer.h"
#include "platform/engine/build_bytes.h"
#include "platform/engine/character_customization.h"
#include "platform/engine/code_stub.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/tweak_db.h"
#include "plugin/core/base/loader_services.h"
#include "plugin/sync/avatars/look_functions.h"
#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

using Engine::CName;
using Handle = Engine::Handle<Engine::IScriptable>;

constexpr const char* kLookMale = "vantorelrp\\avatar\\look_ma.ent";

// Joins the loader's hooking interface to the engine's detours; the plug-in handle is not used.
bool HookAttach(Loader::PluginHandle, void* target, void* detour, void** original) {
    return Engine::AttachDetour(target, detour, original);
}
bool HookDetach(Loader::PluginHandle, void* target) { return Engine::DetachDetour(target); }
const Loader::Hooking kHooking{&HookAttach, &HookDetach};
// The hooking table is the only pointer filled in, as the probe's detour is attached through it.
const Loader::Sdk kLoader{{1, 0, 0, 0, 0}, {3, 0, 88, 46235}, nullptr, &kHooking, nullptr, nullptr};

// Another plug-in's detour on an engine function: it goes on into the original.
Engine::SubmitAppearanceFn foreignOriginalSubmit = nullptr;
// Passes every argument and the result on unchanged, so a look applied through this hook must end
// up like one without it. AttachDetour fills in the original, which has to happen before the first
// call.
bool ForeignSubmit(void* changer, const Engine::Handle<Engine::IScriptable>* entity, const Engine::AppearanceItemSpan* remove,
                   const Engine::AppearanceItemSpan* add, Engine::AppearanceCompletion* completion, bool flag) {
    return foreignOriginalSubmit(changer, entity, remove, add, completion, flag);
}
Engine::ApplyMorphTargetFn foreignOriginalMorph = nullptr;
void ForeignMorph(void* manager, CName region, CName target, float weight) { foreignOriginalMorph(manager, region, target, weight); }

// The address of the engine function behind an id; detours and byte checks work on this address.
void* Stub(uint32_t id) { return reinterpret_cast<void*>(Engine::ResolveAddress(id)); }

class LookCopyTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        RemoteWorldTest::SetUp();
        ResetLookFunctions();
        ResetLookCaptureLogs();
        ForgetLooks();
        // From here on completions wait for FlushAppearanceCompletions, which lets a test look at
        // a look between submission and completion.
        Engine::HoldAppearanceCompletions(true);
    }
    // Holding ends before the flush, so no completion is left over for the next test. Both detours
    // are taken off whether or not the test attached them, and the functions are reset only after
    // the build bytes are back, so that the next test resolves them afresh.
    void TearDown() override {
        Engine::HoldAppearanceCompletions(false);
        Engine::FlushAppearanceCompletions();
        Engine::DetachDetour(Stub(Engine::kSubmitAppearanceAddressId));
        Engine::DetachDetour(Stub(Engine::kApplyMorphTargetAddressId));
        KeepLoaderInterface(nullptr, nullptr);
        Engine::RestoreExpectedBuildBytes();
        ResetLookFunctions();
        ForgetLooks();
        RemoteWorldTest::TearDown();
    }

    // A dressed-up puppet of the look template, attached to the world.
    static Engine::Handle<Engine::Entity> Puppet(uint64_t id) {
        // The persistent state has to be given explicitly: without one the gender step does
        // nothing and Gender would have nothing to read. The look template supplies the morph
        // manager.
        Engine::Handle<Engine::Entity> entity = Engine::MakeHandle<Engine::GameObject>();
        entity->entityId = Engine::EntityID{id};
        Engine::GivePuppetState(*entity.Get());
        Engine::BuildEntity(*entity.Get(), Engine::ResourcePathHash(kLookMale), {});
        return entity;
    }

    static Engine::MorphTargetManagerComponent* MorphManager(const Engine::Handle<Engine::Entity>& entity) {
        for (uint32_t i = 0; i < entity->componentCount; ++i) {
            if (entity->components[i]->GetType()->Name() == "entMorphTargetManagerComponent") {
                return static_cast<Engine::MorphTargetManagerComponent*>(entity->components[i]);
            }
        }
        return nullptr;
    }

    // Needs a puppet with a persistent state, as the pointer is not checked. The text is "None"
    // until a look has set the gender.
    static std::string Gender(const Engine::Handle<Engine::Entity>& entity) {
        auto* state = static_cast<Engine::PuppetPersistentState*>(entity->persistentState);
        return Engine::NamePool::Text(state->gender);
    }

    // Counts by prefix, so "do not match" covers the lines of every try, while adding "(try 1)"
    // with its closing bracket leaves out tries 10 to 19.
    size_t Count(const std::string& prefix) {
        std::vector<std::string> lines = LogLines();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(prefix);
        }));
    }

    static Handle State(const Engine::CustomizationDescription& description) {
        return Engine::MakeCustomizationState(description);
    }
};

// Mixes entries that must be written with ones that must be dropped. Under hairs only key 11 and
// the jaw morph survive: key 0, the hyphens and the blank are refused. The eyes option is well
// formed but not on the list of written options, and bad-option fails by its own name.
Engine::CustomizationDescription Customization() {
    Engine::CustomizationDescription d;
    d.male = true;
    d.groups[0] = {
        {"hairs", {{11, "hair_a"}, {0, "zero"}, {12, "bad-name"}, {13, "with blank"}}, {{"jaw", "face"}, {"x-y", "face"}}},
        {"eyes", {{31, "eyes_a"}}, {}},
        {"bad-option", {{32, "fine"}}, {}},
    };
    d.groups[1] = {{"TPP_Body", {{21, "body_a"}}, {}}};
    return d;
}

TEST_F(LookCopyTest, CaptureWritesTheListedOptionsAndLogsTheFirstCapture) {
    Handle state = State(Customization());
    EXPECT_EQ(CaptureLook(state, true), "L:1:m,k:0:hairs:11:hair_a,f:jaw:face,k:1:TPP_Body:21:body_a");
    EXPECT_TRUE(Logged("[look] group 0 hairs: 4 appearances, 2 morphs, sent"));
    EXPECT_TRUE(Logged("[look] group 0 eyes: 1 appearances, 0 morphs, skipped"));
    EXPECT_TRUE(Logged("[look] group 1 TPP_Body: 1 appearances, 0 morphs, sent"));
    // An option whose name is no plain identifier is passed over before the log line, whereas eyes
    // is logged as skipped.
    EXPECT_EQ(Count("[look] group 0 bad-option"), 0u);
    // This line counts what was written, 11 and 21 as keys and jaw as the morph, while the group
    // lines above count what was found. The group counts 3/1/0 include the dropped entries.
    EXPECT_TRUE(Logged("[look] capture from gameuiCharacterCustomizationState: read 1, 2 keys, 1 morphs, group counts 3/1/0"));

    // The state describes a male character, yet the text says f: the sex comes from the argument
    // alone.
    EXPECT_EQ(CaptureLook(state, false).substr(0, 5), "L:1:f");
    EXPECT_EQ(Count("[look] group 0 hairs"), 1u) << "groups are logged at the first capture only";
    CaptureLook(state, true);
    CaptureLook(state, true);
    // Four captures have run by now, and only the first three are logged.
    EXPECT_EQ(Count("[look] capture from"), 3u);
    EXPECT_EQ(CaptureLook({}, true), "");
}

// Three ways to end with no written option, which makes the whole text empty and not just a bare
// prefix. In the first, the option's valid morph is dropped along with it.
TEST_F(LookCopyTest, CaptureOfOptionsOffTheListsOrOverTheCapsIsEmpty) {
    Engine::CustomizationDescription offList;
    offList.groups[0] = {{"eyes", {{31, "eyes_a"}}, {{"jaw", "face"}}}};
    EXPECT_EQ(CaptureLook(State(offList), true), "");

    Engine::CustomizationDescription tooMany;
    Engine::CustomizationOption hairs{"hairs", {}, {}};
    // One more than the 64 appearances allowed. The option is skipped whole, not cut to the first
    // 64.
    for (uint64_t k = 1; k <= 65; ++k) hairs.appearances.emplace_back(k, "a");
    tooMany.groups[0] = {hairs};
    EXPECT_EQ(CaptureLook(State(tooMany), true), "");

    Engine::CustomizationDescription longList;
    // A group of 65 entries is likewise refused whole, although each entry would pass on its own;
    // cut to 64 it is written.
    for (int i = 0; i < 65; ++i) longList.groups[0].push_back({"hairs", {{1, "a"}}, {}});
    EXPECT_EQ(CaptureLook(State(longList), true), "");
    longList.groups[0].resize(64);
    EXPECT_NE(CaptureLook(State(longList), true), "");
}

// Follows one puppet through two looks, with the completion held back each time, so that
// submission and completion can be told apart.
TEST_F(LookCopyTest, ApplySubmitsTheOptionsAndMorphsAndSetsTheGender) {
    auto puppet = Puppet(901);
    // Of the four k entries two count: key 0 is refused and k:0:o:14 lacks its appearance.
    // k:7:other:13:y is accepted, so the reader does not hold group and option against the
    // writer's lists.
    int32_t result = ApplyLook(Handle(puppet), "L:1:f,k:0:hairs:12:hair_a,k:0:hairs:0:zero,f:jaw:face,k:7:other:13:y,k:0:o:14");
    EXPECT_EQ(result, 2);
    Engine::EntityLook look = Engine::LookOf(puppet->entityId);
    EXPECT_EQ(look.addedKeys, (std::vector<uint64_t>{12, 13}));
    ASSERT_NE(MorphManager(puppet), nullptr);
    // The manager records the region first, so f:jaw:face is seen as face, jaw.
    EXPECT_EQ(MorphManager(puppet)->Applied(), (std::vector<std::pair<CName, CName>>{{CName("face"), CName("jaw")}}));
    EXPECT_EQ(Gender(puppet), "Female");
    EXPECT_EQ(static_cast<Engine::PuppetPersistentState*>(puppet->persistentState)->flag, 1);
    EXPECT_TRUE(Logged("[look] entity 901: 2 appearance keys submitted, 1 of 1 morphs"));

    EXPECT_FALSE(IsLookBuilt(puppet->entityId)) << "the game has not finished it";
    Engine::FlushAppearanceCompletions();
    EXPECT_TRUE(IsLookBuilt(puppet->entityId));

    EXPECT_EQ(ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:15:hair_b"), 1);
    EXPECT_FALSE(IsLookBuilt(puppet->entityId)) << "a new application starts over";
    EXPECT_EQ(Gender(puppet), "Male");
    Engine::FlushAppearanceCompletions();
    EXPECT_TRUE(IsLookBuilt(puppet->entityId));
    ForgetLooks();
    EXPECT_FALSE(IsLookBuilt(puppet->entityId));
}

// One case for each refusal, in the order in which Apply checks: text prefix, entity and
// attachment, changer, then usable options.
TEST_F(LookCopyTest, ApplyRefusesWithItsResults) {
    auto puppet = Puppet(902);
    auto detached = Puppet(903);
    detached->attachState = 0;
    auto lost = Puppet(904);
    lost->runtimeSystems = nullptr;
    struct Case {
        Handle entity;
        const char* text;
        int32_t result;
    };
    // In the last case the entries fail by a zero key, one field too many and one too few; the
    // valid morph does not save the text.
    const Case cases[] = {
        {Handle(puppet), "L:2:m,k:0:hairs:12:a", -1},
        {Handle(puppet), "L:1", -1},
        {Handle(puppet), "", -1},
        {Handle(), "L:1:m,k:0:hairs:12:a", -4},
        {Handle(detached), "L:1:m,k:0:hairs:12:a", -4},
        {Handle(lost), "L:1:m,k:0:hairs:12:a", -7},
        {Handle(puppet), "L:1:f", -2},
        {Handle(puppet), "L:1:f,k:0:hairs:0:a,k:0:hairs:1:b:c,k:0:hairs:2,f:jaw:face", -2},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyLook(c.entity, c.text), c.result) << c.text;
    // The two -2 texts name a sex and the last a morph as well, so an untouched gender and manager
    // show that nothing is written before the options have been checked.
    EXPECT_EQ(Gender(puppet), "None") << "a refused look changes nothing";
    EXPECT_FALSE(Engine::LookOf(puppet->entityId).submitted);
    EXPECT_TRUE(MorphManager(puppet)->Applied().empty());

    int32_t offThread = 0;
    // Joined before the result is read, so a plain int is enough. Off the game thread the call is
    // refused with -1, though text and entity are good.
    std::thread([&] { offThread = ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:12:a"); }).join();
    EXPECT_EQ(offThread, -1);
}

// The key goes into the list of removals: the submission is recorded, but nothing counts as added.
TEST_F(LookCopyTest, SwapPutsTheOptionsIntoTheRemoveList) {
    UseOptions("[Vantorel]\nlook_swap=1\n");
    ASSERT_TRUE(Options().look_swap);
    auto puppet = Puppet(905);
    EXPECT_EQ(ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:12:a"), 1);
    EXPECT_TRUE(Engine::LookOf(puppet->entityId).submitted);
    EXPECT_TRUE(Engine::LookOf(puppet->entityId).addedKeys.empty());
}

TEST_F(LookCopyTest, EngineFunctionsAreTriedTwentyTimesThenGivenUp) {
    // With no expected bytes at all neither function can match, so every try fails until they are
    // restored.
    Engine::SetExpectedBuildBytes({});
    auto puppet = Puppet(906);
    EXPECT_EQ(ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:12:a"), -1);
    EXPECT_EQ(Count("[look] engine functions do not match (try 1)"), 1u);
    // The clock counts nanoseconds: this is 3000 ms, one short of the wait between tries, so the
    // call fails without using up a try.
    Win::AdvanceSteadyClock(3000'000'000);
    EXPECT_FALSE(EnsureLookFunctions());
    EXPECT_EQ(Count("[look] engine functions do not match"), 1u) << "under 3001 ms since the last try";
    // ApplyLook above was try 1; each full wait of 3001 ms allows one more, which brings the total
    // to 20.
    for (int i = 2; i <= 20; ++i) {
        Win::AdvanceSteadyClock(3001'000'000);
        EXPECT_FALSE(EnsureLookFunctions());
    }
    EXPECT_EQ(Count("[look] engine functions do not match"), 20u);
    Engine::RestoreExpectedBuildBytes();
    // The bytes are right again and the wait is long over, so only the used-up tries can explain
    // the -1.
    Win::AdvanceSteadyClock(60'000'000'000);
    EXPECT_EQ(ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:12:a"), -1) << "given up for good";
    EXPECT_EQ(Count("[look] engine functions do not match"), 20u);
}

TEST_F(LookCopyTest, ALaterTryThatMatchesSaysSo) {
    Engine::SetExpectedBuildBytes({});
    EXPECT_FALSE(EnsureLookFunctions());
    Engine::RestoreExpectedBuildBytes();
    // Restored bytes do not shorten the wait: this call is refused without a try, which is why the
    // success below is logged as try 2.
    EXPECT_FALSE(EnsureLookFunctions()) << "too soon";
    Win::AdvanceSteadyClock(3001'000'000);
    EXPECT_TRUE(EnsureLookFunctions());
    EXPECT_TRUE(Logged("[look] engine functions matched on try 2"));
}

// A hooked function no longer begins with its expected bytes. A jump found there is accepted in
// their place, for each function separately.
TEST_F(LookCopyTest, AnotherPluginsJumpStandsInForTheBytesOfEitherFunction) {
    void* submit = Stub(Engine::kSubmitAppearanceAddressId);
    void* morph = Stub(Engine::kApplyMorphTargetAddressId);
    std::string submitBytes = HexBytes16(reinterpret_cast<uintptr_t>(submit));
    ASSERT_TRUE(Engine::AttachDetour(submit, reinterpret_cast<void*>(&ForeignSubmit), reinterpret_cast<void**>(&foreignOriginalSubmit)));
    EXPECT_TRUE(HasForeignJump(reinterpret_cast<uintptr_t>(submit)));
    EXPECT_NE(HexBytes16(reinterpret_cast<uintptr_t>(submit)), submitBytes);
    EXPECT_EQ(HexBytes16(0), "unreadable");

    // The morph function's bytes of another build, without a jump, beside a hooked submit.
    Engine::SetExpectedBuildBytes({{Engine::kApplyMorphTargetAddressId, std::vector<uint8_t>(16, 0x90)}});
    // The jump on submit excuses submit alone; the morph function has wrong bytes and no jump, so
    // resolving fails as a whole.
    EXPECT_FALSE(ResolveLookFunctions());
    Engine::RestoreExpectedBuildBytes();

    // Both hooked: each jump stands in for its function's bytes.
    ASSERT_TRUE(Engine::AttachDetour(morph, reinterpret_cast<void*>(&ForeignMorph), reinterpret_cast<void**>(&foreignOriginalMorph)));
    EXPECT_TRUE(EnsureLookFunctions());
    std::vector<std::string> lines = LogLines();
    auto carried = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("[look] engine functions carry another plugin's hook, used through it: submit [ff 25 ");
    });
    ASSERT_NE(carried, lines.end());
    EXPECT_NE(carried->find("], morph [ff 25 "), std::string::npos) << *carried;
    auto puppet = Puppet(907);
    EXPECT_EQ(ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:12:a,f:jaw:face"), 1);
    // The key and the morph below can only arrive if both foreign hooks were called through and
    // passed their arguments on.
    EXPECT_EQ(Engine::LookOf(puppet->entityId).addedKeys, (std::vector<uint64_t>{12})) << "through the other hook";
    ASSERT_NE(MorphManager(puppet), nullptr);
    EXPECT_EQ(MorphManager(puppet)->Applied(), (std::vector<std::pair<CName, CName>>{{CName("face"), CName("jaw")}}));
}

TEST_F(LookCopyTest, TheProbeLogsSixtyCallsAndPassesEveryOneOn) {
    // The loader interface has to be in place first, because the probe is attached through its
    // hooking table.
    KeepLoaderInterface(nullptr, &kLoader);
    ASSERT_TRUE(AttachLookProbeHook());
    EXPECT_TRUE(Logged("[look probe] hook attached"));
    auto puppet = Puppet(908);
    // Five calls more than the probe logs. Each must still return 2, so the probe keeps passing
    // calls on after it has gone quiet.
    for (int i = 0; i < 65; ++i) ASSERT_EQ(ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:12:hair_a,k:0:hairs:13:hair_b"), 2);
    // The probe names the object's real class, not the entEntity base; the next count leaves the
    // class open and finds the 60 lines.
    EXPECT_EQ(Count("[look probe] entity 908 (entEntity"), 0u);
    EXPECT_EQ(Count("[look probe] entity 908 ("), 60u);
    EXPECT_EQ(Count("[look probe]   + 12 hair_a"), 60u);
    EXPECT_EQ(Engine::LookOf(puppet->entityId).addedKeys, (std::vector<uint64_t>{12, 13}));
}

TEST_F(LookCopyTest, WithoutEngineFunctionsTheProbeIsNotAttached) {
    KeepLoaderInterface(nullptr, &kLoader);
    Engine::SetExpectedBuildBytes({});
    EXPECT_FALSE(AttachLookProbeHook());
    // The refusal is silent as far as the probe goes: no line with its prefix at all.
    EXPECT_EQ(Count("[look probe]"), 0u);
}

TEST_F(LookCopyTest, ACompletionOnTheGamesThreadSetsTheFlagAlsoAfterEviction) {
    auto puppet = Puppet(909);
    ASSERT_EQ(ApplyLook(Handle(puppet), "L:1:m,k:0:hairs:12:a"), 1);
    // Holding the handles keeps these entities alive, so the first evictions can only go by age.
    std::vector<Engine::Handle<Engine::Entity>> others;
    // With 909 this makes 518 looks. Trimming starts once the table holds 513, so the last five
    // looks push out 909 and the first four of these; index 10 stays.
    for (uint64_t i = 0; i < kMaxLookStates + 5; ++i) {
        others.push_back(Puppet(10000 + i));
        ASSERT_EQ(ApplyLook(Handle(others.back()), "L:1:m,k:0:hairs:12:a"), 1);
    }
    EXPECT_LE(LookStateCount(), kMaxLookStates + 1);
    Engine::FlushAppearanceCompletions();  // 909's completion arrives after its state went
    EXPECT_FALSE(IsLookBuilt(puppet->entityId)) << "the oldest went first";
    EXPECT_TRUE(IsLookBuilt(others.back()->entityId));
    EXPECT_TRUE(IsLookBuilt(others[10]->entityId)) << "never all at once";

    // States of entities that are gone make room before any living one.
    others.resize(100);
    auto late = Puppet(20000);
    ASSERT_EQ(ApplyLook(Handle(late), "L:1:m,k:0:hairs:12:a"), 1);
    Engine::FlushAppearanceCompletions();
    EXPECT_TRUE(IsLookBuilt(others[10]->entityId));
    EXPECT_TRUE(IsLookBuilt(late->entityId));
    EXPECT_LE(LookStateCount(), 102u);
}

}  // namespace
}  // namespace Vantorel

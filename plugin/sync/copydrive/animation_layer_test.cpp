#include "plugin/sync/copydrive/animation_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/engine/class_type.h"
#include "platform/engine/resource_depot.h"
#include "platform/engine/resource_path.h"
#include "platform/engine/type_system.h"
#include "platform/win/command_line.h"
#include "plugin/sync/avatars/mode.h"
#include "plugin/sync/remoteworld/fixture.h"

namespace Vantorel {
namespace {

constexpr const char* kLayerGraph = "vantorelrp\\avatar\\humanoid_layer.animgraph";
constexpr const char* kItpFemale = "vantorelrp\\avatar\\look_itp_wa.ent";

// Begins each test with the layer on and with no remembered checks, so the outcome of one test
// can't answer for the next.
class AnimLayerTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        RemoteWorldTest::SetUp();
        ForgetAnimLayerChecks();
        UseOptions("anim_layer=1\n");
    }
    void TearDown() override {
        // Both paths go back whatever the test did, so one that takes a resource out can't leave
        // the archive short for the tests after it.
        Engine::ResourceDepot::Get().Add(kLayerGraph);
        Engine::ResourceDepot::Get().Add(kItpFemale);
        ForgetAnimLayerChecks();
        RemoteWorldTest::TearDown();
    }

    // Reads a field through the offset the type system reports, as the engine would. The field
    // must be a Float, since its bytes are copied unconverted. A missing field gives -1, which
    // keeps it apart from a field that holds 0.
    static float FieldOf(const Engine::Handle<Engine::IScriptable>& feature, const char* name) {
        const Engine::Property* field = feature->GetType()->FindProperty(name);
        float value = -1;
        if (field) std::memcpy(&value, reinterpret_cast<const uint8_t*>(feature.Get()) + field->offset, sizeof value);
        return value;
    }
};

// A case without a line expects silence: with the layer switched off, nothing may be logged. The
// layer can be ready without the ITP templates, but not the other way round: without the graph
// both are refused.
TEST_F(AnimLayerTest, TheTemplatesAreReadyWhenTheArchiveHoldsThemAndSayWhyNotOtherwise) {
    struct Case {
        const char* missing;
        const char* options;
        bool layer, itp;
        const char* line;
    } cases[] = {
        {nullptr, "anim_layer=1\n", true, true, "[animlayer] copies are spawned from the ITP templates"},
        {kLayerGraph, "anim_layer=1\n", false, false,
         "[animlayer] anim_layer=1, but the archive has no layer templates or graph: copies keep the stock graph"},
        {kItpFemale, "anim_layer=1\n", true, false,
         "[animlayer] anim_layer_itp=1, but the archive has no ITP templates: copies keep the first person clips"},
        {nullptr, "anim_layer=1\nanim_layer_itp=0\n", true, false, "[animlayer] copies are spawned from the layer templates"},
        {nullptr, "anim_layer=0\n", false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, a case would get the answer remembered from the case before, and its log
        // line would not appear again.
        ForgetAnimLayerChecks();
        UseOptions(c.options);
        if (c.missing) Engine::ResourceDepot::Get().Remove(c.missing);
        // The log keeps growing across the cases, so only lines past this count belong to the
        // current one.
        size_t before = LogLines().size();
        EXPECT_EQ(LayerTemplatesReady(), c.layer) << c.options << (c.missing ? c.missing : "");
        EXPECT_EQ(ItpTemplatesReady(), c.itp) << c.options << (c.missing ? c.missing : "");
        std::vector<std::string> lines = LogLines();
        lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
        if (c.line) EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << testing::PrintToString(lines);
        else EXPECT_TRUE(lines.empty());
        // Put back after each case, so a removed resource is missing for that case alone.
        Engine::ResourceDepot::Get().Add(kLayerGraph);
        Engine::ResourceDepot::Get().Add(kItpFemale);
    }
}

TEST_F(AnimLayerTest, TheFeatureCarriesTheFeedsValuesInItsFloatFieldsAndNothingThatIsNotANumber) {
    AnimLayerFeed feed;
    feed.tierMix = 0.25f;
    feed.strikeWeight = 0.75f;
    // A NaN must arrive as 0. FieldOf gives -1 for a missing field, so reading 0 also shows that
    // the field exists.
    feed.travTime = NAN;
    Engine::Handle<Engine::IScriptable> feature = MakeLayerFeature(feed);
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->GetType()->Name(), "VantorelAnimLayer");
    EXPECT_EQ(FieldOf(feature, "tierMix"), 0.25f);
    EXPECT_EQ(FieldOf(feature, "strikeWeight"), 0.75f);
    EXPECT_EQ(FieldOf(feature, "travTime"), 0.0f);
    EXPECT_TRUE(Logged("[animlayer] feature VantorelAnimLayer: 33 of 33 fields, ready"));
}

TEST_F(AnimLayerTest, AClassMissingAFieldKeepsTheLayerOff) {
    auto* layer = dynamic_cast<Engine::ScriptClass*>(Engine::TypeSystem::Get().GetClass(Engine::CName("VantorelAnimLayer")));
    ASSERT_NE(layer, nullptr);
    std::vector<std::pair<std::string, Engine::IType*>> all, partial;
    // Builds the complete field list first, to serve both as the base of the faulty one and to
    // restore the class at the end.
    for (const char* name : kLayerFieldNames) all.emplace_back(name, Engine::TypeSystem::Get().GetType("Float"));
    partial = all;
    // Index 5 is time1, counted from tier0. An Int32 takes the same four bytes as a Float, so the
    // refusal has to come from the type and not from the size or the name.
    partial[5].second = Engine::TypeSystem::Get().GetType("Int32");
    layer->SetFields(partial);
    EXPECT_FALSE(MakeLayerFeature(AnimLayerFeed{}));
    EXPECT_TRUE(Logged("[animlayer] field time1 of VantorelAnimLayer is missing or not a Float"));
    EXPECT_TRUE(Logged("[animlayer] feature VantorelAnimLayer: 32 of 33 fields, the layer stays off"));
    // The type system is shared by the whole process; left as it was, the class would keep the
    // layer off for later tests.
    layer->SetFields(all);
}

TEST_F(AnimLayerTest, TheTemplateKindComesFromTheEntitysTemplateAndANewEntityStartsTheLayerAfresh) {
    struct Case {
        const char* path;
        int32_t kind;
    } cases[] = {
        {"vantorelrp\\avatar\\look_layer_ma.ent", 1}, {"vantorelrp\\avatar\\look_layer_wa.ent", 2},
        {"vantorelrp\\avatar\\look_itp_ma.ent", 3},   {"vantorelrp\\avatar\\look_itp_wa.ent", 4},
        {"vantorelrp\\avatar\\look_ma.ent", 0},       {"", 0},
    };
    uint64_t id = 100;
    for (const Case& c : cases) {
        Engine::Handle<Engine::Entity> copy = Place(id, {0, 0, 0, 1});
        copy->templatePath = Engine::ResourcePathHash(c.path);
        EXPECT_EQ(TemplateKindOf(copy.Get()), c.kind) << c.path;
        ++id;
    }

    Engine::Handle<Engine::Entity> first = Place(200, {0, 0, 0, 1});
    first->templatePath = Engine::ResourcePathHash("vantorelrp\\avatar\\look_layer_wa.ent");
    RemotePlayerRecord record;
    EXPECT_EQ(CopyTemplateKind(record, first.Get(), first->entityId.hash), 2);
    // Marks the record with values a fresh one doesn't have, so that keeping it and resetting it
    // can be told apart.
    record.layer.state.tier = 2;
    record.layer.on = record.layer.logged = true;
    // With the path gone, a second look at the entity would give kind 0. The answer 2 therefore
    // comes from the record, which holds as long as the entity id stays the same.
    first->templatePath = 0;
    EXPECT_EQ(CopyTemplateKind(record, first.Get(), first->entityId.hash), 2) << "kept for the same entity";
    EXPECT_EQ(record.layer.state.tier, 2.0f);
    Engine::Handle<Engine::Entity> second = Place(201, {0, 0, 0, 1});
    // A different entity id makes the kind be read again and clears the layer's memory, so the new
    // body doesn't inherit the old one's tier or flags.
    EXPECT_EQ(CopyTemplateKind(record, second.Get(), second->entityId.hash), 0);
    EXPECT_EQ(record.layer.state.tier, 0.0f);
    EXPECT_FALSE(record.layer.on);
    EXPECT_FALSE(record.layer.logged);
}

// Times are clamped to 0..10 s: 25 becomes 10, and -3 becomes 0, which is still stored as an
// entry. The entity id 0 and a layer switched off store nothing.
TEST_F(AnimLayerTest, APauseIsHeldAtMostTenSecondsAndOnlyWithTheLayerOn) {
    LayerPause(System(), Engine::EntityID{5001}, 25);
    EXPECT_EQ(System().layerPause.at(Engine::EntityID{5001}), 10.0f);
    LayerPause(System(), Engine::EntityID{5002}, -3);
    EXPECT_EQ(System().layerPause.at(Engine::EntityID{5002}), 0.0f);
    LayerPause(System(), Engine::EntityID{0}, 2);
    EXPECT_FALSE(System().layerPause.contains(Engine::EntityID{0}));
    UseOptions("anim_layer=0\n");
    LayerPause(System(), Engine::EntityID{5003}, 2);
    EXPECT_FALSE(System().layerPause.contains(Engine::EntityID{5003}));
}

TEST_F(AnimLayerTest, AStrikeIsRefusedOutsideItsRangesOrWithoutItsOption) {
    UseOptions("anim_layer=1\nanim_layer_strike=1\n");
    struct Case {
        uint64_t id;
        int32_t weapon, index;
    } cases[] = {{5001, 3, 0}, {5001, 0, 7}, {5001, -1, 0}, {5001, 0, -1}, {0, 1, 1}};
    // Weapon 3 and index 7 are the first values past the ranges 0..2 and 0..6, and -1 lies just
    // below both; id 0 names no entity.
    for (const Case& c : cases) {
        EXPECT_FALSE(LayerStrike(System(), Engine::EntityID{c.id}, c.weapon, c.index)) << c.weapon << " " << c.index;
    }
    UseOptions("anim_layer=1\n");
    EXPECT_FALSE(LayerStrike(System(), Engine::EntityID{5001}, 2, 6)) << "anim_layer_strike is 0";
    EXPECT_TRUE(Sync().layerStrikes.empty());
}

// The avatar mode is fixed at its first use in a process (the login reads it), so the strike
// that the layer accepts runs in a child process, which fixes "look" before anything else.
class LookModeLayerTest : public AnimLayerTest {
protected:
    void SetUp() override {
        // The flag is set only in the child that the death test starts. The mode must be fixed
        // before the base SetUp, because the login reads it and the first reading holds for the
        // whole process.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
            Win::SetCommandLine("Cyberpunk2077.exe --vantorel-avatars=look");
            CachedAvatarMode();
        }
        AnimLayerTest::SetUp();
    }
};

TEST_F(LookModeLayerTest, AStrikeInRangeOpensItsWindowOnTheCopy) {
    // In this style the child starts the test program anew and runs SetUp again, instead of going
    // on from a fork in which the mode could already be fixed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Reports through the exit code: 0 for all as expected, 1 for a wrong strike, 2 for the wrong
    // avatar mode. _Exit ends the child at once, without TearDown or static destructors.
    auto strike = [this] {
        UseOptions("anim_layer=1\nanim_layer_strike=1\n");
        if (CachedAvatarMode() != "look") {
            std::fprintf(stderr, "avatar mode %s\n", CachedAvatarMode().c_str());
            std::_Exit(2);
        }
        struct Case {
            uint64_t id;
            // The code is weapon × 7 + index: 2/6 gives 20, the last of the 21 strike clips, and
            // 1/3 gives 10.
            int32_t weapon, index, code;
        } cases[] = {{5001, 2, 6, 20}, {5002, 0, 0, 0}, {5003, 1, 3, 10}};
        int wrong = 0;
        for (const Case& c : cases) {
            Sync().layerStrikes[c.id] = OneShotClip{99, 1.5f, 0.5f};  // a strike already playing restarts
            bool accepted = LayerStrike(System(), Engine::EntityID{c.id}, c.weapon, c.index);
            const OneShotClip& window = Sync().layerStrikes[c.id];
            bool right = accepted && window.index == c.code && window.time == 0;
            if (!right) std::fprintf(stderr, "strike %d/%d: accepted %d, index %d, time %.2f\n", c.weapon, c.index,
                                     accepted, window.index, window.time);
            wrong += !right;
        }
        // Looks with contains, as the index operator used above would itself create the entry.
        bool refused = !LayerStrike(System(), Engine::EntityID{5004}, 3, 0) && !Sync().layerStrikes.contains(5004);
        std::_Exit(wrong == 0 && refused ? 0 : 1);
    };
    EXPECT_EXIT(strike(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Vantorel

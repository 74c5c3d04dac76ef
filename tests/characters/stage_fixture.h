#pragma once
// The character stage's places and the preview figure in the bundle's scripts: the scripts are
// loaded once per suite (with the probes of tests/characters/probes/stage), and each test starts
// with an empty box world, the plug-in's look records, a male local player at the origin facing
// +Y and the avatar mode "look".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/box_world.h"
#include "platform/engine/entity.h"
#include "tests/scriptface/suite_bundle.h"

namespace Characters {

using Object = Engine::Handle<Engine::IScriptable>;

// The look and avatar records the plug-in clones at the game's start, which the stand-in database
// lacks.
void CreateLookRecords();

// The bundle's scripts in the machine for a whole suite, with the stage's probes and the
// plug-in's look and avatar records.
class LoadedStage final : public ScriptFace::SuiteBundle {
public:
    void Start();
};

class StageSuite : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static LoadedStage& Bundle() { return *bundle_; }
    void Program(const std::string& member, ScriptVM::Answer answer) {
        Bundle().Program(member, std::move(answer));
    }

    // A static box centred there with those half-extents.
    static void Box(Engine::Vector4 centre, Engine::Vector4 half);
    // A static floor slab whose top is at height `top`, spanning ±`half` metres round (x, y).
    static void Floor(float x, float y, float top, float half);
    // The player's body is female (else male).
    void SetFemale(bool female);

    static inline LoadedStage* bundle_ = nullptr;
    Object player_;
};

}  // namespace Characters

/*
 * Places an engine object through its C++ setters and reads the values back through the script
 * calls, then checks that a null object and an object without the methods both end in the
 * defaults.
 */
#include "plugin/core/base/entity_transform.h"

#include <gtest/gtest.h>

#include "platform/engine/entity.h"
#include "platform/engine/handle.h"
#include "platform/engine/script_functions.h"
#include "platform/engine/type_system.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

class EntityTransformTest : public testing::Test {
protected:
    void SetUp() override { TestSupport::UseInProcessLoader(); }
};

TEST_F(EntityTransformTest, ReadsWhereTheEntityStandsAndFaces) {
    Engine::Handle<Engine::GameObject> entity = Engine::MakeHandle<Engine::GameObject>();
    entity->SetWorldPosition({-1024.5f, 2048.25f, 7.5f, 1});
    // A turn of -45 degrees about the third axis: the parts are the sine and cosine of half the
    // angle, 22.5 degrees.
    entity->SetWorldOrientation({0, 0, -0.3826834f, 0.9238795f});
    EXPECT_EQ(GetEntityWorldPosition(entity.Get()), (Engine::Vector4{-1024.5f, 2048.25f, 7.5f, 1}));
    EXPECT_EQ(GetEntityWorldOrientation(entity.Get()), (Engine::Quaternion{0, 0, -0.3826834f, 0.9238795f}));
}

TEST_F(EntityTransformTest, NoEntityOrNoSuchMethodGivesTheDefaults) {
    EXPECT_EQ(GetEntityWorldPosition(nullptr), (Engine::Vector4{0, 0, 0, 0}));
    EXPECT_EQ(GetEntityWorldOrientation(nullptr), (Engine::Quaternion{0, 0, 0, 1}));

    // This object is not null, so the calls are really tried and fail, unlike the null case, which
    // returns before any call.
    Engine::Class* notAnEntity = Engine::DefineScriptClass("EntityTransformTestThing");
    Engine::Handle<Engine::IScriptable> thing(notAnEntity->CreateInstance());
    EXPECT_EQ(GetEntityWorldPosition(thing.Get()), (Engine::Vector4{0, 0, 0, 0}));
    EXPECT_EQ(GetEntityWorldOrientation(thing.Get()), (Engine::Quaternion{0, 0, 0, 1}));
}

}  // namespace
}  // namespace Vantorel

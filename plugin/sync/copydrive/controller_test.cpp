/*
 * Checks when the controller's move step asks whether the engine objects it reads are readable,
 * and what it does when one is not. The fixture places one entity, gives it locomotion and lets a
 * test engage the copy drive on it. Each test then writes a walking state and calls the
 * controller's operations directly, counting the memory queries around them. The controller is
 * looked up through the entity's move component for each step, so a test may release or replace it
 * in between.
 */
#include "plugin/sync/copydrive/controller.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <functional>
#include <vector>

#include "platform/engine/move_controllers.h"
#include "platform/win/memory.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "tests/support/in_process_loader.h"

namespace Vantorel {
namespace {

constexpr uint64_t kNetId = 21;
constexpr float kStep = 1.0f / 60;

// A copy under the copy drive, walking toward a target far ahead, stepped as the engine steps it;
// the machine's memory queries tell how often the move step asks whether memory is readable.
class CopyControllerTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();  // the engine's functions are found by address id
        RemoteWorldTest::SetUp();
        copy_ = Place(kNetId, {0, 0, 0, 1});
        Engine::AddLocomotion(*copy_.Get());
    }
    void TearDown() override {
        ReleaseAllCopyDrives();
        RemoteWorldTest::TearDown();
    }

    CopyController& Controller() {
        // Needs an engaged drive: the move component's controller is dereferenced without a check.
        return *static_cast<CopyController*>(Engine::FindMoveComponent(*copy_.Get())->controller);
    }

    void Walk() {
        CopyDriveState s;
        // Speed and follow rate stay 0 here; the tests need only an x step above 0 toward the
        // target 100 m away.
        s.active = true;
        s.targetX = 100;
        ASSERT_TRUE(WriteCopyDrive(kNetId, s));
    }

    struct Step {
        float x = 0;  // translation
        uint64_t queries = 0;
    };
    Step MoveStep() {
        CopyController& c = Controller();
        float translation[4], rotation[4];
        // The counter is never reset, so a step's cost is the difference across the two calls.
        uint64_t before = Win::MemoryQueriesMade();
        CopyControllerSetStep(&c, kStep);
        CopyControllerMoveStep(&c, translation, rotation);
        return {translation[0], Win::MemoryQueriesMade() - before};
    }

    Engine::Handle<Engine::Entity> copy_;
};

TEST_F(CopyControllerTest, TheMoveStepAsksOncePerEngagementAndAgainWhenTheEngineNamesTheOwnerAnew) {
    struct Case {
        const char* name;
        std::function<void()> renew;
    };
    // The cases run in order on one copy, and each builds on the engagement the one before it
    // left.
    const Case cases[] = {
        {"engaged", [this] { EXPECT_EQ(EngageCopyDrive(kNetId, copy_), kEngaged); }},
        {"the engine hands the controller its owner again",
         [this] {
             // The operation takes the address of a handle, so a local one stands in for the
             // engine's.
             Engine::Handle<Engine::Entity> owner = copy_;
             CopyControllerOwnerChanged(&Controller(), nullptr, &owner);
         }},
        {"released and engaged again",
         [this] {
             ReleaseCopyDrive(kNetId);
             EXPECT_EQ(EngageCopyDrive(kNetId, copy_), kEngaged);
         }},
        {"engaged again after the engine took the controller away",
         [this] {
             Engine::DropController(*Engine::FindMoveComponent(*copy_.Get()));
             EXPECT_EQ(EngageCopyDrive(kNetId, copy_), kEngaged);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.renew();
        // The target is written after the renewal, so the controller now engaged is the one that
        // has it.
        Walk();
        std::vector<uint64_t> later;
        for (int i = 0; i < 5; ++i) {
            Step step = MoveStep();
            EXPECT_GT(step.x, 0) << "step " << i << " moves the copy";
            if (i > 0) {
                later.push_back(step.queries);
                continue;
            }
            EXPECT_GE(step.queries, 3u) << "its move component, their entity and its transform";
        }
        EXPECT_EQ(later, std::vector<uint64_t>(4, 0)) << "the later steps keep what the first learnt";
    }
}

TEST_F(CopyControllerTest, ATransformTheStepHasNotMetIsAskedAboutAndAnUnreadableOneHoldsTheCopy) {
    ASSERT_EQ(EngageCopyDrive(kNetId, copy_), kEngaged);
    Walk();
    ASSERT_GT(MoveStep().x, 0);
    // A page without access rights is mapped yet unreadable, so a step that read it without asking
    // would crash the test.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    Engine::TransformComponent* own = copy_->transform;
    copy_->transform = static_cast<Engine::TransformComponent*>(page);

    Step unreadable = MoveStep();
    EXPECT_EQ(unreadable.x, 0) << "the copy stands";
    EXPECT_GE(unreadable.queries, 1u);

    // The pointer goes back before the page is unmapped, so the entity never points at freed
    // address space.
    copy_->transform = own;
    EXPECT_GT(MoveStep().x, 0) << "its own transform again";
    munmap(page, 4096);
}

}  // namespace
}  // namespace Vantorel

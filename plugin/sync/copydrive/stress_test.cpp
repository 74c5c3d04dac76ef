// The copy drive with the engine's workers running: controllers stepped on engine threads at
// 120 Hz while the game thread pushes at 60 Hz, engages and releases copies, removes and adds
// their entities and reads and places them; and the controller's operations allocating nothing. A program of its own,
// as it replaces the allocation functions to count, and so that a ThreadSanitizer build of it
// needs nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/engine/move_controllers.h"
#include "platform/engine/world.h"
#include "platform/win/threads.h"
#include "plugin/sync/copydrive/diagnostics.h"
#include "plugin/sync/copydrive/engine.h"
#include "plugin/sync/copydrive/push.h"
#include "plugin/sync/remoteworld/fixture.h"
#include "tests/support/in_process_loader.h"

namespace {

// Allocations are counted on a thread while its count is armed.
thread_local bool countAllocations = false;
std::atomic<uint64_t> countedAllocations{0};

void* Allocate(size_t size) {
    if (countAllocations) countedAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }

namespace Vantorel {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWorkers = 3;
constexpr float kWorkerHz = 120;
constexpr int kCopies = 8;

class CopyDriveStressTest : public Testing::RemoteWorldTest {
protected:
    void SetUp() override {
        TestSupport::UseInProcessLoader();
        RemoteWorldTest::SetUp();
        ASSERT_TRUE(CopyDriveEngineReady());
    }
    void TearDown() override {
        Engine::StopMoveWorkers();
        ReleaseAllCopyDrives();
        RemoteWorldTest::TearDown();
    }

    // A copy with its locomotion, standing where its walk starts.
    Engine::Handle<Engine::Entity> Copy(uint64_t netId) {
        Engine::Handle<Engine::Entity> copy = Place(netId, {static_cast<float>(netId) * 4, 0, 0, 1});
        Engine::AddLocomotion(*copy.Get());
        return copy;
    }

    static CopyDriveCommand Walk(uint64_t netId, float y) {
        CopyDriveCommand c;
        c.x = static_cast<float>(netId) * 4;
        c.y = y;
        c.style = 2;
        c.action = 3;
        c.speed = 1.4f;
        return c;
    }

    static uint32_t MoveSteps(uint64_t netId) {
        CopyDriveStats stats;
        return ReadCopyDriveStats(netId, stats) ? stats.moveSteps : 0;
    }

    // Waits, without a timer, until the engine's workers have stepped the copy `steps` more
    // times; false when they never do.
    static bool WaitForSteps(uint64_t netId, uint32_t steps) {
        uint32_t from = MoveSteps(netId);
        for (long spin = 0; spin < 20'000'000; ++spin) {
            if (MoveSteps(netId) - from >= steps) return true;
            std::this_thread::yield();
        }
        return false;
    }
};

TEST_F(CopyDriveStressTest, EngineWorkersStepTheCopiesWhileTheGameThreadEngagesReleasesAndReplacesThem) {
    std::vector<Engine::Handle<Engine::Entity>> copies(kCopies + 1);
    for (uint64_t id = 1; id <= kCopies; ++id) {
        copies[id] = Copy(id);
        ASSERT_EQ(EngageCopyDrive(id, copies[id]), kEngaged);
    }
    Engine::StartMoveWorkers(kWorkers, kWorkerHz);
    std::vector<bool> engaged(kCopies + 1, true);
    float y = 0;
    for (int frame = 0; frame < 240; ++frame) {
        Win::AdvanceSteadyClock(static_cast<int64_t>(kFrame * 1e9));
        y += 1.4f * kFrame;
        uint64_t churned = 1 + static_cast<uint64_t>(frame) % kCopies;
        if (frame % 5 == 0) {  // one copy leaves the copy drive or comes back to it
            if (engaged[churned]) {
                ReleaseCopyDrive(churned);
            } else {
                ASSERT_EQ(EngageCopyDrive(churned, copies[churned]), kEngaged);
            }
            engaged[churned] = !engaged[churned];
        }
        if (frame % 40 == 39 && engaged[churned]) {  // its entity goes and another takes its place
            Engine::RemoveWorldEntity(copies[churned]->entityId);
            copies[churned] = {};
            SweepExpiredCopyDrives();
            copies[churned] = Copy(churned);
            ASSERT_EQ(EngageCopyDrive(churned, copies[churned]), kEngaged);
        }
        for (uint64_t id = 1; id <= kCopies; ++id) {
            if (engaged[id]) PushCopyDrive(id, Walk(id, y));
        }
        // The game reads where the copies are while the workers move them, and puts one where it stands.
        for (uint64_t id = 1; id <= kCopies; ++id) {
            ASSERT_NEAR(copies[id]->WorldPosition().X, static_cast<float>(id) * 4, 0.01f) << "frame " << frame;
        }
        copies[churned]->SetWorldPosition(copies[churned]->WorldPosition());
        auto watched = std::find(engaged.begin() + 1, engaged.end(), true);
        if (watched == engaged.end()) continue;
        ASSERT_TRUE(WaitForSteps(static_cast<uint64_t>(watched - engaged.begin()), 1)) << "frame " << frame;
    }
    for (uint64_t id = 1; id <= kCopies; ++id) {
        if (engaged[id]) continue;
        ASSERT_EQ(EngageCopyDrive(id, copies[id]), kEngaged);
        engaged[id] = true;
    }
    // The copies that stood aside catch up at the copy drive's pace while the game thread pushes.
    for (int frame = 0; frame < 120; ++frame) {
        for (uint64_t id = 1; id <= kCopies; ++id) PushCopyDrive(id, Walk(id, y));
        for (uint64_t id = 1; id <= kCopies; ++id) ASSERT_TRUE(WaitForSteps(id, 1));
    }
    Engine::StopMoveWorkers();

    uint32_t gameThread = Win::GetCurrentThreadId();
    for (uint64_t id = 1; id <= kCopies; ++id) {
        SCOPED_TRACE(id);
        CopyDriveStats stats;
        ASSERT_TRUE(ReadCopyDriveStats(id, stats));
        EXPECT_NE(stats.moveThread, gameThread);
        EXPECT_NE(stats.animThread, gameThread);
        EXPECT_TRUE(stats.driverBound);
        EXPECT_EQ(Engine::CurrentControllerName(*Engine::FindMoveComponent(*copies[id].Get())), "VantorelCopyDrive");
        Engine::Vector4 at = copies[id]->WorldPosition();
        EXPECT_NEAR(at.X, static_cast<float>(id) * 4, 0.01f);
        EXPECT_NEAR(at.Y, y, 0.01f) << "every copy reached its last target";
    }
    for (uint64_t id = 1; id <= kCopies; ++id) ReleaseCopyDrive(id);
    for (uint64_t id = 1; id <= kCopies; ++id) EXPECT_FALSE(Engine::IsDriverBound(*copies[id].Get())) << id;
}

// Move and animation steps, with the jitter ring and the probe on, allocate nothing once the
// engine has seen the copy's first block.
TEST_F(CopyDriveStressTest, TheControllersStepsAllocateNothing) {
    UseOptions("copydrive_diag_jitter=1\n");
    SetCopyDriveTableFolder(PluginFolder());
    Engine::Handle<Engine::Entity> copy = Copy(1);
    ASSERT_EQ(EngageCopyDrive(1, copy), kEngaged);
    ASSERT_TRUE(AttachLocomotionProbeHook());
    SetProbeActive(true);
    PushCopyDrive(1, Walk(1, 3));
    auto* controller = static_cast<CopyController*>(Engine::FindMoveComponent(*copy.Get())->controller);
    ASSERT_NE(controller, nullptr);
    float translation[4], rotation[4];
    auto step = [&] {
        controller->stepsSinceWrite.store(0);  // as if the game thread had written anew
        CopyControllerSetStep(controller, kFrame);
        CopyControllerMoveStep(controller, translation, rotation);
        CopyControllerAnimStep(controller, kFrame);
    };
    step();  // the engine's first block for the driver, and the probe's first for it
    WriteLocoCsv(0);
    countAllocations = true;
    for (int i = 0; i < 100; ++i) step();
    countAllocations = false;
    SetProbeActive(false);
    WriteLocoCsv(0);
    SetCopyDriveTableFolder("");
    EXPECT_EQ(countedAllocations.load(), 0u);
    EXPECT_GT(translation[1], 0) << "the steps ran";
    CopyDriveStats stats;
    ASSERT_TRUE(ReadCopyDriveStats(1, stats));
    EXPECT_EQ(stats.animSteps, 101u);
}

}  // namespace
}  // namespace Vantorel

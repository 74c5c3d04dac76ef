/*
 * Checks that each world event reaches the systems of the current game instance in the order they
 * were added, and reaches nothing before the engine starts or after it stops. The systems write to
 * one shared list, which the test compares as a whole.
 */
#include "platform/engine/world_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/game_instance.h"

namespace {

using namespace Engine;

// Global because the systems write here from their callbacks; the test clears it before use.
std::vector<std::string> heard;

class RecordingSystem final : public IGameSystem {
public:
    explicit RecordingSystem(std::string name) : name_(std::move(name)) {}
    Class* GetNativeType() override { return nullptr; }
    void OnWorldAttached() override { heard.push_back(name_ + " attached"); }
    void OnBeforeWorldDetach() override { heard.push_back(name_ + " detaching"); }
    bool OnGameRestored() override {
        heard.push_back(name_ + " restored");
        return true;
    }

private:
    std::string name_;
};

TEST(WorldEventsTest, ReachEverySystemOfTheCurrentInstanceInOrder) {
    heard.clear();
    RestoreGame();  // no engine yet: nothing to reach
    StartEngine();
    CreateGameInstance();
    GameInstance* instance = CurrentGameInstance();
    instance->systems.push_back(MakeHandle<RecordingSystem>("a"));
    instance->systems.push_back(MakeHandle<RecordingSystem>("b"));

    AttachWorld();
    RestoreGame();
    DetachWorld();
    // Grouped by event, then by system: both hear one event before the next is raised.
    EXPECT_EQ(heard, (std::vector<std::string>{"a attached", "b attached", "a restored", "b restored", "a detaching",
                                               "b detaching"}));
    StopEngine();
    // Emptied so that anything found afterwards can only come from the raise after the stop.
    heard.clear();
    RestoreGame();
    EXPECT_TRUE(heard.empty());
}

}  // namespace

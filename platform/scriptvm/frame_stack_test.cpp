// The interpreter's frame memory: frames in many blocks, frames larger than a block, and pops
// that hand the same memory out again, zeroed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/scriptvm/runtime.h"

namespace ScriptVM {
namespace {

struct Pushed {
    char* memory;
    size_t size;
    FrameStack::Mark mark;
};

bool AllZero(const char* memory, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (memory[i] != 0) return false;
    }
    return true;
}

TEST(FrameStackTest, FramesAcrossBlocksStayApartZeroedAndComeBackInOrder) {
    FrameStack stack;
    // Sizes that fill blocks unevenly, with frames larger than a block among them.
    const std::vector<size_t> sizes = {24, 8, 100'000, 300'000, 16, 200'000, 0, 700'000, 40, 150'000, 64};
    for (int round = 0; round < 3; ++round) {
        std::vector<Pushed> frames;
        for (size_t size : sizes) {
            Pushed frame{nullptr, size, {}};
            frame.memory = stack.Push(size, 8, frame.mark);
            ASSERT_TRUE(AllZero(frame.memory, size)) << "round " << round << ", a frame of " << size << " bytes";
            ASSERT_EQ(reinterpret_cast<uintptr_t>(frame.memory) % 8, 0u);
            std::memset(frame.memory, 0x5A, size);  // dirty, as a running frame leaves it
            frames.push_back(frame);
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            for (size_t j = i + 1; j < frames.size(); ++j) {
                bool apart = frames[i].memory + frames[i].size <= frames[j].memory || frames[j].memory + frames[j].size <= frames[i].memory;
                EXPECT_TRUE(apart || frames[i].size == 0 || frames[j].size == 0) << "frames " << i << " and " << j << " overlap";
            }
        }
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) stack.Pop(frame->mark);
    }
}

TEST(FrameStackTest, APoppedFramesMemoryIsHandedOutAgain) {
    FrameStack stack;
    FrameStack::Mark outer, inner, again;
    char* first = stack.Push(32, 8, outer);
    char* second = stack.Push(48, 8, inner);
    stack.Pop(inner);
    EXPECT_EQ(stack.Push(48, 8, again), second) << "no growth for a call repeated in a loop";
    stack.Pop(again);
    stack.Pop(outer);
    EXPECT_EQ(stack.Push(32, 8, outer), first);
}

}  // namespace
}  // namespace ScriptVM

#include "plugin/core/base/registrar.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/game_instance.h"
#include "platform/engine/type_system.h"

namespace {

int created = 0;
int described = 0;

void Describe() { ++described; }

// Creates the game-wide object the way the plug-in's system creation does: only on the loader
// thread with a game instance, otherwise back onto the list for the next pass.
void CreateWhenReady() {
    if (!Vantorel::OnLoaderThread() || !Engine::CurrentGameInstance()) {
        Vantorel::AppendPostRegisterStep(&CreateWhenReady);
        return;
    }
    ++created;
}

size_t PostRegisterPassOnAnotherThread() {
    size_t ran = 0;
    std::thread worker([&] { ran = Engine::TypeSystem::Get().RunPostRegisterPass(); });
    worker.join();
    return ran;
}

TEST(RegistrarTest, RunnersAreHandedOverOnlyForListsWithSteps) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    Vantorel::HandRunnersToTypeSystem();
    EXPECT_EQ(types.RunRegisterPass(), 0u);
    EXPECT_EQ(types.RunPostRegisterPass(), 0u);

    Vantorel::AppendPostRegisterStep(&Describe);
    Vantorel::AppendPostRegisterStep(&Describe);
    Vantorel::HandRunnersToTypeSystem();
    EXPECT_EQ(types.RunRegisterPass(), 0u);
    EXPECT_EQ(types.RunPostRegisterPass(), 1u);  // one runner for the whole list
    EXPECT_EQ(described, 2);
    EXPECT_EQ(types.RunPostRegisterPass(), 0u);  // the list is empty and the runner gone
}

TEST(RegistrarTest, CreationDefersOffTheLoaderThreadAndWithoutAGameUntilTheNextPass) {
    Engine::TypeSystem& types = Engine::TypeSystem::Get();
    Engine::StartEngine();
    Vantorel::RecordLoaderThread();
    Vantorel::AppendPostRegisterStep(&CreateWhenReady);
    Vantorel::HandRunnersToTypeSystem();

    EXPECT_EQ(types.RunPostRegisterPass(), 1u);  // loader thread, but no game instance yet
    EXPECT_EQ(created, 0);

    Engine::CreateGameInstance();
    EXPECT_EQ(PostRegisterPassOnAnotherThread(), 1u);  // the runner re-armed itself
    EXPECT_EQ(created, 0);

    EXPECT_EQ(types.RunPostRegisterPass(), 1u);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(types.RunPostRegisterPass(), 0u);
    Engine::StopEngine();
}

}  // namespace

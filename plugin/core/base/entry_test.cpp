/*
 * Checks the exports without a real loader. The Sdk below is built from functions that note each
 * log, game state, attach and detach call in loaderCalls, so an empty list shows that an unknown
 * reason reached none of them.
 */
#include "plugin/core/base/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/type_system.h"

namespace {

// A loader that records every call the plug-in makes into it.
std::vector<std::string> loaderCalls;

void Record(const char* what) { loaderCalls.push_back(what); }
void RecordF(Loader::PluginHandle, const char*, ...) { Record("log"); }
void RecordText(Loader::PluginHandle, const char*) { Record("log"); }
bool RecordAdd(Loader::PluginHandle, Loader::GameStateType, const Loader::GameState*) {
    Record("game state");
    return true;
}
bool RecordAttach(Loader::PluginHandle, void*, void*, void**) {
    Record("attach");
    return true;
}
bool RecordDetach(Loader::PluginHandle, void*) {
    Record("detach");
    return true;
}

// Filled by position: the entries alternate between functions that take a format with arguments
// and functions that take finished text, so their order must follow the struct.
const Loader::Logger logger{&RecordF, &RecordText, &RecordF, &RecordText, &RecordF, &RecordText, &RecordF};
const Loader::GameStates gameStates{&RecordAdd};
const Loader::Hooking hooking{&RecordAttach, &RecordDetach};
const Loader::Sdk sdk{{1, 0, 0, 0, 0}, {3, 0, 88, 46235}, &logger, &hooking, &gameStates, nullptr};

TEST(EntryTest, ReasonsOtherThanLoadAndUnloadDoNothing) {
    // Load is 0 and unload is 1, so 2 is the first reason without a meaning; the last value is the
    // largest the type of this list can hold.
    for (uint32_t reason : {2u, 3u, 7u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(Main(nullptr, static_cast<Loader::MainReason>(reason), &sdk)) << reason;
    }
    EXPECT_TRUE(loaderCalls.empty());
    // Loading hands runners to the type system, so zero from both passes shows that none were
    // handed over.
    EXPECT_EQ(Engine::TypeSystem::Get().RunRegisterPass(), 0u);
    EXPECT_EQ(Engine::TypeSystem::Get().RunPostRegisterPass(), 0u);
}

TEST(EntryTest, AnswersTheLoadersQueries) {
    EXPECT_EQ(Supports(), 1u);
    // Zeroed first, so that a pointer or number that Query does not fill in cannot pass by chance.
    Loader::PluginInfo info{};
    Query(&info);
    EXPECT_EQ(std::u16string(info.name), u"Vantorel.Red4Ext");
    EXPECT_NE(info.author, nullptr);
    EXPECT_EQ(info.sdk.major, 1);
    EXPECT_EQ(info.version.major, 1);
    EXPECT_EQ(info.version.minor, 0);
    EXPECT_EQ(info.version.patch, 0u);
    EXPECT_EQ(info.version.prereleaseType, 0u);
    EXPECT_EQ(info.runtime.major, 3);
    EXPECT_EQ(info.runtime.minor, 0);
    EXPECT_EQ(info.runtime.build, 88);
    EXPECT_EQ(info.runtime.revision, 46235);
}

}  // namespace

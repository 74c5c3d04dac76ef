/*
 * Exercises run-time loading against the library that holds Win::Narrow, which is loaded already,
 * so no extra binary is needed. The load tests turn its handle into a path, load that path
 * directly or through a symlink, and expect the handle they began with. The delay-load test steers
 * its hook through two shared variables: one carries the module to return, the other brings back
 * the name asked for.
 */
#include "platform/win/library_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/win/errors.h"
#include "platform/win/paths.h"
#include "platform/win/temporary_machine.h"
#include "platform/win/text.h"

namespace {

// Win::Narrow's export name in the library that holds it.
constexpr const char* kNarrowExport = "_ZN3Win6NarrowB5cxx11ESt17basic_string_viewIDsSt11char_traitsIDsEE";

// The library that holds Win::Narrow: a loaded shared object with a file of its own.
Win::HMODULE WinLibrary() { return Win::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&Win::Narrow)); }

TEST(LibraryLoadingTest, LoadingALoadedLibraryByItsPathGivesItsModule) {
    std::string path = Win::GetModuleFileName(WinLibrary());
    Win::HMODULE module = Win::LoadLibraryExW(Win::Widen(path).c_str(), nullptr, Win::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, WinLibrary());
    EXPECT_NE(Win::GetProcAddress(module, kNarrowExport), nullptr);
}

TEST(LibraryLoadingTest, ALoadedLibraryLoadedAgainThroughALinkElsewhereGivesItsModule) {
    std::optional<std::filesystem::path> file = Win::ToHostPath(Win::GetModuleFileName(WinLibrary()));
    ASSERT_TRUE(file);
    Win::TemporaryMachine machine;
    // This link is the file that C:\runtime\win.dll names in the load below, so equal handles show
    // that the file behind a path decides, not the path's text.
    std::filesystem::path link = machine.Root() / "drive_c" / "runtime" / "win.dll";
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(*file, link);
    Win::HMODULE module = Win::LoadLibraryExW(u"C:\\runtime\\win.dll", nullptr, Win::LOAD_WITH_ALTERED_SEARCH_PATH);
    EXPECT_EQ(module, WinLibrary());
}

TEST(LibraryLoadingTest, AMissingFileOrAFolderFailsWithModuleNotFound) {
    std::string folder = Win::GetModuleFileName(WinLibrary());
    // Cutting at the last backslash turns C:\a\b.dll into C:\a, a path that exists but is no
    // library.
    folder = folder.substr(0, folder.find_last_of('\\'));
    for (std::string path : {folder + "\\no_such_library.dll", folder}) {
        // Cleared in each round so that a 126 left by the first path cannot pass for the second
        // one's.
        Win::SetLastError(0);
        EXPECT_EQ(Win::LoadLibraryExW(Win::Widen(path).c_str(), nullptr, 0), nullptr) << path;
        EXPECT_EQ(Win::GetLastError(), Win::ERROR_MOD_NOT_FOUND) << path;
    }
}

Win::HMODULE hookedModule = nullptr;
std::string hookedName;

Win::HMODULE RecordingHook(unsigned notification, Win::DelayLoadInfo* info) {
    if (notification != Win::dliNotePreLoadLibrary) return nullptr;
    hookedName = info->szDll;
    return hookedModule;
}

TEST(LibraryLoadingTest, TheDelayLoadHookChoosesTheModuleAndAMissingOneResolvesNothing) {
    Win::SetDelayLoadNotifyHook(RecordingHook);
    hookedModule = WinLibrary();
    EXPECT_NE(Win::ResolveDelayLoadedImport("whatever.dll", kNarrowExport),
              nullptr);
    EXPECT_EQ(hookedName, "whatever.dll");
    // With null from the hook the helper loads by name, which fails for this name; the recorded
    // name shows that the hook was still asked.
    hookedModule = nullptr;
    EXPECT_EQ(Win::ResolveDelayLoadedImport("no_such_runtime.dll", "anything"), nullptr);
    EXPECT_EQ(hookedName, "no_such_runtime.dll");
    // The hook belongs to the whole process, so it must not stay set for other tests.
    Win::SetDelayLoadNotifyHook(nullptr);
}

}  // namespace

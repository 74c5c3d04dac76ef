/*
 * Checks that module handles, names, addresses and exports agree with one another. The tests start
 * from code whose home is known, a function of this executable and one of the shared library, turn
 * its address into a handle, and ask for the name, exports and image size behind it. A module that
 * exists by registration alone must then answer the same queries.
 */
#include "platform/win/modules.h"

#include <gtest/gtest.h>

#include "platform/win/paths.h"
#include "platform/win/text.h"
#include "platform/win/threads.h"

namespace {

int ExportedByTheTest() { return 42; }

TEST(ModulesTest, TheProgramIsFoundFromItsOwnCode) {
    Win::HMODULE program = Win::GetModuleHandle(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(Win::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&ExportedByTheTest)), program);

    std::string path = Win::GetModuleFileName(nullptr);
    EXPECT_EQ(path, Win::GetModuleFileName(program));
    EXPECT_TRUE(path.starts_with("Z:\\")) << path;
    EXPECT_TRUE(path.ends_with("\\vantorel_win_test")) << path;
    // Converted back, the Windows text must give the very file that the kernel reports for this
    // process.
    EXPECT_EQ(Win::ToHostPath(path), std::filesystem::read_symlink("/proc/self/exe"));
}

TEST(ModulesTest, ASharedLibraryIsFoundByItsFileNameInAnyCase) {
    // The library that holds Win::Narrow is libvantorel_win.so.
    Win::HMODULE library = Win::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&Win::Narrow));
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library, Win::GetModuleHandle(nullptr));
    EXPECT_EQ(Win::GetModuleHandle("LIBVANTOREL_WIN.SO"), library);
    EXPECT_TRUE(Win::GetModuleFileName(library).ends_with("\\libvantorel_win.so"));
    // C++ exports go by their mangled names, in which the digits count the letters that follow: 3
    // for Win, 18 for GetCurrentThreadId. Renaming the function or changing its parameters changes
    // this text.
    EXPECT_EQ(Win::GetProcAddress(library, "_ZN3Win18GetCurrentThreadIdEv"),
              reinterpret_cast<void*>(&Win::GetCurrentThreadId));
    EXPECT_EQ(Win::GetProcAddress(library, "NoSuchExport"), nullptr);
    EXPECT_EQ(Win::GetModuleHandle("no-such-module.dll"), nullptr);
}

// Not const, so it lies in the image's writable data and not beside the code.
int writableInTheTest = 0;

TEST(ModulesTest, AnImageSpansItsCodeAndDataAndNothingElse) {
    Win::HMODULE program = Win::GetModuleHandle(nullptr);
    uint64_t size = Win::ModuleImageSize(program);
    auto inside = [&](const void* address) {
        // The subtraction is unsigned, so an address below the image's start wraps to a huge
        // offset and the one comparison refuses both sides.
        auto offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(program);
        return offset < size;
    };
    EXPECT_TRUE(inside(reinterpret_cast<const void*>(&ExportedByTheTest)));
    EXPECT_TRUE(inside(&writableInTheTest));
    int onTheStack = 0;
    EXPECT_FALSE(inside(&onTheStack));
    EXPECT_FALSE(inside(reinterpret_cast<const void*>(&Win::Narrow)));  // another module's code
    // Null has no image here, though GetModuleFileName takes it to mean the program.
    EXPECT_EQ(Win::ModuleImageSize(nullptr), 0u);
}

TEST(ModulesTest, ARegisteredModuleAnswersLikeALoadedOne) {
    Win::HMODULE module = Win::RegisterModule("Z:\\game\\red4ext\\Loader.dll",
                                              {{"Answer", reinterpret_cast<void*>(&ExportedByTheTest)}});
    EXPECT_EQ(Win::GetModuleHandle("loader.DLL"), module);
    EXPECT_EQ(Win::GetModuleFileName(module), "Z:\\game\\red4ext\\Loader.dll");
    auto* answer = reinterpret_cast<int (*)()>(Win::GetProcAddress(module, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(Win::GetProcAddress(module, "answer"), nullptr);  // export names keep their case
}

}  // namespace

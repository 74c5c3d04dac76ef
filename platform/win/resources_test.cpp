#include "platform/win/resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Win {
namespace {

std::string BlockFile() {
    std::ifstream in(VANTOREL_SOURCE_DIR "/platform/win/resources_test_block.txt", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The test program links the block as its resource TEST_BLOCK (see the build file).
TEST(ResourcesTest, TheProgramFindsTheBlockItWasBuiltWith) {
    for (HMODULE module : {HMODULE{nullptr}, GetModuleHandle(nullptr)}) {
        HRSRC found = FindResource(module, "test_block", "rcdata");
        ASSERT_NE(found, nullptr) << "names and types ignore case";
        HGLOBAL loaded = LoadResource(module, found);
        ASSERT_NE(loaded, nullptr);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        ASSERT_NE(bytes, nullptr);
        std::string block(bytes, SizeofResource(module, found));
        EXPECT_EQ(block, BlockFile());
        EXPECT_FALSE(block.empty());
    }
}

TEST(ResourcesTest, AMissingResourceSaysWhatIsMissing) {
    struct Case {
        HMODULE module;
        const char* name;
        std::string_view type;
        DWORD error;
    } cases[] = {
        {nullptr, "OTHER_BLOCK", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, "TEST_BLOCK", "ICON", ERROR_RESOURCE_TYPE_NOT_FOUND},
        // The library that keeps the table is a module of its own, without resources.
        {GetModuleHandleFromAddress(reinterpret_cast<const void*>(&FindResource)), "TEST_BLOCK", RT_RCDATA,
         ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindResource(c.module, c.name, c.type), nullptr) << c.name << " " << c.type;
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.type;
    }
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

}  // namespace
}  // namespace Win

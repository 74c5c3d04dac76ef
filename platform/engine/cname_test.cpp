/*
 * Checks that a name is the 64-bit FNV-1a hash of its bytes, and that the empty text and exactly
 * "None" both give 0 instead.
 */
#include "platform/engine/cname.h"

#include <gtest/gtest.h>

namespace {

TEST(CNameTest, HashesWithFnv1a64) {
    struct Case {
        const char* text;
        uint64_t hash;
    };
    // Published FNV-1a 64-bit test vectors.
    const Case cases[] = {
        {"a", 0xaf63dc4c8601ec8cull},
        {"b", 0xaf63df4c8601f1a5ull},
        {"foobar", 0x85944171f73967e8ull},
        {"chongo was here!\n", 0x46810940eff5f915ull},
    };
    for (const Case& c : cases) {
        // The constructor puts its zero cases in front of the plain hash, so for these texts both
        // must agree.
        EXPECT_EQ(Engine::CName(c.text).hash, c.hash) << c.text;
        EXPECT_EQ(Engine::Fnv1a64(c.text), c.hash) << c.text;
    }
}

TEST(CNameTest, EmptyAndNoneAreZero) {
    EXPECT_EQ(Engine::CName("").hash, 0u);
    EXPECT_EQ(Engine::CName("None").hash, 0u);
    EXPECT_TRUE(Engine::CName("None").IsNone());
    EXPECT_EQ(Engine::CName("None"), Engine::CName());
    EXPECT_NE(Engine::CName("none").hash, 0u);  // only the exact name
    // Holds only while hashing stays usable in constant expressions.
    static_assert(Engine::CName("IScriptable").hash == Engine::Fnv1a64("IScriptable"));
}

}  // namespace

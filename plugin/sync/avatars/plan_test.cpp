/*
 * Tests the plan parser, its splitting helper and the look text parser built on the same helpers.
 * Tables and hand-made texts cover which entries survive, how fields map to members, how numbers
 * saturate and where the limits cut in.
 */
#include "plugin/sync/avatars/plan.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/sync/avatars/look_text.h"

namespace Vantorel {
namespace {

struct PlanCase {
    const char* text;
    std::string kinds;  // the kinds of the parts kept, in order
};

TEST(AvatarPlan, KeepsWellFormedEntriesAndDropsTheRest) {
    const PlanCase cases[] = {
        {"s:body:42:app:root:3", "s"},
        {"s:body:0:app:root:3", ""},                        // no resource
        {"s:body:42:app:root", ""},                         // five fields
        {"a:hair:7:8:root:None", "a"},                      // slot "None"
        {"a:hair:0:0:root:", "a"},                          // skeletons are always taken
        {"x:body:42:app:root:3", ""},                       // another letter
        {"ss:body:42:app:root:3", ""},                      // two letters
        {",,,", ""},                                        // commas alone
        {"", ""},
        {"g:coat:5:a:b:1,m:face:6:a:b:1:9,junk,s:x:1:a:b:0", "gms"},
        {"s:body:12abc:app:root:7x", "s"},                  // leading digits count
    };
    for (const PlanCase& c : cases) {
        std::string kinds;
        // Joining the kinds checks the number and the order of the kept parts in one comparison:
        // "gms" means that junk between valid entries was skipped.
        for (const AvatarPlanPart& part : ParseAvatarPlan(c.text)) kinds += part.kind;
        EXPECT_EQ(kinds, c.kinds) << c.text;
    }
}

TEST(AvatarPlan, ReadsEachFieldOfBothEntryShapes) {
    auto parts = ParseAvatarPlan("m:face:11:fa:hair:255:99,a:hair:21:22:root:Head");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "face");
    EXPECT_EQ(parts[0].hash, 11u);
    EXPECT_EQ(parts[0].app, "fa");
    EXPECT_EQ(parts[0].bind, "hair");
    EXPECT_EQ(parts[0].chunks, 255u);
    // The seventh field of the 'm' entry lands in the same member as the fourth field of the 'a'
    // entry below.
    EXPECT_EQ(parts[0].hash2, 99u);
    EXPECT_EQ(parts[0].slot, "");
    EXPECT_EQ(parts[1].kind, 'a');
    EXPECT_EQ(parts[1].hash, 21u);
    EXPECT_EQ(parts[1].hash2, 22u);
    EXPECT_EQ(parts[1].bind, "root");
    EXPECT_EQ(parts[1].slot, "Head");
    EXPECT_EQ(parts[1].chunks, 0u);
    // The largest 64-bit value is read exactly, and the longer number on the next line saturates
    // to the same value.
    EXPECT_EQ(ParseAvatarPlan("s:b:18446744073709551615:a:r:1")[0].hash, 18446744073709551615ull);
    EXPECT_EQ(ParseAvatarPlan("s:b:99999999999999999999999:a:r:1")[0].hash, 18446744073709551615ull);
}

TEST(AvatarPlan, LongTextsAndManyPartsAreBounded) {
    std::string many;
    // The text has 1390 characters, far below the length limit, so only the part limit can act; it
    // keeps p0 to p63.
    for (int i = 0; i < 100; ++i) many += "s:p" + std::to_string(i) + ":1:a:r:0,";
    auto parts = ParseAvatarPlan(many);
    ASSERT_EQ(parts.size(), kMaxPlanParts);
    EXPECT_EQ(parts.back().name, "p63");

    // The entry takes 21 characters, so the text is 16405 long and is refused whole, valid entry
    // included. Cut to exactly 16384 it is accepted, and the trailing commas add nothing.
    std::string longText = "s:body:42:app:root:3," + std::string(kMaxPlanText, ',');
    EXPECT_TRUE(ParseAvatarPlan(longText).empty());
    EXPECT_EQ(ParseAvatarPlan(longText.substr(0, kMaxPlanText)).size(), 1u);
}

TEST(AvatarPlan, SplitKeepsEmptyPiecesAndTheLastOne) {
    EXPECT_EQ(SplitText("a,,b,", ','), (std::vector<std::string_view>{"a", "", "b", ""}));
    EXPECT_EQ(SplitText("", ','), (std::vector<std::string_view>{""}));
}

TEST(LookText, ReadsOptionsAndMorphsOfTheRightShapeOnly) {
    // Only keys 12 and 15 and the jaw morph survive. The others fail by a zero key, by four or six
    // fields instead of five, or by a name with a hyphen, a blank or no characters.
    ParsedLook look = ParseLookText(
        "L:1:f,k:0:hairs:12:hair_a,k:0:hairs:0:zero,k:0:hairs:13,k:0:hairs:14:x:extra,f:jaw:face,"
        "k:9:unknown:15:other,k:0:hairs:16:bad-name,f:with space:face,k:0:h:17:b c,f:nose:");
    EXPECT_EQ(look.sex, 'f');
    ASSERT_EQ(look.options.size(), 2u);
    EXPECT_EQ(look.options[0], (std::pair<uint64_t, std::string>{12, "hair_a"}));
    EXPECT_EQ(look.options[1], (std::pair<uint64_t, std::string>{15, "other"}));  // any group or option
    ASSERT_EQ(look.morphs.size(), 1u);
    EXPECT_EQ(look.morphs[0], (std::pair<std::string, std::string>{"jaw", "face"}));
    EXPECT_EQ(ParseLookText("L:1:m").sex, 'm');
    // Only the exact field "f" selects 'f'; any other word falls back to 'm'.
    EXPECT_EQ(ParseLookText("L:1:female").sex, 'm');
}

TEST(LookText, KeysAreReadWithoutTheLocale) {
    // Digit grouping or signs of a locale never turn into part of a key.
    ParsedLook look = ParseLookText("L:1:m,k:0:hairs:1.234:a,k:0:hairs:1,234:b,k:0:hairs:+5:c,k:0:hairs:18446744073709551615:d");
    ASSERT_EQ(look.options.size(), 2u);
    EXPECT_EQ(look.options[0].first, 1u);
    EXPECT_EQ(look.options[1].first, 18446744073709551615ull);
}

TEST(LookText, PairsAreCapped) {
    std::string text = "L:1:m";
    // Keys start at 1, since a zero key would be dropped for another reason than the limit.
    for (int i = 0; i < 500; ++i) text += ",k:0:o:" + std::to_string(i + 1) + ":a";
    // The morphs follow more options than are kept, so this also shows that a full option list
    // doesn't stop the reading. The identical pairs are all counted, as duplicates aren't merged.
    for (int i = 0; i < 5000; ++i) text += ",f:t:r";
    ParsedLook look = ParseLookText(text);
    EXPECT_EQ(look.options.size(), kMaxLookOptions);
    EXPECT_EQ(look.morphs.size(), kMaxLookMorphs);
    EXPECT_FALSE(HasLookPrefix("L:2:m,k:0:o:1:a"));
    EXPECT_FALSE(HasLookPrefix("L:1"));
    EXPECT_TRUE(HasLookPrefix("L:1:"));
}

}  // namespace
}  // namespace Vantorel

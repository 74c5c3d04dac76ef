/*
 * Checks the recognition of own paths against a table that mixes matches with near misses.
 */
#include "launcher/game/own_files.h"

#include <gtest/gtest.h>

namespace projection {
namespace {

// VantorelMP2 and VantorelMPx extend an own folder's name without a backslash, "red4ext\plugins"
// lies above an own folder, and the archive under "sub" has the wrong parent, so all of these must
// be refused.
TEST(IsOwnFile, OwnFoldersAndOwnArchivesWhateverTheirCase) {
    const std::pair<const char*, bool> cases[] = {
        {"red4ext\\plugins\\VantorelMP", true},
        {"RED4EXT\\Plugins\\vantorelmp\\Vantorel.Red4Ext.dll", true},
        {"r6\\scripts\\VantorelHUD\\hud.reds", true},
        {"r6\\scripts\\VantorelMP2\\x.reds", false},
        {"red4ext\\plugins\\VantorelMPx", false},
        {"red4ext\\plugins", false},
        {"archive\\pc\\mod\\VantorelRP_ui.archive", true},
        {"Archive\\PC\\Mod\\vantorelrp_loading.archive.xl", true},
        {"archive\\pc\\mod\\sub\\VantorelRP_ui.archive", false},
        {"archive\\pc\\mod\\other.archive", false},
        {"bin\\x64\\winmm.dll", false},
    };
    for (const auto& [relative, own] : cases) {
        EXPECT_EQ(is_own_file(relative), own) << relative;
    }
}

}  // namespace
}  // namespace projection

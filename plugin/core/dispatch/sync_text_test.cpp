/*
 * Runs ReadLine and GoesToScripts over a table of lines, without a system or a fixture. Each row
 * holds a line, the exact Line it must become and whether the scripts get it.
 */
#include "plugin/core/dispatch/sync_text.h"

#include <gtest/gtest.h>

namespace {

namespace Sync = Vantorel::SyncText;

TEST(SyncTextTest, ReadsWhatNativeCodeNeedsOfEachLine) {
    struct Case {
        std::string line;
        Sync::Line expected;
        bool toScripts;
    };
    // The rows sit at the borders of the format: "9x" still gives epoch 9 since reading stops at
    // the first non-digit, "trafficX" is not traffic, and a capital 'F' gives 'm'. Text after z is
    // ignored, but text between a number and its bar spoils a push.
    const Case cases[] = {
        {"WV|42|a|b|c|traffic|e|7", Sync::WorldCar{42, 7, true}, true},
        {"WV|42|a|b|c|traffic|e", Sync::WorldCar{42, std::nullopt, true}, true},   // 7 fields: no epoch
        {"WV|42|a|b|c|parked", Sync::WorldCar{42, std::nullopt, false}, true},
        {"WV|42|a|b|c|trafficX|e|9x", Sync::WorldCar{42, 9, false}, true},
        {"WV|42|a|b|c", Sync::WorldCar{42, std::nullopt, std::nullopt}, true},
        {"WV|42|a|b|c|d|e|99999999999", Sync::WorldCar{42, 0, false}, true},  // beyond 32 bits
        {"WV|", Sync::WorldCar{0, std::nullopt, std::nullopt}, true},
        {"MOUNT|17|900|2", Sync::Mounting{17, true}, true},
        {"UNMOUNT|17", Sync::Mounting{17, false}, true},
        {"WVPUSH|42|1.5|-2|0.25", Sync::CarPush{42, 1.5f, -2, 0.25f}, false},
        {"WVPUSH|42|1|2|3|extra", Sync::CarPush{42, 1, 2, 3}, false},
        {"WVPUSH|42|1|2", Sync::UnreadPush{}, false},
        {"WVPUSH|x|1|2|3", Sync::UnreadPush{}, false},
        {"WVPUSH|42|1x|2|3", Sync::UnreadPush{}, false},
        {"WVPUSH|42|nan|2|3", Sync::Faulty{}, false},
        {"WVPUSH|42|1|2|inf", Sync::Faulty{}, false},
        {"TRV|17|vault|1", Sync::Traversal{}, false},
        {"PROFILE|17|f|a:b;c:d|look|W0", Sync::Profile{17, 'f', true}, true},
        {"PROFILE|17|male|x", Sync::Profile{17, 'm', false}, true},
        {"PROFILE|17|F|W0x", Sync::Profile{17, 'm', false}, true},
        {"PROFILE|17", Sync::ForScripts{}, true},
        {"PROFILE|17|", Sync::ForScripts{}, true},
        {"CHAT|hello", Sync::ForScripts{}, true},
        {"wv|1|2", Sync::ForScripts{}, true},
    };
    for (const Case& c : cases) {
        Sync::Line line = Sync::ReadLine(c.line);
        // Compares the kind and its values, so an UnreadPush does not pass for a Faulty although
        // both are empty. The line is printed on failure to tell which row broke.
        EXPECT_EQ(line, c.expected) << c.line;
        EXPECT_EQ(Sync::GoesToScripts(line), c.toScripts) << c.line;
    }
}

}  // namespace

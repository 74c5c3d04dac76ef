/*
 * Checks that command lines become the right option values and that those values survive being
 * turned back into arguments. Except in the refusal and game-program tests, a list goes through
 * ParseHostOptions, the result through HostArguments, and that list through ParseHostOptions
 * again. The second trip matters because the host starts itself again with the rebuilt list: an
 * option HostArguments left out would quietly fall back to its default in the process that runs
 * the game. The tests share no state, and no path named here is opened by them.
 */
#include "tools/gamehost/host_options.h"

#include <gtest/gtest.h>

namespace {

using GameHost::ParseHostOptions;

// The second "--fps" comes after "--", so it must land in gameArguments as plain text and leave
// the fps of 0 read earlier alone. It also has no value after it, which would be refused if it
// were still taken for an option.
TEST(HostOptionsTest, ReadsEveryOptionAndTheGameArguments) {
    auto parsed = ParseHostOptions({"--game-dir", "/tmp/g", "--frames", "10", "--fps", "0", "--dt", "0.25",
                                    "--dump-types", "t.json", "--refuse-game-states", "--", "--vantorel-token=x", "--fps"},
                                   false);
    // ASSERT rather than EXPECT, since the next line dereferences the optional; stopping here
    // prints the parser's error instead of reading an empty optional.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const GameHost::HostOptions& o = *parsed.options;
    EXPECT_EQ(o.gameDir, "/tmp/g");
    EXPECT_EQ(o.frames, 10u);
    EXPECT_EQ(o.fps, 0);
    EXPECT_EQ(o.dt, 0.25);
    EXPECT_EQ(o.dumpTypes, "t.json");
    EXPECT_TRUE(o.refuseGameStates);
    EXPECT_EQ(o.gameArguments, (std::vector<std::string>{"--vantorel-token=x", "--fps"}));

    // What the game program is started with reads back the same.
    auto again = ParseHostOptions(GameHost::HostArguments(o), false);
    // The game arguments compared below hold "--fps" again, so this also shows that HostArguments
    // puts them behind a "--" of their own: parsed as a host option, the word would lack its
    // value.
    ASSERT_TRUE(again.options);
    EXPECT_EQ(again.options->frames, o.frames);
    EXPECT_EQ(again.options->dt, o.dt);
    EXPECT_EQ(again.options->gameArguments, o.gameArguments);
    EXPECT_TRUE(again.options->refuseGameStates);
}

// Both switches are given the opposite of their defaults and the rest are set at all, so an option
// lost on the way back shows up as a changed value.
TEST(HostOptionsTest, ScriptOptionsReadBack) {
    auto parsed = ParseHostOptions({"--game-dir", "/g", "--no-scripts", "--fatal-screen", "never", "--quit-after", "3.5",
                                    "--player-events", "/p/events.jsonl", "--engine-calls", "/p/calls.jsonl"},
                                   false);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_FALSE(parsed.options->scripts);
    EXPECT_FALSE(parsed.options->fatalScreenOpens);
    EXPECT_EQ(parsed.options->quitAfter, 3.5);
    auto again = ParseHostOptions(GameHost::HostArguments(*parsed.options), false);
    ASSERT_TRUE(again.options);
    EXPECT_FALSE(again.options->scripts);
    EXPECT_FALSE(again.options->fatalScreenOpens);
    EXPECT_EQ(again.options->quitAfter, 3.5);
    EXPECT_EQ(again.options->playerEvents, std::filesystem::path("/p/events.jsonl"));
    EXPECT_EQ(again.options->engineCalls, std::filesystem::path("/p/calls.jsonl"));

    // With nothing but the folder, the switches keep their defaults and the optional fields stay
    // without a value, which is how later code tells "not asked for" from any given value.
    auto defaults = ParseHostOptions({"--game-dir", "/g"}, false);
    ASSERT_TRUE(defaults.options);
    EXPECT_TRUE(defaults.options->scripts);
    EXPECT_TRUE(defaults.options->fatalScreenOpens);
    EXPECT_FALSE(defaults.options->quitAfter);
    EXPECT_FALSE(defaults.options->playerEvents);
    EXPECT_FALSE(defaults.options->engineCalls);
    EXPECT_FALSE(defaults.options->localDouble);
}

// The flag takes no value, so besides the flag itself the test checks that rebuilding the list
// leaves no stray word among the game arguments.
TEST(HostOptionsTest, TheDoubleReadsBack) {
    auto parsed = ParseHostOptions({"--game-dir", "/g", "--double"}, false);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->localDouble);
    auto again = ParseHostOptions(GameHost::HostArguments(*parsed.options), false);
    ASSERT_TRUE(again.options);
    EXPECT_TRUE(again.options->localDouble);
    EXPECT_TRUE(again.options->gameArguments.empty());
}

// Position in the list carries meaning, so "A,,B" must give three entries with the middle one
// kept; dropping it would move B from third place to second.
TEST(HostOptionsTest, TheMainMenusSavesKeepTheirOrderAndReadBack) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Autosave,VantorelRP-Base", {"Autosave", "VantorelRP-Base"}},
        {"VantorelRP-Base", {"VantorelRP-Base"}},
        {"", {}},
        {"A,,B", {"A", "", "B"}},
    };
    for (const auto& [text, saves] : cases) {
        auto parsed = ParseHostOptions({"--game-dir", "/g", "--main-menu", text}, false);
        ASSERT_TRUE(parsed.options) << parsed.error;
        // This compares an optional with a plain vector, and an optional without a value equals no
        // vector, not even one without entries. An option that was given but recorded as absent
        // therefore fails here.
        EXPECT_EQ(parsed.options->mainMenu, saves) << text;
        auto again = ParseHostOptions(GameHost::HostArguments(*parsed.options), false);
        ASSERT_TRUE(again.options) << again.error;
        EXPECT_EQ(again.options->mainMenu, saves) << text;
    }
    auto without = ParseHostOptions({"--game-dir", "/g"}, false);
    ASSERT_TRUE(without.options);
    EXPECT_FALSE(without.options->mainMenu);
}

// The id must fit 32 bits: 4294967295 is the largest accepted, and 4294967296 must be refused
// rather than wrap round to 0, which is itself a valid id. Only decimal digits count, so the
// hexadecimal spelling and the minus sign are refused as well.
TEST(HostOptionsTest, AChangedBuildByteNamesAnAddressIdAndReadsBack) {
    struct Case {
        const char* value;
        std::optional<uint32_t> id;  // none: refused
    };
    const Case cases[] = {{"2132808949", 2132808949u}, {"0", 0u}, {"4294967295", 4294967295u},
                          {"4294967296", std::nullopt}, {"-1", std::nullopt}, {"0x7F2014F5", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        // Adds the value to any failure message inside the loop, as the checks below would
        // otherwise not say which case they belong to.
        SCOPED_TRACE(c.value);
        auto parsed = ParseHostOptions({"--game-dir", "/g", "--changed-build-byte", c.value}, false);
        // One check for both kinds of case: options must be present exactly when the case names an
        // id. Past the refusal branch, parsed.options can then be dereferenced.
        ASSERT_EQ(parsed.options.has_value(), c.id.has_value()) << parsed.error;
        if (!c.id) {
            // The message has to quote the refused text, so its exact wording is part of what the
            // test fixes; a change to the parser's message needs a change here.
            EXPECT_EQ(parsed.error, std::string("--changed-build-byte needs an address id, not ") + c.value);
            continue;
        }
        EXPECT_EQ(parsed.options->changedBuildByte, c.id);
        auto again = ParseHostOptions(GameHost::HostArguments(*parsed.options), false);
        ASSERT_TRUE(again.options);
        EXPECT_EQ(again.options->changedBuildByte, c.id);
    }
    auto defaults = ParseHostOptions({"--game-dir", "/g"}, false);
    ASSERT_TRUE(defaults.options);
    EXPECT_FALSE(defaults.options->changedBuildByte);
}

// Only the second parse is looked at, which covers both directions at once: a path lost in either
// step would be missing here. The file options must also leave the device choice at the fake one.
TEST(HostOptionsTest, AudioOptionsReadBack) {
    auto parsed = ParseHostOptions({"--game-dir", "/g", "--audio-in", "/a/in.raw", "--audio-out", "/a/out.raw"}, false);
    ASSERT_TRUE(parsed.options) << parsed.error;
    auto again = ParseHostOptions(GameHost::HostArguments(*parsed.options), false);
    ASSERT_TRUE(again.options);
    EXPECT_EQ(again.options->audioIn, std::filesystem::path("/a/in.raw"));
    EXPECT_EQ(again.options->audioOut, std::filesystem::path("/a/out.raw"));
    EXPECT_FALSE(again.options->sdlAudio);

    auto sdl = ParseHostOptions({"--game-dir", "/g", "--audio", "sdl"}, false);
    ASSERT_TRUE(sdl.options);
    auto sdlAgain = ParseHostOptions(GameHost::HostArguments(*sdl.options), false);
    ASSERT_TRUE(sdlAgain.options);
    EXPECT_TRUE(sdlAgain.options->sdlAudio);
}

// The coordinates cover zero, a negative fraction and an exponent, 2e1 being 20. All three are
// exact in a float, so they can be compared for equality without a tolerance.
TEST(HostOptionsTest, WorldOptionsReadBack) {
    auto parsed = ParseHostOptions({"--game-dir", "/g", "--player-at", "0,-8.5,2e1", "--dump-world", "/w/world.jsonl",
                                    "--window-log", "/w/window.jsonl", "--world", "/w/doors.jsonl"},
                                   false);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->world, std::filesystem::path("/w/doors.jsonl"));
    EXPECT_EQ(parsed.options->playerAt, (std::array<float, 3>{0, -8.5f, 20}));
    EXPECT_EQ(parsed.options->dumpWorld, std::filesystem::path("/w/world.jsonl"));
    EXPECT_EQ(parsed.options->windowLog, std::filesystem::path("/w/window.jsonl"));
    auto again = ParseHostOptions(GameHost::HostArguments(*parsed.options), false);
    ASSERT_TRUE(again.options);
    EXPECT_EQ(again.options->playerAt, parsed.options->playerAt);
    EXPECT_EQ(again.options->dumpWorld, parsed.options->dumpWorld);
    EXPECT_EQ(again.options->windowLog, parsed.options->windowLog);
    EXPECT_EQ(again.options->world, parsed.options->world);
    // As the last word, the option has no value to take and must be refused instead of being read
    // as not given.
    EXPECT_FALSE(ParseHostOptions({"--game-dir", "/g", "--window-log"}, false).options);
    EXPECT_FALSE(ParseHostOptions({"--game-dir", "/g", "--world"}, false).options);
}

// Literal defaults are repeated here on purpose of comparison with the header: changing one there
// fails this test until both agree.
TEST(HostOptionsTest, RenderOptionsReadBack) {
    auto defaults = ParseHostOptions({"--game-dir", "/g"}, false);
    ASSERT_TRUE(defaults.options);
    EXPECT_EQ(1280u, defaults.options->width);
    EXPECT_EQ(720u, defaults.options->height);
    EXPECT_EQ(87u, defaults.options->backBufferFormat);
    EXPECT_FALSE(defaults.options->signalDumpFile);
    // Each value differs from its default, and "--dump-frame" takes two words, the frame number
    // and the file. The colour 0,0.5,1 touches both ends of the allowed range, so a check that
    // left out either bound would refuse it.
    auto parsed = ParseHostOptions(
        {"--game-dir", "/g", "--size", "1920x1080", "--backbuffer-format", "10", "--clear-color", "0,0.5,1",
         "--dump-frame", "3", "/d/frame.ppm", "--dump-on-signal", "/d/asked.ppm"},
        false);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(1920u, parsed.options->width);
    EXPECT_EQ(1080u, parsed.options->height);
    EXPECT_EQ(10u, parsed.options->backBufferFormat);
    EXPECT_EQ(parsed.options->clearColor, (std::array<float, 3>{0, 0.5f, 1}));
    auto again = ParseHostOptions(GameHost::HostArguments(*parsed.options), false);
    ASSERT_TRUE(again.options);
    EXPECT_EQ(1920u, again.options->width);
    EXPECT_EQ(1080u, again.options->height);
    EXPECT_EQ(10u, again.options->backBufferFormat);
    EXPECT_EQ(again.options->clearColor, parsed.options->clearColor);
    EXPECT_EQ(3u, again.options->dumpFrame);
    EXPECT_EQ(std::filesystem::path("/d/frame.ppm"), again.options->dumpFrameFile);
    EXPECT_EQ(std::filesystem::path("/d/asked.ppm"), again.options->signalDumpFile);
}

// Apart from the first two rows, which lack a game folder, each row starts with a valid one, so
// the refusal must come from what follows it. Some rows sit just outside a rule: a colour part of
// 2 is above 1, a width of 0 gives no picture, and frame 0 is refused because dumpFrame uses 0 for
// none. Others have too few or too many parts, such as "1,2" and "1,2,3,4" for a position.
TEST(HostOptionsTest, RefusesWhatItCannotRead) {
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"--frames", "10"},
        {"--game-dir", "/g", "--frames", "ten"},
        {"--game-dir", "/g", "--frames", "-1"},
        {"--game-dir", "/g", "--dt", "nan"},
        {"--game-dir", "/g", "--fps", "-5"},
        {"--game-dir", "/g", "--dt"},
        {"--game-dir", "/g", "-windowed"},
        {"--game-dir", "/g", "--fatal-screen", "sometimes"},
        {"--game-dir", "/g", "--quit-after", "-1"},
        {"--game-dir", "/g", "--audio", "alsa"},
        {"--game-dir", "/g", "--audio-in"},
        {"--game-dir", "/g", "--player-at", "1,2"},
        {"--game-dir", "/g", "--player-at", "1,2,x"},
        {"--game-dir", "/g", "--player-at", "1;2;3"},
        {"--game-dir", "/g", "--player-at", "nan,0,0"},
        {"--game-dir", "/g", "--player-at", "1,2,3,4"},
        {"--game-dir", "/g", "--size", "1280"},
        {"--game-dir", "/g", "--size", "0x720"},
        {"--game-dir", "/g", "--size", "1280x720x2"},
        {"--game-dir", "/g", "--backbuffer-format", "2"},
        {"--game-dir", "/g", "--clear-color", "0,0,2"},
        {"--game-dir", "/g", "--dump-frame", "0", "/f.ppm"},
        {"--game-dir", "/g", "--dump-frame", "3"},
        {"--game-dir", "/g", "--dump-on-signal"},
    };
    for (const auto& arguments : refused) {
        auto parsed = ParseHostOptions(arguments, false);
        EXPECT_FALSE(parsed.options) << testing::PrintToString(arguments);
        // A refusal without a message would leave the user with nothing but the usage text, since
        // the error is what main prints before it.
        EXPECT_FALSE(parsed.error.empty());
    }
}

// With asGameProgram true the folder may be left out, and "-windowed", refused in the list above,
// is passed on. Host options are still picked out from between the loose words: "--frames 3" sets
// frames, while the words around it keep their order.
TEST(HostOptionsTest, AsTheGameProgramLooseArgumentsBelongToTheGame) {
    auto parsed = ParseHostOptions({"--vantorel-server-address=127.0.0.1", "--frames", "3", "-windowed"}, true);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_FALSE(parsed.options->gameDir);
    EXPECT_EQ(parsed.options->frames, 3u);
    EXPECT_EQ(parsed.options->gameArguments,
              (std::vector<std::string>{"--vantorel-server-address=127.0.0.1", "-windowed"}));
}

}  // namespace

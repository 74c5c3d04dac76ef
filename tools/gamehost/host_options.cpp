/*
 * Turns a command line into HostOptions and back. ParseHostOptions walks the arguments once: what
 * is not in kOptionNames is an error or, for the game program, one of the game's own arguments;
 * the rest goes through small parsers that give nothing on malformed text, and the first failure
 * ends the walk with a message. HostArguments writes the options out in a form that
 * ParseHostOptions reads again. The number parsers and FormatNumber share the classic locale, so
 * the user's locale cannot change a decimal point between the two.
 */
#include "tools/gamehost/host_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace GameHost {

// Names, defaults and accepted values are repeated here by hand, so a change to the parsing below
// needs its counterpart in this text.
const char* const kUsage =
    "usage: gamehost --game-dir DIR [OPTION...] [-- GAME ARGUMENTS...]\n"
    "The stand-in game process with its plug-in loader: lays out what DIR lacks, starts itself as\n"
    "DIR's game program, loads the plug-ins under red4ext/plugins, runs the registration passes, the\n"
    "game states and the Running state's frames. Started as the game program inside a game folder,\n"
    "it may go without --game-dir and takes unknown arguments as the game's.\n"
    "  --game-dir DIR             the game folder\n"
    "  --frames N                 run N frames (default: until SIGINT or SIGTERM)\n"
    "  --fps N                    frames a second in real time (default 60; 0: as fast as they come)\n"
    "  --dt SECONDS               drive the clock the plug-ins read by SECONDS a frame\n"
    "  --dump-types FILE          write the type table after registration as JSON\n"
    "  --refuse-game-states       the loader refuses the plug-ins' game-state callbacks\n"
    "  --no-scripts               run without the game's scripts: every call by name fails\n"
    "  --fatal-screen open|never  whether the scripts' disconnect screen opens (default open)\n"
    "  --quit-after SECONDS       press the open disconnect screen's button SECONDS (real) after\n"
    "                             it opened\n"
    "  --player-events FILE       play the local player's actions from FILE (player_events.h)\n"
    "  --player-at X,Y,Z          where the local player enters the world\n"
    "  --dump-world FILE          write every entity after every frame, one JSON line a frame\n"
    "  --world FILE               place the boxes, doors, lifts and characters of FILE's JSON lines\n"
    "  --audio-in FILE            feed the microphone from raw 32-bit float mono at 48 kHz\n"
    "  --audio-out FILE           keep what the speakers play as raw 32-bit float stereo\n"
    "  --audio fake|sdl           fake devices on the game's clock (default) or SDL2's devices\n"
    "  --engine-calls FILE        keep each native call the scripts make as a JSON line\n"
    "  --browser chromium|fake    lay out the browser runtime stand-in with that backend\n"
    "  --customization FILE       the local player's character customization\n"
    "  --size WxH                 the swap chain and the window's client area (default 1280x720)\n"
    "  --backbuffer-format N      the DXGI format: 9, 10, 23, 24, 27, 28, 87 (default) or 90\n"
    "  --clear-color R,G,B        each frame's background, each 0 to 1 (default 0.1,0.2,0.3)\n"
    "  --dump-frame N FILE        write the picture presented in frame N (from 1) as binary PPM\n"
    "  --dump-on-signal FILE      after each SIGUSR1 write the next picture presented to FILE\n"
    "  --window-log FILE          write each message the game window receives as a JSON line\n"
    "  --double                   play the third-person camera with a local double of the player\n"
    "                             (unless the scripts define their own)\n"
    "  --changed-build-byte ID    the function at address id ID begins with another byte\n"
    "  --main-menu SAVES          start at the main menu with these saves (comma-separated)\n"
    "  --help                     print this and exit\n";

namespace {

// A new option needs its name here, a branch in ParseHostOptions and a line in HostArguments. A
// name missing here is treated as unknown even if a branch exists for it.
constexpr std::string_view kOptionNames[] = {
    "--game-dir", "--frames", "--fps", "--dt", "--dump-types", "--refuse-game-states", "--no-scripts",
    "--fatal-screen", "--quit-after", "--player-events", "--player-at", "--dump-world", "--world", "--audio-in",
    "--audio-out", "--audio", "--engine-calls", "--browser", "--customization", "--size",
    "--backbuffer-format", "--clear-color", "--dump-frame", "--dump-on-signal", "--window-log",
    "--double", "--changed-build-byte", "--main-menu", "--help",
};

// Save names separated by commas; an empty list names none.
std::vector<std::string> SplitSaves(const std::string& text) {
    std::vector<std::string> saves;
    // The bound is inclusive so that a trailing comma yields a last, empty name: "a," gives "a"
    // and "", while "a,b" gives "a" and "b". The separate test for empty text keeps "" from giving
    // one empty name.
    for (size_t start = 0; !text.empty() && start <= text.size();) {
        // Without a further comma find returns npos, which min turns into the end of the text;
        // start then passes the size and the loop ends.
        size_t comma = std::min(text.find(',', start), text.size());
        saves.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return saves;
}

std::string JoinSaves(const std::vector<std::string>& saves) {
    std::string text;
    // The comma goes in front of a name once there is text before it, so "a" and "b" join to "a,b"
    // with none at the end.
    for (const std::string& save : saves) text += (text.empty() ? "" : ",") + save;
    return text;
}

bool IsOption(std::string_view argument) {
    return std::find(std::begin(kOptionNames), std::end(kOptionNames), argument) != std::end(kOptionNames);
}

std::optional<uint64_t> ParseCount(const std::string& text) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12x" stops at the x and is refused, as are "", "-1", "+1"
    // and a number too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseSeconds(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    // Reading up to the end of the text sets eof, so anything left over, even a trailing space as
    // in "5 ", is refused. Negative and infinite values are refused too; 0 passes.
    if (!(in >> value) || !in.eof() || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// "X,Y,Z": three finite numbers.
std::optional<std::array<float, 3>> ParsePoint(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::array<float, 3> point{};
    char comma1 = 0, comma2 = 0;
    // Reading a char skips white space, so "1, 2, 3" passes like "1,2,3". The comma tests refuse
    // other separators, as in "1;2;3".
    if (!(in >> point[0] >> comma1 >> point[1] >> comma2 >> point[2]) || comma1 != ',' || comma2 != ',') return std::nullopt;
    in >> std::ws;
    // Only white space may follow the third number: "1,2,3,4" leaves a comma behind and is
    // refused.
    if (!in.eof()) return std::nullopt;
    for (float value : point) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return point;
}

// "WxH", both from 1 to 16384.
bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height) {
    // "1280x720" splits at index 4 into "1280" and "720". Only the first x splits, so in "1x2x3"
    // the height "2x3" fails in ParseCount.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    std::optional<uint64_t> w = ParseCount(text.substr(0, x));
    std::optional<uint64_t> h = ParseCount(text.substr(x + 1));
    // The limits are tested on the 64-bit values, before the narrowing casts, and width and height
    // are written only once both have passed.
    if (!w || !h || *w == 0 || *h == 0 || *w > 16384 || *h > 16384) return false;
    width = static_cast<uint32_t>(*w);
    height = static_cast<uint32_t>(*h);
    return true;
}

// The back-buffer formats the graphics runtime presents.
bool IsBackBufferFormat(uint64_t format) {
    // The same list stands in kUsage and in the error message of --backbuffer-format; the three
    // change together.
    for (uint64_t known : {9, 10, 23, 24, 27, 28, 87, 90}) {
        if (format == known) return true;
    }
    return false;
}

std::string FormatNumber(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Seventeen significant digits are enough for a double to read back as the same value. The
    // text can look longer than what was typed: 0.1 becomes "0.10000000000000001".
    out.precision(17);
    out << value;
    return out.str();
}

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
std::span<const std::string_view> HostOptionNames() { return kOptionNames; }

// The result holds either options and an empty message, or no options and the reason. An option
// with a single value that is given twice keeps the last one.
ParsedOptions ParseHostOptions(const std::vector<std::string>& arguments, bool asGameProgram) {
    HostOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // Everything after the first "--" goes to the game unread, even words that look like
            // host options: in "-- --fps 30" the host takes nothing.
            options.gameArguments.insert(options.gameArguments.end(), arguments.begin() + static_cast<long>(i) + 1,
                                         arguments.end());
            break;
        }
        if (!IsOption(argument)) {
            if (!asGameProgram) return {std::nullopt, "unknown argument " + argument};
            // Only this one argument goes to the game and the walk continues, so a host option
            // that follows it is still taken by the host.
            options.gameArguments.push_back(argument);
            continue;
        }
        // Returns fresh options with only help set: what was parsed before is dropped, later
        // arguments are not checked, and a missing --game-dir does not matter.
        if (argument == "--help") return {HostOptions{.help = true}, {}};
        if (argument == "--refuse-game-states") {
            options.refuseGameStates = true;
            continue;
        }
        if (argument == "--no-scripts") {
            options.scripts = false;
            continue;
        }
        if (argument == "--double") {
            options.localDouble = true;
            continue;
        }
        if (argument == "--dump-frame") {
            // This is the one option with two values, so it is handled before the common step that
            // takes one. With three arguments and the option at index 0, 2 >= 3 is false and both
            // values exist.
            if (i + 2 >= arguments.size()) return {std::nullopt, "--dump-frame needs a frame and a file"};
            std::optional<uint64_t> frame = ParseCount(arguments[++i]);
            // Frame 0 is refused because HostArguments reads a dumpFrame of 0 as no dump asked
            // for. The increment above has already moved i to the frame's text, which the message
            // quotes.
            if (!frame || *frame == 0) return {std::nullopt, "--dump-frame needs a frame from 1, not " + arguments[i]};
            options.dumpFrame = *frame;
            options.dumpFrameFile = arguments[++i];
            continue;
        }
        // From here on each option takes exactly one value; options without one must be handled
        // above, or they would swallow the next argument.
        if (i + 1 >= arguments.size()) return {std::nullopt, argument + " needs a value"};
        // The next argument is the value whatever it looks like: "--world --fps" names a file
        // called "--fps".
        const std::string& value = arguments[++i];
        if (argument == "--game-dir") {
            options.gameDir = value;
        } else if (argument == "--dump-types") {
            options.dumpTypes = value;
        } else if (argument == "--player-events") {
            options.playerEvents = value;
        } else if (argument == "--main-menu") {
            options.mainMenu = SplitSaves(value);
        } else if (argument == "--engine-calls") {
            options.engineCalls = value;
        } else if (argument == "--audio-in") {
            options.audioIn = value;
        } else if (argument == "--audio-out") {
            options.audioOut = value;
        } else if (argument == "--audio") {
            if (value != "fake" && value != "sdl") return {std::nullopt, "--audio is fake or sdl, not " + value};
            options.sdlAudio = value == "sdl";
        } else if (argument == "--dump-world") {
            options.dumpWorld = value;
        } else if (argument == "--world") {
            options.world = value;
        } else if (argument == "--window-log") {
            options.windowLog = value;
        } else if (argument == "--dump-on-signal") {
            options.signalDumpFile = value;
        } else if (argument == "--customization") {
            options.customization = value;
        } else if (argument == "--player-at") {
            options.playerAt = ParsePoint(value);
            // ParsePoint gives nothing on bad text, so the assignment above may clear playerAt;
            // returning here keeps that from passing as "not given".
            if (!options.playerAt) return {std::nullopt, "--player-at needs X,Y,Z, not " + value};
        } else if (argument == "--size") {
            if (!ParseSize(value, options.width, options.height)) return {std::nullopt, "--size needs WxH, not " + value};
        } else if (argument == "--backbuffer-format") {
            std::optional<uint64_t> format = ParseCount(value);
            if (!format || !IsBackBufferFormat(*format))
                return {std::nullopt, "--backbuffer-format is 9, 10, 23, 24, 27, 28, 87 or 90, not " + value};
            options.backBufferFormat = static_cast<uint32_t>(*format);
        } else if (argument == "--clear-color") {
            std::optional<std::array<float, 3>> color = ParsePoint(value);
            // ParsePoint accepts any finite numbers, so the range is tested here; a colour that
            // failed to parse counts as out of range and gets the same message.
            bool inRange = color && std::all_of(color->begin(), color->end(), [](float c) { return c >= 0 && c <= 1; });
            if (!inRange) return {std::nullopt, "--clear-color needs R,G,B from 0 to 1, not " + value};
            options.clearColor = *color;
        } else if (argument == "--browser") {
            if (value != "fake" && value != "chromium") return {std::nullopt, "--browser is chromium or fake, not " + value};
            options.browser = value;
        } else if (argument == "--fatal-screen") {
            if (value != "open" && value != "never") return {std::nullopt, "--fatal-screen is open or never, not " + value};
            options.fatalScreenOpens = value == "open";
        } else if (argument == "--changed-build-byte") {
            std::optional<uint64_t> id = ParseCount(value);
            // The bound comes before the cast to 32 bits, which would otherwise wrap 4294967296 to
            // id 0.
            if (!id || *id > UINT32_MAX) return {std::nullopt, "--changed-build-byte needs an address id, not " + value};
            options.changedBuildByte = static_cast<uint32_t>(*id);
        } else if (argument == "--frames") {
            // An explicit 0 is a valid count and differs from an unset one, which stands for
            // running until a signal.
            options.frames = ParseCount(value);
            if (!options.frames) return {std::nullopt, "--frames needs a whole number, not " + value};
        } else {
            // Of the listed names only --fps, --dt and --quit-after get this far. A name added to
            // kOptionNames without a branch would also land here, have its value read as a number
            // and then be dropped silently.
            std::optional<double> number = ParseSeconds(value);
            if (!number) return {std::nullopt, argument + " needs a number of 0 or more, not " + value};
            if (argument == "--fps") options.fps = *number;
            if (argument == "--dt") options.dt = number;
            if (argument == "--quit-after") options.quitAfter = number;
        }
    }
    // Checked after the loop because --game-dir may stand anywhere in the list. The game program
    // may leave it out.
    if (!options.gameDir && !asGameProgram) return {std::nullopt, "--game-dir is missing"};
    return {options, {}};
}

// Optional settings are written only when set, and switches only when they differ from the
// default, so an absent option keeps its meaning when the list is parsed again. The help flag is
// not written.
std::vector<std::string> HostArguments(const HostOptions& options) {
    std::vector<std::string> arguments;
    if (options.gameDir) arguments.insert(arguments.end(), {"--game-dir", options.gameDir->string()});
    if (options.frames) arguments.insert(arguments.end(), {"--frames", std::to_string(*options.frames)});
    // The rate has no unset state, so it is written each time, as are size, format and clear
    // colour below.
    arguments.insert(arguments.end(), {"--fps", FormatNumber(options.fps)});
    if (options.dt) arguments.insert(arguments.end(), {"--dt", FormatNumber(*options.dt)});
    if (options.dumpTypes) arguments.insert(arguments.end(), {"--dump-types", options.dumpTypes->string()});
    if (options.refuseGameStates) arguments.push_back("--refuse-game-states");
    if (!options.scripts) arguments.push_back("--no-scripts");
    if (!options.fatalScreenOpens) arguments.insert(arguments.end(), {"--fatal-screen", "never"});
    if (options.quitAfter) arguments.insert(arguments.end(), {"--quit-after", FormatNumber(*options.quitAfter)});
    if (options.playerEvents) arguments.insert(arguments.end(), {"--player-events", options.playerEvents->string()});
    if (options.audioIn) arguments.insert(arguments.end(), {"--audio-in", options.audioIn->string()});
    if (options.audioOut) arguments.insert(arguments.end(), {"--audio-out", options.audioOut->string()});
    if (options.sdlAudio) arguments.insert(arguments.end(), {"--audio", "sdl"});
    if (options.engineCalls) arguments.insert(arguments.end(), {"--engine-calls", options.engineCalls->string()});
    if (options.playerAt) {
        const auto& p = *options.playerAt;
        // The floats widen to double before printing, so 0.1 appears as 0.10000000149011612, which
        // reads back as the same float.
        arguments.insert(arguments.end(), {"--player-at", FormatNumber(p[0]) + "," + FormatNumber(p[1]) + "," + FormatNumber(p[2])});
    }
    if (options.dumpWorld) arguments.insert(arguments.end(), {"--dump-world", options.dumpWorld->string()});
    if (options.world) arguments.insert(arguments.end(), {"--world", options.world->string()});
    if (options.windowLog) arguments.insert(arguments.end(), {"--window-log", options.windowLog->string()});
    if (options.changedBuildByte) {
        arguments.insert(arguments.end(), {"--changed-build-byte", std::to_string(*options.changedBuildByte)});
    }
    if (options.browser) arguments.insert(arguments.end(), {"--browser", *options.browser});
    if (options.customization) arguments.insert(arguments.end(), {"--customization", options.customization->string()});
    const auto& c = options.clearColor;
    arguments.insert(arguments.end(), {"--size", std::to_string(options.width) + "x" + std::to_string(options.height),
                                       "--backbuffer-format", std::to_string(options.backBufferFormat), "--clear-color",
                                       FormatNumber(c[0]) + "," + FormatNumber(c[1]) + "," + FormatNumber(c[2])});
    // Frame and file go out together, since the parser demands both.
    if (options.dumpFrame)
        arguments.insert(arguments.end(), {"--dump-frame", std::to_string(options.dumpFrame), options.dumpFrameFile.string()});
    if (options.signalDumpFile)
        arguments.insert(arguments.end(), {"--dump-on-signal", options.signalDumpFile->string()});
    if (options.localDouble) arguments.push_back("--double");
    // An empty list is written as an empty value, which SplitSaves turns back into no saves while
    // mainMenu stays set: a main menu without saves survives the round trip.
    if (options.mainMenu) arguments.insert(arguments.end(), {"--main-menu", JoinSaves(*options.mainMenu)});
    // Written even when no game arguments follow. It keeps a game argument that is spelled like a
    // host option from being parsed as one.
    arguments.push_back("--");
    arguments.insert(arguments.end(), options.gameArguments.begin(), options.gameArguments.end());
    return arguments;
}

}  // namespace GameHost

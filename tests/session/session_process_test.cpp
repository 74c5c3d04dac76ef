// The session end to end: the game server, the stand-in game and the plug-in as separate
// processes on loopback, one game per case.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

using TestSupport::GameFolder;
using TestSupport::MissingInOrder;
using Vantorel::Testing::GameServerProcess;

// Starts a server with chosen options, plays one game against it and judges the session by the
// game's output, its exit code and the exit record in the plug-in folder. Play does the run for
// every test here and also checks that the token does not turn up in the output. One test follows
// an accepted login through its sync ticks; the other goes through kEnds, where a row sets how the
// server and the game behave and which reason must be left behind.
constexpr const char* kToken = "tok-5ecret-e2e";

struct Played {
    TestSupport::ChildResult result;
    std::optional<std::string> lastExit;  // none when the game wrote no exit record
};

// The game folder lives only as long as this call, so the exit record is read into the result
// before returning.
Played Play(const GameServerProcess& server, const std::vector<std::string>& hostArguments) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(server.started());
    std::string address = server.Address();
    std::string port = address.substr(address.rfind(':') + 1);
    GameFolder game;
    Played played{game.Run(hostArguments, {"--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port,
                                           std::string("--vantorel-token=") + kToken})};
    // Binary mode, so that the reason, which may be Cyrillic text, is compared byte for byte.
    std::ifstream record(game.PluginFolder() / "last_exit.txt", std::ios::binary);
    if (record) played.lastExit = std::string(std::istreambuf_iterator<char>(record), {});
    EXPECT_EQ(played.result.output.find(kToken), std::string::npos) << "the token is never logged";
    return played;
}

// The driven clock's times of the scripts' sync ticks, as the stand-in game reports them.
std::vector<double> SyncTickTimes(const std::string& output) {
    const std::string line = "[scripts] [info] OnSyncTick #";
    std::vector<double> times;
    // Each search starts one character past the last hit, so the loop ends once no further line is
    // found.
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
        size_t time = output.find(" at ", at);
        // Skips the four characters of " at "; stod then reads the number and stops at the first
        // character that is not part of it. "#2 at 1.75" followed by a line end gives 1.75.
        if (time != std::string::npos) times.push_back(std::stod(output.substr(time + 4)));
    }
    return times;
}

TEST(SessionProcessTest, AnAcceptedLoginTicksTheScriptsEveryQuarterSecond) {
    GameServerProcess server({});
    Played played = Play(server, {"--frames", "150", "--fps", "60", "--dt", "0.0625"});
    const std::string& output = played.result.output;
    EXPECT_EQ(played.result.exitCode, 0) << output;
    EXPECT_EQ(MissingInOrder(output, {"Trying to connect to server at 127.0.0.1:", "Connection Status Changed (1)",
                                      "Connection Status Changed (3)", "Socket connected, authenticating",
                                      "Login accepted", "[scripts] [info] OnSyncTick #1",
                                      "Running state left after 150 frames", "exit 0"}),
              "")
        << output;
    EXPECT_NE(output.find("[scripts] [info] OnFrameTick #1"), std::string::npos) << output;
    std::vector<double> times = SyncTickTimes(output);
    // The loop below starts at the second time and would pass on an empty list, so the count is
    // settled first.
    ASSERT_EQ(times.size(), 5u) << output;
    // A quarter second is four frames of 0.0625 s. The times are read back from printed text,
    // hence the tolerance.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.25, 1e-3) << output;
    // Running out of frames is an ordinary end, which leaves no exit record.
    EXPECT_FALSE(played.lastExit);

    std::vector<nlohmann::json> logins = server.Received(0);
    // Exactly one login was sent, and the size must be known before the first entry is read.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["fields"]["protocolVersion"], 9);
    EXPECT_EQ(logins[0]["fields"]["tokenLength"], std::string(kToken).size());
}

// One way for a session to end. The reason is the exact content of the exit record. nativeBox says
// whether the game's own message box must appear, once, or not at all. The fragments in inOrder
// must follow one another in the output, with anything between them.
struct EndCase {
    const char* what;
    std::vector<std::string> serverOptions;
    std::vector<std::string> hostOptions;
    std::string reason;
    bool nativeBox;
    std::vector<std::string> inOrder;
};

// Reasons that begin with @ are codes for which the box shows a text of its own, while a kick's
// text is itself the reason. The codes @auth, @full and @lost share one box text, so the box
// cannot tell them apart and the exit record has to be checked as well.
const EndCase kEnds[] = {
    {"version mismatch",
     {"--auth-result", "1", "--server-version", "10"},
     {"--no-scripts"},
     "@version",
     true,
     {"Login: Version mismatch (client 9, server 10)", "Fatal disconnect: @version", "Fatal screen not shown in 3 s, native box",
      "[message box] Vantorel RP: Версия игры устарела, перезапустите через лаунчер Vantorel.",
      "Closing the game after the native disconnect box"}},
    {"validation failed",
     {"--auth-result", "2"},
     {"--no-scripts"},
     "@auth",
     true,
     {"Login: Validation failed", "Fatal disconnect: @auth", "[message box] Vantorel RP: Соединение с сервером разорвано."}},
    {"server full",
     {"--auth-result", "3"},
     {"--no-scripts"},
     "@full",
     true,
     {"Login: Server is full", "Fatal disconnect: @full", "[message box] Vantorel RP: Соединение с сервером разорвано."}},
    // 30 s of frame time in 3 s: the scripts never open their screen, so the fourth answer
    // brings the box before the watchdog.
    {"silent server",
     {"--silent"},
     {"--dt", "0.25", "--fps", "40", "--fatal-screen", "never"},
     "@noconn",
     true,
     {"Socket connected, authenticating", "Fatal disconnect: @noconn", "[scripts] [info] OnFatalDisconnect #3",
      "[message box] Vantorel RP: Нет связи с сервером."}},
    // The scripts' screen opens; the player presses its button after the watchdog's time. The
    // close is seen before or after the kick line is read, as the frames fall; the reason is the
    // kick's either way.
    {"kicked",
     {"--kick", "Вы кикнуты: тест"},
     {"--quit-after", "3.5"},
     "Вы кикнуты: тест",
     false,
     {"Login accepted", "[scripts] [info] OnCharacterPacket #1 at", ": KICK|Вы кикнуты: тест",
      "Fatal disconnect: Вы кикнуты: тест", "[scripts] [info] OnFatalDisconnect #1",
      "Closing the game after a disconnect"}},
    {"closed after the login",
     {"--close-after", "0.5"},
     {"--no-scripts"},
     "@lost",
     true,
     {"Login accepted", "Connection Status Changed (4)", "Fatal disconnect: @lost",
      "[message box] Vantorel RP: Соединение с сервером разорвано."}},
};

// GoogleTest finds this overload by argument lookup and prints the case's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

class SessionEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(SessionEndTest, EndsTheGameWithTheReasonForTheLauncher) {
    const EndCase& c = GetParam();
    GameServerProcess server(c.serverOptions);
    std::vector<std::string> host = {"--fps", "60"};
    // The row's options come after the common ones, so a row can give its own value: the silent
    // server's --fps 40 takes the place of 60.
    host.insert(host.end(), c.hostOptions.begin(), c.hostOptions.end());
    Played played = Play(server, host);
    const std::string& output = played.result.output;
    EXPECT_EQ(played.result.exitCode, 0) << output;
    // An exit record that was never written is an empty optional, which differs from any string
    // and so fails here as well.
    EXPECT_EQ(played.lastExit, c.reason) << output;
    EXPECT_EQ(MissingInOrder(output, c.inOrder), "") << output;
    size_t boxes = 0;
    for (size_t at = output.find("[message box]"); at != std::string::npos; at = output.find("[message box]", at + 1)) {
        ++boxes;
    }
    // The exact count also catches a second box for the same disconnect.
    EXPECT_EQ(boxes, c.nativeBox ? 1u : 0u) << output;
    // When the scripts' screen opens, the watchdog that falls back to the native box must stay
    // quiet.
    if (!c.nativeBox) {
        EXPECT_EQ(output.find("Fatal screen not shown"), std::string::npos) << output;
    }
    // The process ends from the fatal path, never through the frame loop's end.
    EXPECT_EQ(output.find("Running state left"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEndTest, testing::ValuesIn(kEnds), [](const auto& info) {
    std::string name = info.param.what;
    // GoogleTest allows only letters, digits and underscores in these names: "version mismatch"
    // becomes "version_mismatch". The cast is needed because isalnum is undefined for negative
    // char values.
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace

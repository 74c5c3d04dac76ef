/*
 * Drives a session through its whole connection life with the socket library replaced by sockets_,
 * which counts connects, keeps what was sent and lets a test inject connection states. A test sets
 * a command line where it needs one, connects, injects a state or delivers a server record, and
 * then runs a tick. Injected states take effect when the callbacks run, which happens at the end
 * of a tick or through a direct RunCallbacks call. The results are read from the system's fatal
 * state, its FullyConnected flag, the sent bytes and the log.
 */
#include "plugin/core/session/connection.h"

#include <gtest/gtest.h>

#include "platform/win/known_folders.h"
#include "plugin/core/session/session_test_fixture.h"

namespace {

using Vantorel::ParseServerPort;
using Vantorel::ReadServerEndpoint;
using Vantorel::ServerEndpoint;
using Vantorel::Testing::CharacterLine;
using Vantorel::Testing::LoginAnswer;
using Vantorel::Testing::SessionTest;

// The parser takes leading white space and a plus sign, and stops at the first character that is
// no digit. So "80abc" gives 80, while "0x50" reads as 0 and is refused like a plain "0". The long
// inputs sit on both sides of the signed 32-bit limit and beyond 64 bits, so an overflow while
// reading digits must also end in no port.
TEST(ServerPortTest, OnlyPortNumbersCount) {
    const std::pair<std::string, std::optional<uint16_t>> cases[] = {
        {"7777", 7777},    {"+443", 443},         {"1", 1},            {"65535", 65535},
        {"80abc", 80},     {"\t80", 80},          {"abc", std::nullopt}, {"", std::nullopt},
        {"0", std::nullopt}, {"-1", std::nullopt}, {"65536", std::nullopt},
        // Not wrapped to 16 bits: 70000 is no port, it does not become 4464.
        {"70000", std::nullopt}, {"2147483647", std::nullopt}, {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"-", std::nullopt}, {"0x50", std::nullopt},
    };
    for (const auto& [text, port] : cases) EXPECT_EQ(ParseServerPort(text), port) << "\"" << text << "\"";
}

class CommandLineEndpointTest : public SessionTest {};

// Address and port are looked up separately, each under either prefix, so a vantorel address pairs
// with a duskmere port. A missing or unusable port is reported only when there is an address: a
// port alone, or neither option, gives no endpoint and no log line.
TEST_F(CommandLineEndpointTest, NeedsAnAddressAndAUsablePortAndSaysWhyNot) {
    struct Case {
        std::string options;
        std::optional<ServerEndpoint> endpoint;
        std::string warning;  // "" for none
    };
    const std::string noPort = "No server port on the command line; no connection is made";
    const Case cases[] = {
        {"--vantorel-server-address=10.0.0.5 --vantorel-server-port=7777", ServerEndpoint{"10.0.0.5", 7777}, ""},
        {"--duskmere-server-address=1.2.3.4 --duskmere-server-port=9000", ServerEndpoint{"1.2.3.4", 9000}, ""},
        {"--vantorel-server-address=1.2.3.4 --duskmere-server-port=9000", ServerEndpoint{"1.2.3.4", 9000}, ""},
        {"--vantorel-server-address=1.2.3.4", std::nullopt, noPort},
        {"--vantorel-server-address=1.2.3.4 --vantorel-server-port=abc", std::nullopt,
         "The server port \"abc\" is not a port number (1 to 65535); no connection is made"},
        {"--vantorel-server-address=1.2.3.4 --vantorel-server-port=0", std::nullopt,
         "The server port \"0\" is not a port number (1 to 65535); no connection is made"},
        {"--vantorel-server-address=1.2.3.4 --vantorel-server-port=65536", std::nullopt,
         "The server port \"65536\" is not a port number (1 to 65535); no connection is made"},
        {"--vantorel-server-port=7777", std::nullopt, ""},
        {"--vantorel-token=abc", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The log keeps growing across the cases, so each one compares only the lines added after
        // this count. The comparison is exact: an unexpected extra line fails a case just as a
        // missing warning does.
        size_t before = LogLines().size();
        EXPECT_EQ(ReadServerEndpoint(std::string(Vantorel::Testing::kGameProgram) + " " + c.options), c.endpoint);
        std::vector<std::string> lines = LogLines();
        std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
        EXPECT_EQ(added, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }
}

class ConnectionTest : public SessionTest {};

TEST_F(ConnectionTest, TheFirstTickConnectsOnceWithTheStatusCallback) {
    HSteamNetConnection connection = Connect();
    EXPECT_NE(connection, k_HSteamNetConnection_Invalid);
    EXPECT_EQ(sockets_.ConnectCount(), 1);
    char address[48];
    SteamNetworkingIPAddr remote = sockets_.LastConnectAddress();
    // The last argument asks for the port to be part of the text, which the expected string needs.
    SteamNetworkingIPAddr_ToString(&remote, address, sizeof address, true);
    EXPECT_STREQ(address, "127.0.0.1:7777");
    EXPECT_TRUE(Logged("Trying to connect to server at 127.0.0.1:7777"));
    EXPECT_EQ(Vantorel::ServerId(), "127.0.0.1:7777");
    // The tick ends with the library's callbacks: the connecting state arrives in the same tick.
    EXPECT_TRUE(Logged("Connection Status Changed (1): "));

    // A further tick must not open a second connection while the first is still being set up.
    System().GameTick(0.1f);
    EXPECT_EQ(sockets_.ConnectCount(), 1);
}

TEST_F(ConnectionTest, AnUnusablePortMakesNoAttemptAndNoTimeOut) {
    Win::SetCommandLine(std::string(Vantorel::Testing::kGameProgram) +
                        " --vantorel-server-address=127.0.0.1 --vantorel-server-port=70000");
    // This runs well past the thirty seconds after which a refused connect ends the session, so a
    // time-out that had started would show here.
    for (int frame = 0; frame < 200; ++frame) System().GameTick(0.25f);  // 50 s
    EXPECT_EQ(sockets_.ConnectCount(), 0);
    // The attempt counts as made although no socket call happened, so later ticks do not read the
    // command line and warn again.
    EXPECT_TRUE(System().connectAttempted);
    EXPECT_FALSE(System().fatal.fatal);
}

TEST_F(ConnectionTest, ARefusedConnectIsNotRetriedAndEndsAfterThirtySeconds) {
    sockets_.RefuseConnects(true);
    Connect();
    EXPECT_TRUE(Logged("Could not create connection for string \"127.0.0.1:7777\": invalid"));
    // 119 ticks of 0.25 s make 29.75 s, just short of the limit; the tick after the loop brings
    // the sum to 30 s. A quarter is exact in binary floating point, so the sum does not drift
    // across the boundary.
    for (int frame = 0; frame < 119; ++frame) System().GameTick(0.25f);
    EXPECT_FALSE(System().fatal.fatal);
    System().GameTick(0.25f);
    EXPECT_EQ(System().fatal.reason, "@noconn");
    // Still the one refused attempt from the start: the waiting time is not used for retries.
    EXPECT_EQ(sockets_.ConnectCount(), 1);
}

TEST_F(ConnectionTest, AnAddressThatIsNoIpAddressIsNotConnected) {
    Win::SetCommandLine(std::string(Vantorel::Testing::kGameProgram) +
                        " --vantorel-server-address=game.example --vantorel-server-port=7777");
    // The command line has to be in place before this call, because the connect reads its endpoint
    // from there.
    Connect();
    EXPECT_TRUE(Logged("Failed to parse connection string \"game.example:7777\""));
    // Parsing fails before the session takes hold of a socket interface, so the pointer stays null
    // and no name lookup or connect follows.
    EXPECT_EQ(System().sockets.load(), nullptr);
    EXPECT_EQ(sockets_.ConnectCount(), 0);
}

// The login record as the server reads it: user name, protocol version 9, token.
std::vector<uint8_t> ExpectedLogin(const std::string& user, const std::string& token) {
    // The tests compare the whole message byte for byte, so the four zero bytes written before the
    // user name (1 + 2 + 1) matter as much as the fields after them.
    Vantorel::Wire::ByteWriter writer;
    writer.PutU8(0);
    writer.PutU16(0);
    writer.PutU8(0);
    writer.PutWireString(user);
    writer.PutU32(9);
    writer.PutWireString(token);
    return writer.Take();
}

TEST_F(ConnectionTest, TheConnectedSocketSendsTheLoginAndTheTokenIsNeverLogged) {
    HSteamNetConnection connection = Connect();
    sockets_.InjectState(connection, k_ESteamNetworkingConnectionState_Connected);
    // The injected state reaches the session through this tick's callbacks, and the login goes out
    // in answer to it.
    System().GameTick(0.1f);
    std::vector<Vantorel::Net::SentMessage> sent = sockets_.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, ExpectedLogin(Win::GetUserName(), Vantorel::Testing::kToken));
    EXPECT_EQ(sent[0].sendFlags, k_nSteamNetworkingSend_Reliable);
    EXPECT_TRUE(Logged("Socket connected, authenticating"));
    // The token is a credential, so every line logged so far is searched for it, not just the
    // lines about the login.
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find(Vantorel::Testing::kToken), std::string::npos) << line;
}

// Quotes around a complete value are removed, and an empty value is sent as it is, without a
// warning. The value ends at the first space, so "two words" in quotes loses its closing quote and
// goes out as "two with the opening quote still on it. Only a missing option is warned about.
TEST_F(ConnectionTest, TheTokenOptionAsTheLoginCarriesIt) {
    const std::string warning = "No --vantorel-token on the command line, the server will reject the login";
    struct Case {
        std::string tokenOption;  // after the server options
        std::string sent;
        bool warned;
    };
    const Case cases[] = {
        {"--vantorel-token=\"abc\"", "abc", false},
        {"--vantorel-token=", "", false},
        {"--vantorel-token=\"\"", "", false},
        {"--vantorel-token=\"two words\"", "\"two", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokenOption);
        // Each case needs a fresh session, since a session connects only once. Tearing down first
        // keeps the pairs matched: the framework has already run SetUp before the test body and
        // runs TearDown after it.
        TearDown();
        SetUp();
        Win::SetCommandLine(std::string(Vantorel::Testing::kGameProgram) + " " + Vantorel::Testing::kServerOptions + " " +
                            c.tokenOption);
        HSteamNetConnection connection = Connect();
        sockets_.InjectState(connection, k_ESteamNetworkingConnectionState_Connected);
        System().GameTick(0.1f);
        EXPECT_EQ(Logged(warning), c.warned);
        std::vector<Vantorel::Net::SentMessage> sent = sockets_.TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].bytes, ExpectedLogin(Win::GetUserName(), c.sent));
    }
}

// Results 1 to 3 end the session with a reason of their own. An unknown result such as 7 is only
// logged: the player is not logged in, but the session is not ended either.
TEST_F(ConnectionTest, EveryLoginResult) {
    struct Case {
        uint8_t result;
        bool loggedIn;
        std::string reason;  // "" when the session goes on
        std::string line;
    };
    const Case cases[] = {
        {0, true, "", "Login accepted"},
        {1, false, "@version", "Login: Version mismatch (client 9, server 12)"},
        {2, false, "@auth", "Login: Validation failed"},
        {3, false, "@full", "Login: Server is full"},
        {7, false, "", "Unknown auth result: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        TearDown();
        SetUp();
        Connect();
        // The 12 is the server's version. It shows up only in the version mismatch line; the other
        // results ignore it.
        Deliver(LoginAnswer(c.result, 12));
        System().GameTick(0.1f);
        EXPECT_EQ(System().FullyConnected.load(), c.loggedIn);
        EXPECT_EQ(System().fatal.loginAccepted, c.loggedIn);
        EXPECT_EQ(System().fatal.fatal, !c.reason.empty());
        EXPECT_EQ(System().fatal.reason, c.reason);
        EXPECT_TRUE(Logged(c.line));
    }
}

// The reason depends on how far the session got, not on which side ended it: "@noconn" before an
// accepted login, "@lost" after it. A kick text from the server takes the place of both, and the
// last of several kicks wins.
TEST_F(ConnectionTest, TheEndOfTheConnectionGivesItsReason) {
    struct Case {
        const char* what;
        bool login;
        std::vector<std::string> lines;
        ESteamNetworkingConnectionState end;
        std::string reason;
    };
    const Case cases[] = {
        {"closed before the login", false, {}, k_ESteamNetworkingConnectionState_ClosedByPeer, "@noconn"},
        {"failed before the login", false, {}, k_ESteamNetworkingConnectionState_ProblemDetectedLocally, "@noconn"},
        {"closed after the login", true, {}, k_ESteamNetworkingConnectionState_ClosedByPeer, "@lost"},
        {"timed out after the login", true, {}, k_ESteamNetworkingConnectionState_ProblemDetectedLocally, "@lost"},
        {"kicked", true, {"KICK|Banned: cheating"}, k_ESteamNetworkingConnectionState_ClosedByPeer, "Banned: cheating"},
        {"kicked, the last kick counts", true, {"KICK|first", "KICK|second"},
         k_ESteamNetworkingConnectionState_ClosedByPeer, "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Connect();
        if (c.login) Deliver(LoginAnswer(0));
        // The login answer has to be handled before the end arrives, otherwise the cases with a
        // login would count as closed before it.
        System().GameTick(0.1f);
        // The kick lines and the close arrive within one frame, the close's callback before the
        // lines are polled: what the server sent before its close still counts.
        for (const std::string& line : c.lines) Deliver(CharacterLine(line));
        sockets_.InjectState(System().connection.load(), c.end);
        // The callbacks run here without a tick, so the checks below see only what handling the
        // close did. The kick lines delivered just before must therefore be read as part of the
        // close, before the reason is settled.
        System().sockets.load()->RunCallbacks();
        EXPECT_FALSE(System().FullyConnected.load());
        EXPECT_TRUE(System().fatal.fatal);
        EXPECT_EQ(System().fatal.reason, c.reason);
    }
}

// Any state other than connected takes away the logged-in flag, here a search for a new route.
// Only a close or a detected problem is an end, so no fatal reason is set.
TEST_F(ConnectionTest, AStateChangeThatIsNoEndOnlyLogsOut) {
    Connect();
    Deliver(LoginAnswer(0));
    System().GameTick(0.1f);
    ASSERT_TRUE(System().FullyConnected.load());
    sockets_.InjectState(System().connection.load(), k_ESteamNetworkingConnectionState_FindingRoute);
    System().GameTick(0.1f);
    EXPECT_FALSE(System().FullyConnected.load());
    EXPECT_FALSE(System().fatal.fatal);
}

// The first end keeps its reason. The close that follows a refused login would otherwise replace
// "@auth" with a plain connection error and hide the cause from the player.
TEST_F(ConnectionTest, ARefusedLoginKeepsItsReasonWhenTheConnectionThenCloses) {
    Connect();
    Deliver(LoginAnswer(2));
    System().GameTick(0.1f);
    sockets_.InjectState(System().connection.load(), k_ESteamNetworkingConnectionState_ClosedByPeer);
    System().GameTick(0.1f);
    EXPECT_EQ(System().fatal.reason, "@auth");
}

TEST_F(ConnectionTest, ALoginAnswerAfterTheSessionEndedChangesNothing) {
    Connect();
    // No login answer arrives during these 30.25 s, so the session ends by its time limit first.
    for (int frame = 0; frame < 121; ++frame) System().GameTick(0.25f);
    ASSERT_EQ(System().fatal.reason, "@noconn");
    Deliver(LoginAnswer(0));
    // The late answer would normally log the player in. Once the session has ended it must change
    // neither flag, or the system would be connected and ended at the same time.
    System().GameTick(0.1f);
    EXPECT_FALSE(System().FullyConnected.load());
    EXPECT_FALSE(System().fatal.loginAccepted);
    EXPECT_TRUE(Logged("Login answer 0 after the session ended; ignored"));
}

}  // namespace

// `gameserver --login-delay` as a client meets it over loopback: the login is answered that many
// seconds after it arrived, and the script's times count from the answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/enet_sockets.h"
#include "tests/support/eventually.h"
#include "tests/support/game_server_process.h"

namespace GameServer {
namespace {

using Vantorel::Testing::GameServerProcess;

void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void PutString(std::vector<uint8_t>& bytes, const std::string& text) {
    PutU32(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The login record (kind 0): user name, protocol version, token.
std::vector<uint8_t> Login() {
    std::vector<uint8_t> bytes = {0, 0, 0, 0};
    PutString(bytes, "tester");
    PutU32(bytes, 9);
    PutString(bytes, "token");
    return bytes;
}

// The server's time ("t") of the first log line that the test picks; none before it is written.
std::optional<double> TimeOf(const GameServerProcess& server, const std::function<bool(const nlohmann::json&)>& pick) {
    for (const nlohmann::json& line : server.LogLines()) {
        if (pick(line)) return line.at("t").get<double>();
    }
    return std::nullopt;
}

auto Sent(const char* name) {
    return [name](const nlohmann::json& line) { return line.value("event", "") == "sent" && line.value("name", "") == name; };
}

HSteamNetConnection LogIn(Vantorel::Net::EnetSockets& sockets, const GameServerProcess& server) {
    SteamNetworkingIPAddr address;
    EXPECT_TRUE(SteamNetworkingIPAddr_ParseString(&address, server.Address().c_str()));
    HSteamNetConnection connection = sockets.ConnectByIPAddress(address, 0, nullptr);
    std::vector<uint8_t> login = Login();
    EXPECT_EQ(sockets.SendMessageToConnection(connection, login.data(), static_cast<uint32_t>(login.size()),
                                              k_nSteamNetworkingSend_Reliable, nullptr),
              k_EResultOK);
    return connection;
}

TEST(GameServerLogin, TheAnswerWaitsForTheDelayAndTheScriptCountsFromIt) {
    std::filesystem::path script =
        GameServerProcess::WriteScript("login-delay", R"({"at": 0.2, "kind": "CharacterText", "text": "LIST|3"})" "\n");
    GameServerProcess server({"--login-delay", "0.6", "--script", script.string()});
    ASSERT_TRUE(server.started());
    Vantorel::Net::EnetSockets sockets(Vantorel::Net::EnetSettings{});
    HSteamNetConnection connection = LogIn(sockets, server);
    ASSERT_TRUE(TestSupport::Eventually([&] { return TimeOf(server, Sent("CharacterText")).has_value(); }));
    std::optional<double> arrived = TimeOf(server, [](const nlohmann::json& line) { return line.value("kind", -1) == 0; });
    std::optional<double> answered = TimeOf(server, Sent("AuthResultClientBound"));
    std::optional<double> scripted = TimeOf(server, Sent("CharacterText"));
    ASSERT_TRUE(arrived && answered && scripted);
    EXPECT_GE(*answered - *arrived, 0.6) << "the answer waits";
    // The answer's line is written just after the login's time is taken: a little slack. Counted
    // from the arrival, the script's line would come 0.4 s before the answer.
    EXPECT_GE(*scripted - *answered, 0.15) << "the script counts from the answer";
    sockets.CloseConnection(connection, 0, "test over", false);
    EXPECT_EQ(server.Stop(), 0);
}

// A session that must not wait on the character screen plays its character from the login.
TEST(GameServerLogin, TheGivenCharacterIsSelectedRightAfterTheAnswer) {
    GameServerProcess server({"--character", "4|Vi|Test|f|||0"});
    ASSERT_TRUE(server.started());
    Vantorel::Net::EnetSockets sockets(Vantorel::Net::EnetSettings{});
    HSteamNetConnection connection = LogIn(sockets, server);
    ASSERT_TRUE(TestSupport::Eventually([&] { return TimeOf(server, Sent("CharacterText")).has_value(); }));
    std::vector<std::string> sentNames;
    std::string text;
    for (const nlohmann::json& line : server.LogLines()) {
        if (line.value("event", "") != "sent") continue;
        sentNames.push_back(line.value("name", ""));
        if (sentNames.back() == "CharacterText") text = line.at("fields").value("text", "");
    }
    EXPECT_EQ(sentNames, (std::vector<std::string>{"AuthResultClientBound", "CharacterText"}));
    EXPECT_EQ(text, "SELECTED|4|Vi|Test|f|||0");
    sockets.CloseConnection(connection, 0, "test over", false);
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace GameServer

// The script's timing as a client meets it over loopback: with `--login-delay` the login is
// answered that many seconds after it arrived and the script's times count from the answer; an
// answer of the script follows the client's text.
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

// A server-bound character text (kind 11): the text as it stands.
std::vector<uint8_t> Text(const std::string& text) {
    std::vector<uint8_t> bytes = {0, 11, 0, 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

TEST(GameServerScript, AnAnswerFollowsTheClientsTextOnceAndNeverComesUnasked) {
    std::filesystem::path script = GameServerProcess::WriteScript(
        "answers", R"({"after": "CMD|/fuel", "at": 0.3, "kind": "CharacterText", "text": "VEH|FUELMENU|1"})" "\n"
                   R"({"after": "CMD|/never", "at": 0, "kind": "CharacterText", "text": "VEH|NOTE|unasked"})" "\n"
                   R"({"at": 0, "kind": "CharacterText", "text": "HELLO"})" "\n");
    GameServerProcess server({"--script", script.string()});
    ASSERT_TRUE(server.started());
    Vantorel::Net::EnetSockets sockets(Vantorel::Net::EnetSettings{});
    HSteamNetConnection connection = LogIn(sockets, server);
    ASSERT_TRUE(TestSupport::Eventually([&] { return TimeOf(server, Sent("CharacterText")).has_value(); }));
    for (const char* text : {"CMD|/fuel", "CMD|/fuel x", "CMD|/fuel"}) {
        std::vector<uint8_t> bytes = Text(text);
        sockets.SendMessageToConnection(connection, bytes.data(), static_cast<uint32_t>(bytes.size()), k_nSteamNetworkingSend_Reliable,
                                        nullptr);
    }
    auto sentTexts = [&] {
        std::vector<std::string> texts;
        for (const nlohmann::json& line : server.LogLines()) {
            if (line.value("event", "") == "sent" && line.value("name", "") == "CharacterText") texts.push_back(line["fields"]["text"]);
        }
        return texts;
    };
    auto asked = [&](const nlohmann::json& line) {
        return line.value("event", "") != "sent" && line.contains("fields") && line["fields"].value("text", "") == "CMD|/fuel";
    };
    ASSERT_TRUE(TestSupport::Eventually([&] { return sentTexts().size() >= 2; }));
    std::optional<double> question = TimeOf(server, asked);
    std::optional<double> answer = TimeOf(server, [](const nlohmann::json& line) {
        return line.value("event", "") == "sent" && line.contains("fields") && line["fields"].value("text", "") == "VEH|FUELMENU|1";
    });
    ASSERT_TRUE(question && answer);
    EXPECT_GE(*answer - *question, 0.25) << "the answer waits its time";
    // A second question is not answered again; a last text marks the end of what could come.
    std::vector<uint8_t> last = Text("CMD|/done");
    sockets.SendMessageToConnection(connection, last.data(), static_cast<uint32_t>(last.size()), k_nSteamNetworkingSend_Reliable, nullptr);
    ASSERT_TRUE(TestSupport::Eventually([&] {
        for (const nlohmann::json& line : server.LogLines())
            if (line.contains("fields") && line["fields"].value("text", "") == "CMD|/done") return true;
        return false;
    }));
    EXPECT_EQ(sentTexts(), (std::vector<std::string>{"HELLO", "VEH|FUELMENU|1"}));
    sockets.CloseConnection(connection, 0, "test over", false);
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace GameServer

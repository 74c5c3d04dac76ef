// The plug-in's transport and wire format against the game server, as separate processes over
// real loopback UDP. The two sides share no codec, so a layout fault shows up here.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "platform/net/networking_sockets.h"
#include "plugin/core/wire/client_bound.h"
#include "plugin/core/wire/server_bound.h"
#include "plugin/core/wire/transform_batch.h"
#include "tests/support/eventually.h"
#include "tests/support/game_server_process.h"

namespace Vantorel::Wire {
namespace {

using namespace std::chrono_literals;
using Testing::GameServerProcess;
using TestSupport::Eventually;

// The status callback is a plain function pointer with nowhere to hang an object, so the states go
// to this shared list. Each new PluginConnection clears it, which means a test can follow one
// connection at a time.
std::vector<int> seenStates;

// Runs inside RunCallbacks, so the list grows only while a test pumps. States are appended in the
// order they are reported and none is taken out.
void RecordState(SteamNetConnectionStatusChangedCallback_t* info) { seenStates.push_back(info->m_info.m_eState); }

// The plug-in's side: the library as the plug-in starts it, one connection, every message kept.
class PluginConnection {
public:
    // The tests start the server first and then build this, so the time-out set below is not in
    // that server's environment. EXPECT is used because a constructor cannot return early with
    // ASSERT.
    explicit PluginConnection(const std::string& address, const char* timeoutMs = "3000") {
        seenStates.clear();
        // Set before the library starts, replacing any value from outside. The destructor removes
        // it, so a short time-out such as 1500 does not carry over to the next test.
        setenv("VANTOREL_NET_TIMEOUT_MS", timeoutMs, 1);
        SteamNetworkingErrMsg error;
        EXPECT_TRUE(GameNetworkingSockets_Init(nullptr, error)) << error;
        sockets = SteamNetworkingSockets_LibV12();
        SteamNetworkingIPAddr server;
        EXPECT_TRUE(SteamNetworkingIPAddr_ParseString(&server, address.c_str()));
        SteamNetworkingConfigValue_t option;
        // The callback goes in with the connect call as an option, not afterwards, so that even
        // the first change of state is recorded.
        option.SetPtr(k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged, reinterpret_cast<void*>(&RecordState));
        connection = sockets->ConnectByIPAddress(server, 1, &option);
    }
    // Close, then shut the library down, then clear the variable: the connection handle is of no
    // use once the library is gone. The client is declared after the server, so this runs while
    // the server is still up.
    ~PluginConnection() {
        // With linger off, messages still queued are dropped, so a test that needs the server to
        // have a message must wait for it before the client goes out of scope.
        sockets->CloseConnection(connection, 0, "test over", false);
        GameNetworkingSockets_Kill();
        unsetenv("VANTOREL_NET_TIMEOUT_MS");
    }

    // True means only that the library took the message for sending. Most callers ignore it and
    // wait for the server's log to show the arrival instead.
    bool Send(const OutgoingMessage& message) { return SendMessage(sockets, connection, message) == k_EResultOK; }

    // Sends the login and returns at once; the answer is seen only after a later PumpUntil has
    // collected it.
    void Login(const std::string& token = "test-token") {
        Send(WriteMessage(ServerBound::AuthServerBound{.userName = "tester", .token = token}));
    }

    // Each turn runs the callbacks, then empties the receive queue, then asks the condition. In
    // that order, a condition that sees a closed state also finds the messages that had arrived
    // before it. Messages stay in `received` from one call to the next.
    bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            sockets->RunCallbacks();
            SteamNetworkingMessage_t* message = nullptr;
            // Takes one message at a time. Zero for an empty queue and a negative result for a bad
            // handle both end the loop.
            while (sockets->ReceiveMessagesOnConnection(connection, &message, 1) == 1) {
                auto* data = static_cast<const uint8_t*>(message->m_pData);
                // The bytes must be copied before Release, which gives up the buffer that `data`
                // points into.
                received.emplace_back(data, data + message->m_cbSize);
                message->Release();
            }
            if (condition()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Tells whether the state was ever reported, not whether it is the current one. A connection
    // that came up and was then closed has both states.
    bool HasState(int state) const {
        return std::find(seenStates.begin(), seenStates.end(), state) != seenStates.end();
    }

    // Received messages of one record type, read by the plug-in's readers.
    template <typename Record>
    std::vector<Record> ReceivedRecords() const {
        // Decodes everything received so far on each call and keeps arrival order. Messages that
        // read as another kind, or as faulty, short or unknown, hold another alternative and are
        // passed over.
        std::vector<Record> records;
        for (const auto& bytes : received) {
            ClientBoundMessage message = ReadClientBoundMessage(bytes);
            if (const auto* record = std::get_if<Record>(&message)) records.push_back(*record);
        }
        return records;
    }

    ISteamNetworkingSockets* sockets = nullptr;
    HSteamNetConnection connection = k_HSteamNetConnection_Invalid;
    // Whole messages as they came, header included and undecoded, so that a test can also look at
    // those the readers refuse.
    std::vector<std::vector<uint8_t>> received;
};

// Sends one message of many kinds with values that differ from field to field, then compares what
// the server logged. A swapped, shifted or wrongly sized field gives a wrong number in at least
// one check.
TEST(GameServerLoopback, LoginIsAnsweredAndEveryRecordDecodesAlikeOnBothSides) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    client.Login("secret-token");
    ASSERT_TRUE(client.PumpUntil([&] { return !client.ReceivedRecords<ClientBound::AuthResultClientBound>().empty(); }));
    auto answer = client.ReceivedRecords<ClientBound::AuthResultClientBound>()[0];
    EXPECT_EQ(answer.result, 0);
    EXPECT_EQ(answer.serverVersion, 9u);

    using namespace ServerBound;
    client.Send(WriteMessage(PlayerRestored{.position = {1.5f, -2, 3}}));
    client.Send(WriteMessage(PlayerAction{.position = {4, 5, 6}}));
    client.Send(WriteMessage(LocalState{.position = {7, 8, 9}, .yaw = 45, .crouching = true, .gait = 3,
                                        .airborne = false, .aimPitch = -5, .aimYaw = 10, .timeMs = 123456}));
    // Eight different bytes, so a wrong byte order or a cut to 32 bits would change the number.
    // The item below also has its top bit set, which a signed reading would turn negative.
    client.Send(WriteMessage(MountVehicle{.position = {1, 2, 3}, .yaw = 90, .vehicleRecord = 0x1122334455667788}));
    client.Send(WriteMessage(UnmountVehicle{}));
    client.Send(WriteMessage(ItemEquip{.slot = 77, .item = 0xabcdef0123456789, .isWeapon = true, .unequip = true}));
    client.Send(WriteMessage(Shoot{.item = 5, .start = {1, 2, 3}, .direction = {0, 1, 0}, .value = 9, .shot = 42, .timeMs = 77}));
    client.Send(WriteMessage(LocalTransform{.position = {1, 2, 3}, .speed = 12.5f, .velocity = {3, 4, 5}, .steer = -0.5f,
                                            .rpm = 2500, .timeMs = 99, .ownerEpoch = 3, .worldCarId = 0xfeedface}));
    client.Send(WriteMessage(PuppetDamaged{.target = 1001, .damage = 12.5f, .shot = 42, .hit = {1, 2, 3}, .bodyPart = 2, .melee = true}));
    client.Send(WriteCharacterText("CMD|/wv_push"));
    const uint8_t opus[] = {1, 2, 3};
    client.Send(WriteVoiceFrame(1, 200, opus));
    const uint8_t listRequest[] = {1};
    client.Send(WritePackageData(listRequest));
    // Two names, each after its length byte, then JSON up to the end: 4 and "demo", 4 and "ping",
    // then "[7]". The last field check expects exactly these three parts.
    const uint8_t scriptEvent[] = {4, 'd', 'e', 'm', 'o', 4, 'p', 'i', 'n', 'g', '[', '7', ']'};
    client.Send(WriteScriptEvent(scriptEvent));
    // Kind 14 is sent last, so once it is there the reliable messages before it are too. The voice
    // frame does not share that order and needs its own wait.
    ASSERT_TRUE(Eventually([&] { return !server.Received(14).empty() && !server.Received(12).empty(); }));

    // The first logged message of a kind. `at` throws if there is none, so a lost message fails
    // the test instead of being read out of range.
    auto fields = [&](int kind) { return server.Received(kind).at(0).at("fields"); };
    auto login = fields(0);
    EXPECT_EQ(login["userName"], "tester");
    EXPECT_EQ(login["protocolVersion"], 9);
    // The server logs the token's length, not its text: "secret-token" has 12 characters.
    EXPECT_EQ(login["tokenLength"], 12);
    // The fractions used here, such as 1.5, 12.5 and -0.5, are exact in a float, so they can be
    // compared for equality after the way through JSON.
    EXPECT_EQ(fields(1)["x"], 1.5);
    EXPECT_EQ(fields(1)["y"], -2.0);
    EXPECT_EQ(fields(2)["action"], 0);
    EXPECT_EQ(fields(2)["z"], 6.0);
    auto state = fields(3);
    EXPECT_EQ(server.Received(3)[0]["channel"], 1);
    EXPECT_EQ(state["yaw"], 45.0);
    EXPECT_EQ(state["flags"], 0x17);
    EXPECT_EQ(state["aimYaw"], 10.0);
    EXPECT_EQ(state["time"], 123456);
    EXPECT_EQ(fields(4)["vehicleRecord"], 0x1122334455667788u);
    // This record has no fields, so the server must log an empty object.
    EXPECT_EQ(fields(6), nlohmann::json::object());
    EXPECT_EQ(fields(7)["item"], 0xabcdef0123456789u);
    EXPECT_EQ(fields(7)["unequip"], 1);
    EXPECT_EQ(fields(8)["shot"], 42);
    EXPECT_EQ(fields(8)["direction"]["y"], 1.0);
    EXPECT_EQ(fields(8)["time"], 77);
    auto transform = fields(9);
    // No rotation was set in the record above, so this checks that the default arrives as the
    // identity, with w at 1.
    EXPECT_EQ(transform["qw"], 1.0);
    EXPECT_EQ(transform["speed"], 12.5);
    EXPECT_EQ(transform["vz"], 5.0);
    EXPECT_EQ(transform["steer"], -0.5);
    EXPECT_EQ(transform["rpm"], 2500.0);
    EXPECT_EQ(transform["ownerEpoch"], 3);
    EXPECT_EQ(transform["worldCarId"], 0xfeedface);
    EXPECT_EQ(fields(10)["target"], 1001);
    EXPECT_EQ(fields(10)["damage"], 12.5);
    EXPECT_EQ(fields(10)["bodyPart"], 2);
    EXPECT_EQ(fields(10)["melee"], 1);
    EXPECT_EQ(fields(11)["text"], "CMD|/wv_push");
    EXPECT_EQ(server.Received(12)[0]["channel"], 2);
    EXPECT_EQ(fields(12)["sequence"], 200);
    EXPECT_EQ(fields(12)["opusLength"], 3);
    EXPECT_EQ(fields(13)["type"], "ListRequest");
    EXPECT_EQ(fields(14), (nlohmann::json{{"resource", "demo"}, {"event", "ping"}, {"json", "[7]"}}));
    // Goes over the whole log, so a message that the server could not read fails the test even if
    // no field of it is checked above.
    for (const auto& line : server.LogLines()) EXPECT_FALSE(line.contains("faulty")) << line;
}

// Even numbers go out as text and odd ones as player actions, two kinds that must still arrive in
// one common order. Nothing waits for the connection or logs in first, so early messages are
// queued until it is up.
TEST(GameServerLoopback, ReliableOrderIsKeptAcrossHeaderChannels) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i) {
        if (i % 2 == 0) {
            client.Send(WriteCharacterText("line " + std::to_string(i)));
        } else {
            client.Send(WriteMessage(ServerBound::PlayerAction{.position = {static_cast<float>(i), 0, 0}}));
        }
    }
    ASSERT_TRUE(client.PumpUntil([&] { return server.Received(11).size() + server.Received(2).size() == kCount; }));
    int expected = 0;
    for (const auto& line : server.LogLines()) {
        // Log lines without a kind get -1 and are skipped, so the server's other lines do not
        // disturb the count.
        int kind = line.value("kind", -1);
        if (kind == 11) {
            EXPECT_EQ(line["fields"]["text"], "line " + std::to_string(expected++));
        } else if (kind == 2) {
            EXPECT_EQ(line["fields"]["x"], static_cast<double>(expected++));
        }
    }
    // Ends at 200 only if the loop met each message once.
    EXPECT_EQ(expected, kCount);
}

TEST(GameServerLoopback, AnUnreliableNoDelayFrameArrives) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    // A no-delay message is dropped, not queued, while the connection is still being set up, so
    // sending starts only after it is connected.
    ASSERT_TRUE(client.PumpUntil([&] { return client.HasState(k_ESteamNetworkingConnectionState_Connected); }));
    const uint8_t opus[] = {0xaa, 0xbb, 0xcc};
    // Unreliable: a frame may be lost on a loaded machine, so a few are sent.
    EXPECT_TRUE(client.PumpUntil([&] {
        // The condition itself sends, so a new frame goes out each turn, about every 2 ms, until
        // the server has logged one.
        client.Send(WriteVoiceFrame(0, 1, opus));
        return !server.Received(12).empty();
    }));
    EXPECT_EQ(server.Received(12)[0]["fields"]["opusLength"], 3);
}

TEST(GameServerLoopback, AKickArrivesBeforeTheServersCloseGivesState4) {
    GameServerProcess server({"--kick", "banned for testing"});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    client.Login();
    // Waits for the close, not for the text. The kick must therefore already be in `received` when
    // the state is seen, which is the order under test.
    ASSERT_TRUE(client.PumpUntil([&] { return client.HasState(k_ESteamNetworkingConnectionState_ClosedByPeer); }));
    auto texts = client.ReceivedRecords<ClientBound::CharacterText>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "KICK|banned for testing");
    // State 5 would mean that this side gave up by itself; the server's close must be reported as
    // the peer's.
    EXPECT_FALSE(client.HasState(k_ESteamNetworkingConnectionState_ProblemDetectedLocally));
}

TEST(GameServerLoopback, CloseAfterGivesState4WithoutAKick) {
    GameServerProcess server({"--close-after", "0.3"});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    client.Login();
    ASSERT_TRUE(client.PumpUntil([&] { return client.HasState(k_ESteamNetworkingConnectionState_ClosedByPeer); }));
    EXPECT_TRUE(client.ReceivedRecords<ClientBound::CharacterText>().empty());
    // The login was answered before the close, and just once, so this is a session that ended and
    // not a refused one.
    EXPECT_EQ(client.ReceivedRecords<ClientBound::AuthResultClientBound>().size(), 1u);
}

TEST(GameServerLoopback, AFrozenServerGivesState5) {
    GameServerProcess server({"--freeze-after", "0.2"});
    ASSERT_TRUE(server.started());
    // The shorter time-out lets this side give up after about 1.5 seconds without hearing from the
    // server; the 30 second limit leaves room for a slow machine.
    PluginConnection client(server.Address(), "1500");
    client.Login();
    ASSERT_TRUE(client.PumpUntil([&] { return client.HasState(k_ESteamNetworkingConnectionState_ProblemDetectedLocally); }, 30s));
    EXPECT_FALSE(client.HasState(k_ESteamNetworkingConnectionState_ClosedByPeer));
}

TEST(GameServerLoopback, ASilentServerNeverAnswersButKeepsTheConnection) {
    GameServerProcess server({"--silent"});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address(), "1500");
    client.Login();
    // Shows that the login did reach the server, so the missing answer below cannot come from a
    // lost message.
    ASSERT_TRUE(Eventually([&] { return !server.Received(0).empty(); }));
    // Longer than the time-out: the connection stays up without an answer.
    client.PumpUntil([] { return false; }, 3s);
    // The state only has to have been reported once; the next check adds that no time-out followed
    // in the 3 seconds, twice the 1500 ms set above.
    EXPECT_TRUE(client.HasState(k_ESteamNetworkingConnectionState_Connected));
    EXPECT_FALSE(client.HasState(k_ESteamNetworkingConnectionState_ProblemDetectedLocally));
    EXPECT_TRUE(client.ReceivedRecords<ClientBound::AuthResultClientBound>().empty());
}

TEST(GameServerLoopback, TheLoginAnswerCarriesTheChosenResult) {
    // Both values differ from the 0 and 9 that the first test gets from a server without options,
    // so a default cannot pass for them.
    GameServerProcess server({"--auth-result", "1", "--server-version", "10"});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    client.Login();
    ASSERT_TRUE(client.PumpUntil([&] { return !client.ReceivedRecords<ClientBound::AuthResultClientBound>().empty(); }));
    EXPECT_EQ(client.ReceivedRecords<ClientBound::AuthResultClientBound>()[0].result, 1);
    EXPECT_EQ(client.ReceivedRecords<ClientBound::AuthResultClientBound>()[0].serverVersion, 10u);
}

TEST(GameServerLoopback, ThePingAppears) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    SteamNetConnectionRealTimeStatus_t status;
    ASSERT_TRUE(client.PumpUntil([&] {
        // `status` is filled only when the call succeeds, so the result is tested before the ping.
        // A negative ping means that none has been measured yet.
        return client.sockets->GetConnectionRealTimeStatus(client.connection, &status, 0, nullptr) == k_EResultOK &&
               status.m_nPing >= 0;
    }));
    EXPECT_GE(status.m_nPing, 1);
    EXPECT_LE(status.m_nPing, 1000);
}

TEST(GameServerLoopback, RemotePlayersSpawnAndMoveInBatches) {
    GameServerProcess server({"--remotes", "3"});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    client.Login();
    // Several batches are needed because the last checks compare the first with the newest to see
    // time and position advance.
    ASSERT_TRUE(client.PumpUntil([&] { return client.ReceivedRecords<ClientBound::EntityTransformBatch>().size() >= 5; }));
    auto spawns = client.ReceivedRecords<ClientBound::SpawnEntity>();
    ASSERT_EQ(spawns.size(), 3u);
    std::set<uint64_t> ids;
    for (const auto& spawn : spawns) ids.insert(spawn.netId);
    // With the count of three above, the set also rules out duplicates: a repeated id would leave
    // it with fewer than three members.
    EXPECT_EQ(ids, (std::set<uint64_t>{1000, 1001, 1002}));

    std::vector<TransformBatch> batches;
    for (const auto& message : client.ReceivedRecords<ClientBound::EntityTransformBatch>()) {
        TransformBatch batch;
        // The record reader hands the batch on as a raw payload, and this second step unpacks the
        // entries.
        ASSERT_TRUE(DecodeTransformBatch(message.payload, batch));
        ASSERT_EQ(batch.count, 3u);
        EXPECT_EQ(batch.entries[0].netId, 1000u);
        EXPECT_EQ(batch.entries[0].gaitSent, 1);
        // Velocity is an optional part of an entry, so the flag is checked before vx and vy are
        // used.
        EXPECT_EQ(batch.entries[0].velocitySent, 1);
        // The length of the velocity on the ground, whatever the direction: (2, 0) gives 2 and
        // passes, while a standing player gives 0.
        EXPECT_GT(std::hypot(batch.entries[0].vx, batch.entries[0].vy), 1.5f) << "walking at about 2 m/s";
        batches.push_back(batch);
    }
    EXPECT_GT(batches.back().serverTime, batches.front().serverTime);
    EXPECT_NE(batches.back().entries[0].x, batches.front().entries[0].x);
}

TEST(GameServerLoopback, ScriptedMalformedMessagesAreRefusedAndLaterOnesStillRead) {
    // Four bad messages at once and a good one 0.1 seconds later: a record cut short, two bare
    // bytes, an unknown kind, and a batch whose count is refused. Each must fail in its own way
    // without stopping the reading.
    auto script = GameServerProcess::WriteScript("malformed.jsonl",
                                                 "{\"at\": 0, \"kind\": \"SpawnEntity\", \"netId\": 5, \"truncate\": 1}\n"
                                                 "{\"at\": 0, \"bytes\": \"0001\"}\n"
                                                 "{\"at\": 0, \"kind\": 15, \"hex\": \"00\"}\n"
                                                 "{\"at\": 0, \"kind\": \"EntityTransformBatch\", \"serverTime\": 1, \"count\": 41}\n"
                                                 "{\"at\": 0.1, \"kind\": \"SyncText\", \"text\": \"WV|1|2\"}\n");
    GameServerProcess server({"--script", script.string()});
    ASSERT_TRUE(server.started());
    PluginConnection client(server.Address());
    client.Login();
    // The text is sent last, so when it has arrived the bad messages before it are in `received`
    // as well.
    ASSERT_TRUE(client.PumpUntil([&] { return !client.ReceivedRecords<ClientBound::SyncText>().empty(); }));
    std::vector<ClientBoundMessage> read;
    for (const auto& bytes : client.received) read.push_back(ReadClientBoundMessage(bytes));
    // The checks below go by position, so the exact number is asserted first; one message more or
    // less would shift them all.
    ASSERT_EQ(read.size(), 6u);  // the login answer, four bad ones, the text
    EXPECT_TRUE(std::holds_alternative<FaultyRecord>(read[1]));
    EXPECT_TRUE(std::holds_alternative<ShortMessage>(read[2]));
    EXPECT_TRUE(std::holds_alternative<UnknownKind>(read[3]));
    TransformBatch batch;
    // The outer record is sound and reads normally; only unpacking its payload finds the bad
    // count. Code that uses a batch must therefore check the result of DecodeTransformBatch too.
    ASSERT_TRUE(std::holds_alternative<ClientBound::EntityTransformBatch>(read[4]));
    EXPECT_FALSE(DecodeTransformBatch(std::get<ClientBound::EntityTransformBatch>(read[4]).payload, batch));
    EXPECT_EQ(std::get<ClientBound::SyncText>(read[5]).text, "WV|1|2");
    std::filesystem::remove(script);
}

TEST(GameServerLoopback, SigtermEndsTheServerCleanly) {
    GameServerProcess server({});
    ASSERT_TRUE(server.started());
    {
        // The inner scope closes the connection before the server is stopped. Waiting for the
        // login first makes sure the server has really served a client by then.
        PluginConnection client(server.Address());
        client.Login();
        ASSERT_TRUE(Eventually([&] { return !server.Received(0).empty(); }));
    }
    // Stop returns the server's exit code, and 0 means that it ended by itself in good order after
    // the signal.
    EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace Vantorel::Wire

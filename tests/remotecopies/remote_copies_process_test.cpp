// Remote players' copies across processes: the game server plays three remote players and a car
// and sends their profiles, an act, a downed player and a seat; the stand-in game with the plug-in
// and the bundle's scripts in its game folder spawns, dresses, guards, bends, fells and seats
// their copies. The world after each frame and the scripts' native calls show what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/tweak_db.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/session_game.h"

namespace RemoteCopiesProcess {
namespace {

using nlohmann::json;
using TestSupport::GameFolder;
using TestSupport::MissingInOrder;
using TestSupport::ScriptedServer;

const Engine::TweakDBID kChest = Engine::TweakDBIdOf("AttachmentSlots.Chest");
const Engine::TweakDBID kJacket = Engine::TweakDBIdOf("Items.Jacket_01_basic_01");

// A worn entry as the server writes it: both record ids in hexadecimal.
std::string WornEntry(Engine::TweakDBID slot, Engine::TweakDBID item) {
    std::ostringstream text;
    text << std::hex << slot.value << ":" << item.value;
    return text.str();
}

// The server's lines on the sync channel, seconds after the login: the copies have spawned
// before the act, the down and the seat; the seat is left 4 s later.
std::string ServerScript() {
    return TestSupport::TextScript("SyncText", {{0, "PROFILE|1000|m|" + WornEntry(kChest, kJacket) + "||L:1:m"},
                                                {0, "PROFILE|1001|f|||L:1:f"},
                                                {0, "PROFILE|1002|m|||L:1:m"},
                                                {5, "ACT|1000|slide1"},
                                                {5, "DOWN|1001|1"},
                                                {5, "MOUNT|1002|2000|seat_front_right|0"},
                                                {9, "UNMOUNT|1002"}});
}

// What the game printed and left behind.
struct Played : TestSupport::PlayedGame {
    explicit Played(TestSupport::PlayedGame played) : PlayedGame(std::move(played)) {}

    // The entities spawned for the remote player, in order, as the test's script logged them.
    std::vector<uint64_t> CopiesOf(const std::string& netId) const { return TestSupport::CopiesLogged(Output(), netId); }
    // The entity in the last frame that has it; null when none does.
    const json* LastSeen(uint64_t id) const {
        for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
            for (const json& entity : (*frame)["entities"]) {
                if (entity["id"] == id) return &entity;
            }
        }
        return nullptr;
    }
    // The one car in the world: the copy of the server's remote car.
    std::optional<uint64_t> Car() const {
        if (frames.empty()) return std::nullopt;
        for (const json& entity : frames.back()["entities"]) {
            if (entity.contains("speed")) return entity["id"].get<uint64_t>();
        }
        return std::nullopt;
    }
    // How many frames show the entity.
    size_t FramesWith(uint64_t id) const { return SeatsOf(id).size(); }
    // The seat each frame shows the entity in (null where it stands), in frame order.
    std::vector<json> SeatsOf(uint64_t id) const {
        std::vector<json> seats;
        for (const json& frame : frames) {
            for (const json& entity : frame["entities"]) {
                if (entity["id"] == id) seats.push_back(entity.value("mount", json()));
            }
        }
        return seats;
    }
    std::vector<json> ArgumentsOf(const std::string& function) const { return TestSupport::ArgumentsOf(calls, function); }
};

class RemoteCopiesInASession : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<ScriptedServer>("remote-copies.jsonl", ServerScript(), std::vector<std::string>{"--remotes", "3", "--remote-cars", "1"});
        ASSERT_TRUE(server_->started());
        GameFolder game;
        // With the shipped options, copies take their owners' looks.
        TestSupport::LayOutBundle(game, "CopyTests", {"tests/remotecopies/session_scripts"});
        played_ = std::make_unique<Played>(TestSupport::PlayServed(game, {"--frames", "900", "--fps", "60"}, *server_, "tok-copies"));
    }

    static void TearDownTestSuite() {
        played_.reset();
        server_.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(played_);
        const std::string& output = played_->Output();
        ASSERT_EQ(played_->result.exitCode, 0) << output;
        EXPECT_EQ(TestSupport::ScriptFaults(output), "") << output;
    }

    // The remote player's last copy; fails the test when it has none.
    static uint64_t LastCopy(const std::string& netId) {
        std::vector<uint64_t> copies = played_->CopiesOf(netId);
        EXPECT_FALSE(copies.empty()) << netId << "\n" << played_->Output();
        return copies.empty() ? 0 : copies.back();
    }
    static bool IsCopyOf(const std::string& netId, uint64_t id) {
        std::vector<uint64_t> copies = played_->CopiesOf(netId);
        return std::find(copies.begin(), copies.end(), id) != copies.end();
    }

    static std::unique_ptr<ScriptedServer> server_;
    static std::unique_ptr<Played> played_;
};

std::unique_ptr<ScriptedServer> RemoteCopiesInASession::server_;
std::unique_ptr<Played> RemoteCopiesInASession::played_;

// The plug-in guards each rendered copy twice a second: a copy replaced sooner (one spawned before
// its owner's look came) may go unguarded, one that stood for a second may not.
TEST_F(RemoteCopiesInASession, EveryCopyThatStoodASecondIsImmortalUnderTheGuard) {
    constexpr size_t kSecond = 60;  // frames
    for (const char* netId : {"1000", "1001", "1002"}) {
        std::vector<uint64_t> copies = played_->CopiesOf(netId);
        ASSERT_FALSE(copies.empty()) << netId;
        size_t stood = 0;
        for (uint64_t id : copies) {
            SCOPED_TRACE(std::string(netId) + " as " + std::to_string(id));
            if (played_->FramesWith(id) < kSecond) continue;
            ++stood;
            const json* copy = played_->LastSeen(id);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->value("godModes", json()), (json{{"Immortal", {"VantorelCopy"}}}));
        }
        EXPECT_GT(stood, 0u) << netId;
    }
}

// Copies of players with look bodies are built from the look records of their owners' sex.
TEST_F(RemoteCopiesInASession, EachPlayerEndsWithACopyFromTheLookRecordsOfItsSex) {
    const auto records = [](const char* sex) {
        std::vector<uint64_t> ids;
        for (const char* kind : {"Look", "Layer", "Itp"}) {
            ids.push_back(Engine::TweakDBIdOf(std::string("Character.Vantorel") + kind + sex).value);
        }
        return ids;
    };
    for (auto [netId, sex] : {std::pair{"1000", "Male"}, std::pair{"1001", "Female"}, std::pair{"1002", "Male"}}) {
        SCOPED_TRACE(netId);
        std::vector<uint64_t> copies = played_->CopiesOf(netId);
        ASSERT_FALSE(copies.empty()) << played_->Output();
        const json* last = played_->LastSeen(copies.back());
        ASSERT_NE(last, nullptr);
        std::vector<uint64_t> wanted = records(sex);
        EXPECT_NE(std::find(wanted.begin(), wanted.end(), (*last)["record"].get<uint64_t>()), wanted.end()) << last->dump();
    }
}

TEST_F(RemoteCopiesInASession, TheProfileDressesOnlyItsOwnersCopy) {
    const json jacket = {{"slot", kChest.value}, {"item", kJacket.value}};
    for (const char* netId : {"1000", "1001"}) {
        const json* copy = played_->LastSeen(LastCopy(netId));
        ASSERT_NE(copy, nullptr) << netId;
        EXPECT_EQ((*copy)["slots"], netId == std::string("1000") ? json::array({jacket}) : json::array()) << netId;
    }
}

TEST_F(RemoteCopiesInASession, ASlideBendsItsOwnersCopyAndPausesItsLayer) {
    std::vector<json> weights = played_->ArgumentsOf("SetAnimWrapperWeight");
    EXPECT_NE(std::find(weights.begin(), weights.end(), json::array({"VantorelSlide", 1.0})), weights.end()) << json(weights).dump();
    std::vector<json> pauses = played_->ArgumentsOf("LayerPause");
    ASSERT_FALSE(pauses.empty()) << played_->Output();
    EXPECT_TRUE(IsCopyOf("1000", pauses[0][0]["hash"].get<uint64_t>())) << pauses[0].dump() << "\n" << played_->Output();
    EXPECT_FLOAT_EQ(pauses[0][1].get<float>(), 3.0f);
}

TEST_F(RemoteCopiesInASession, ADownedPlayersCopyIsPutIntoRagdoll) {
    std::vector<std::string> reasons;
    for (const json& args : played_->ArgumentsOf("QueueEvent")) {
        if (args[0]["class"] == "RagdollForceEvent") reasons.push_back(args[0]["fields"]["reason"]);
    }
    EXPECT_EQ(reasons, std::vector<std::string>{"VantorelDowned"});
    const std::string prefix = "[guard] ";
    const std::string suffix = " is down: ragdoll requested";
    const std::string& output = played_->Output();
    size_t end = output.find(suffix);
    ASSERT_NE(end, std::string::npos) << output;
    size_t begin = output.rfind(prefix, end);
    ASSERT_NE(begin, std::string::npos) << output;
    EXPECT_TRUE(IsCopyOf("1001", std::stoull(output.substr(begin + prefix.size(), end - begin - prefix.size())))) << output;
}

// With the shipped options the seat takes a fresh copy; the unmount respawns it on foot.
TEST_F(RemoteCopiesInASession, ASeatLineSeatsAFreshCopyAndTheUnmountLetsItOut) {
    EXPECT_EQ(MissingInOrder(played_->Output(), {"sync: 1002 gets a fresh copy for its seat", "sync: mount 1002 into 2000",
                                                 "sync: unmount 1002, respawning the copy"}),
              "")
        << played_->Output();
    std::optional<uint64_t> car = played_->Car();
    ASSERT_TRUE(car);
    std::vector<uint64_t> copies = played_->CopiesOf("1002");
    const json seat = {{"vehicle", *car}, {"seat", "seat_front_right"}};
    std::vector<size_t> seated;  // which of the copies sat in the seat
    for (size_t i = 0; i < copies.size(); ++i) {
        std::vector<json> seats = played_->SeatsOf(copies[i]);
        if (std::find(seats.begin(), seats.end(), seat) != seats.end()) seated.push_back(i);
    }
    ASSERT_EQ(seated.size(), 1u) << played_->Output();
    EXPECT_GT(seated[0], 0u) << "not the copy that stood before the seat line";
    EXPECT_LT(seated[0] + 1, copies.size()) << "a copy on foot replaced it";
}

}  // namespace
}  // namespace RemoteCopiesProcess

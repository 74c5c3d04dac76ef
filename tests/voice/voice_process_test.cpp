// Two players hear each other: two stand-in games, each with a tone for a microphone (voice
// activity on), connected to one game server that relays voice and places each player 10 m from
// the other; what each game's speakers play is read back from its output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ChildProcess;
using TestSupport::GameFolder;
using Vantorel::Testing::GameServerProcess;

constexpr int kRate = 48000;
constexpr size_t kBlock = 480;  // 10 ms

void WriteTone(const fs::path& file, double frequency, double seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * frequency * i / kRate));
    }
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
}

std::vector<float> ReadSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// What one game's speakers played: the 10 ms blocks in which a voice was heard.
struct Heard {
    std::vector<float> left;
    std::vector<float> right;

    explicit Heard(const std::vector<float>& stereo) {
        for (size_t start = 0; start + 2 * kBlock <= stereo.size(); start += 2 * kBlock) {
            double energy = 0;
            for (size_t i = 0; i < 2 * kBlock; ++i) energy += double(stereo[start + i]) * stereo[start + i];
            if (std::sqrt(energy / (2 * kBlock)) < 0.01) continue;
            for (size_t i = 0; i < kBlock; ++i) {
                left.push_back(stereo[start + 2 * i]);
                right.push_back(stereo[start + 2 * i + 1]);
            }
        }
    }

    static double Rms(const std::vector<float>& samples) {
        double sum = 0;
        for (float s : samples) sum += double(s) * s;
        return samples.empty() ? 0 : std::sqrt(sum / samples.size());
    }

    // The power of one frequency in both channels together (Goertzel, block by block).
    double Power(double frequency) const {
        double total = 0;
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / kRate);
        for (const std::vector<float>* channel : {&left, &right}) {
            for (size_t start = 0; start + kBlock <= channel->size(); start += kBlock) {
                double s1 = 0, s2 = 0;
                for (size_t i = 0; i < kBlock; ++i) {
                    double s0 = (*channel)[start + i] + coefficient * s1 - s2;
                    s2 = s1;
                    s1 = s0;
                }
                total += s1 * s1 + s2 * s2 - coefficient * s1 * s2;
            }
        }
        return total;
    }

    double Seconds() const { return static_cast<double>(left.size()) / kRate; }

    // The upper quartile of the 10 ms blocks' levels: the level of the blocks that played a whole
    // frame. A late packet or a concealed one only lowers a block, and on a loaded machine more
    // than half of them can be cut, which pulled the median down.
    static double Level(const std::vector<float>& channel) {
        std::vector<double> levels;
        for (size_t start = 0; start + kBlock <= channel.size(); start += kBlock) {
            levels.push_back(Rms(std::vector<float>(channel.begin() + static_cast<long>(start),
                                                    channel.begin() + static_cast<long>(start + kBlock))));
        }
        if (levels.empty()) return 0;
        const size_t upperQuartile = levels.size() * 3 / 4;
        std::nth_element(levels.begin(), levels.begin() + static_cast<long>(upperQuartile), levels.end());
        return levels[upperQuartile];
    }
};

struct Player {
    GameFolder game;
    fs::path microphone;
    fs::path speakers;
};

// Both games play 8 s of game time in step with the real clock, then each one's output is read.
// Each talks for 7 s from its start: a game that a busy machine starts seconds after the other
// still hears most of it.
std::pair<Heard, Heard> TalkThroughTheServer(const std::vector<std::string>& serverOptions) {
    GameServerProcess server(serverOptions);
    EXPECT_TRUE(server.started());
    std::string port = server.Address().substr(server.Address().rfind(':') + 1);
    Player players[2];
    const double tones[2] = {440, 660};
    std::vector<std::unique_ptr<ChildProcess>> games;
    for (int i = 0; i < 2; ++i) {
        Player& p = players[i];
        fs::create_directories(p.game.PluginFolder());
        std::ofstream(p.game.PluginFolder() / "voice.ini") << "mode=vad\n";
        p.microphone = p.game.Path() / "microphone.raw";
        p.speakers = p.game.Path() / "speakers.raw";
        WriteTone(p.microphone, tones[i], 7);
        games.push_back(std::make_unique<ChildProcess>(
            TestSupport::GameHostProgram(),
            std::vector<std::string>{"--game-dir", p.game.Path().string(), "--fps", "50", "--dt", "0.02", "--frames",
                                     "400", "--audio-in", p.microphone.string(), "--audio-out", p.speakers.string(),
                                     "--", "--vantorel-server-address=127.0.0.1", "--vantorel-server-port=" + port,
                                     "--vantorel-token=tok-" + std::to_string(i)},
            std::vector<std::string>{"VANTOREL_MACHINE_ROOT=" + (p.game.Path() / "machine").string()}));
    }
    for (auto& game : games) {
        TestSupport::ChildResult result = game->Wait();
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("[voice] microphone: Microphone (stand-in)"), std::string::npos) << result.output;
    }
    EXPECT_GT(server.Received(12).size(), 100u) << "both games sent voice frames";
    return {Heard(ReadSamples(players[0].speakers)), Heard(ReadSamples(players[1].speakers))};
}

TEST(VoiceProcessTest, EachPlayerHearsTheOtherFromTheRightAndNotItself) {
    auto [a, b] = TalkThroughTheServer({"--voice-relay"});
    for (const Heard* heard : {&a, &b}) ASSERT_GT(heard->Seconds(), 1.0) << "too little was heard";
    EXPECT_GT(b.Power(440), 20 * b.Power(660)) << "B hears A's 440 Hz, not its own 660 Hz";
    EXPECT_GT(a.Power(660), 20 * a.Power(440)) << "A hears B's 660 Hz, not its own 440 Hz";
    // 10 m to the right: the right channel carries sqrt(0.9 / 0.1) = 3 times the left.
    for (const Heard* heard : {&a, &b}) {
        EXPECT_NEAR(Heard::Rms(heard->right) / Heard::Rms(heard->left), 3.0, 0.45);
    }
}

TEST(VoiceProcessTest, APlayerBehindIsHeardOnBothSidesAndQuieterThanInFront) {
    auto [aFront, bFront] = TalkThroughTheServer({"--voice-relay", "--peer-at", "100,210,10"});
    auto [aBehind, bBehind] = TalkThroughTheServer({"--voice-relay", "--peer-at", "100,190,10"});
    for (const Heard* heard : {&bFront, &bBehind}) {
        ASSERT_GT(heard->Seconds(), 1.0) << "too little was heard";
        EXPECT_NEAR(Heard::Rms(heard->right) / Heard::Rms(heard->left), 1.0, 0.05);
    }
    EXPECT_NEAR(Heard::Level(bBehind.left) / Heard::Level(bFront.left), 0.85, 0.85 * 0.1);
}

}  // namespace

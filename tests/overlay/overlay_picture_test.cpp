// What the player sees and keeps: the stand-in game's presented frame shows the page blended
// over the game's picture, and the screenshots that F11 and the server's shot line ask for are
// JPEG files of that frame in dated folders of the shots folder.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/game_folder.h"
#include "tests/support/game_server_process.h"
#include "tests/support/rgb_picture.h"
#include "tests/webui/webui_process_support.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ChildProcess;
using TestSupport::GameFolder;
using TestSupport::RgbPicture;
using Vantorel::Testing::GameServerProcess;

constexpr int kWidth = 1280, kHeight = 720;
constexpr const char* kClearColor = "0.2,0.6,0.4";
const uint8_t kClear[3] = {51, 153, 102};  // the clear colour in the 8-bit back buffer

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
    bool Holds(int x, int y, int margin) const {
        return x >= left - margin && x < right + margin && y >= top - margin && y < bottom + margin;
    }
};
constexpr Box kRedBox = {100, 100, 300, 200};   // rgba(255, 0, 0, 0.5)
constexpr Box kBlueBox = {400, 100, 600, 200};  // opaque blue

// The page's two boxes on a transparent page; it shows itself and says so once it has painted.
void WriteBoxesPage(const GameFolder& game) {
    fs::create_directories(game.PluginFolder() / "ui");
    std::ofstream(game.PluginFolder() / "ui" / "index.html")
        << "<!doctype html><body style='margin:0;background:transparent'>"
           "<div style='position:fixed;left:100px;top:100px;width:200px;height:100px;"
           "background:rgba(255,0,0,0.5)'></div>"
           "<div style='position:fixed;left:400px;top:100px;width:200px;height:100px;background:#0000ff'></div>"
           "<script src=app.js></script>";
    std::ofstream(game.PluginFolder() / "ui" / "app.js")
        << "window.vantorel.visible(true);\n"
           "requestAnimationFrame(() => requestAnimationFrame(() => window.vantorel.log('shown')));\n";
}

// F11 pressed and let go every second of frames, for two minutes.
fs::path WriteF11Presses(const GameFolder& game) {
    std::string lines;
    for (int frame = 0; frame < 7200; frame += 60) {
        std::string at = "{\"at\": " + std::to_string(frame) + ", ";
        lines += at + "\"key\": {\"vk\": 122, \"down\": true}}\n";
        lines += at + "\"key\": {\"vk\": 122, \"down\": false}}\n";
    }
    fs::path file = game.Path() / "f11.jsonl";
    std::ofstream(file) << lines;
    return file;
}

bool IsClear(const uint8_t* pixel) { return std::equal(pixel, pixel + 3, kClear); }

// Dumps presented frames until one shows the page: the page has painted before it said so,
// but its picture reaches the overlay a few frames later.
RgbPicture FrameWithThePage(ChildProcess& game, const fs::path& file) {
    for (int attempt = 0; attempt < 600; ++attempt) {
        size_t from = game.Output().size();
        game.Signal(SIGUSR1);
        if (!game.WaitForOutputAfter(from, "dumped to", std::chrono::seconds(30))) return {};
        RgbPicture frame = TestSupport::ReadPpm(file);
        if (frame.width != kWidth || frame.height != kHeight) return frame;
        if (!IsClear(frame.At(500, 150))) return frame;
    }
    return {};
}

// The "[shot] <path>" line that ends with `ending`, printed after `from`; its path.
std::string ShotPath(ChildProcess& game, size_t from, const std::string& ending) {
    if (!game.WaitForOutputAfter(from, ending, std::chrono::seconds(60))) return {};
    const std::string& output = game.Output();
    size_t end = output.find(ending, from) + ending.size();
    size_t start = output.rfind("[shot] ", end);
    return start == std::string::npos ? std::string() : output.substr(start + 7, end - start - 7);
}

// "YYYY-MM-DD" of the local day now.
std::string Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return day;
}

// The host file of a shot written under a folder: the day folder is today's (or the day the
// test began, across midnight) and the name the shot's time and tag.
fs::path ShotFile(const std::string& windowsFolder, const fs::path& hostFolder, const std::string& path,
                  const std::string& tag, const std::string& firstDay) {
    static const std::regex kShot(R"(\\(\d{4}-\d{2}-\d{2})\\(\d{6}_\d{3}_([a-z0-9]+)\.jpg))");
    std::smatch parts;
    if (!path.starts_with(windowsFolder)) {
        ADD_FAILURE() << path << " is not under " << windowsFolder;
        return {};
    }
    std::string rest = path.substr(windowsFolder.size());
    if (!std::regex_match(rest, parts, kShot) || parts[3] != tag) {
        ADD_FAILURE() << "not a dated shot named after " << tag << ": " << path;
        return {};
    }
    EXPECT_TRUE(parts[1] == firstDay || parts[1] == Today()) << path;
    return hostFolder / parts[1].str() / parts[2].str();
}

void ExpectNear(const uint8_t* pixel, const double (&expected)[3], double tolerance, const std::string& where) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[c], pixel[c], tolerance) << where << " channel " << c;
}

// A shot of the frame: the size of the back buffer, and inside the boxes and the bare game the
// colours of the presented frame, as closely as the JPEG keeps them.
void ExpectShotOf(const RgbPicture& frame, const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string("\xFF\xD8", 2), std::string(magic, 2)) << file;
    RgbPicture shot = TestSupport::ReadJpeg(file);
    ASSERT_EQ(kWidth, shot.width) << file;
    ASSERT_EQ(kHeight, shot.height) << file;
    const std::pair<int, int> places[] = {{200, 150}, {500, 150}, {900, 500}, {50, 650}};
    for (auto [x, y] : places) {
        const uint8_t* f = frame.At(x, y);
        ExpectNear(shot.At(x, y), {double(f[0]), double(f[1]), double(f[2])}, 8,
                   file.filename().string() + " at " + std::to_string(x) + "," + std::to_string(y));
    }
}

TEST(OverlayPictureTest, TheFrameAndItsShotsShowThePageBlendedOverTheGame) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
    const std::string firstDay = Today();
    const fs::path script = GameServerProcess::WriteScript("overlay-shots", WebUITesting::EverySecond("SHOT|probe"));
    GameServerProcess server({"--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    WriteBoxesPage(game);
    const fs::path frameFile = game.Path() / "frame.ppm";
    std::vector<std::string> gameArguments = WebUITesting::GameArguments(server);
    gameArguments.push_back("--vantorel-shots-dir=C:\\shots");
    std::unique_ptr<ChildProcess> running =
        game.Start({"--fps", "60", "--browser", "chromium", "--clear-color", kClearColor, "--player-events",
                    WriteF11Presses(game).string(), "--dump-on-signal", frameFile.string()},
                   gameArguments);
    ASSERT_TRUE(running->WaitForOutput("[webui] js: shown", std::chrono::seconds(120))) << running->Output();

    RgbPicture frame = FrameWithThePage(*running, frameFile);
    ASSERT_EQ(kWidth, frame.width) << running->Output();
    ASSERT_EQ(kHeight, frame.height);
    int clearSeen = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = frame.At(x, y);
            std::string where = std::to_string(x) + "," + std::to_string(y);
            if (kBlueBox.Holds(x, y, 0)) {
                ASSERT_EQ((std::vector<uint8_t>{0, 0, 255}), std::vector<uint8_t>(p, p + 3)) << where;
            } else if (kRedBox.Holds(x, y, 0)) {
                // Premultiplied red at half coverage over the game: page + game × (1 − ½).
                double half[3] = {127.5 + kClear[0] * 0.5, kClear[1] * 0.5, kClear[2] * 0.5};
                for (int c = 0; c < 3; ++c) ASSERT_NEAR(half[c], p[c], 4) << where << " channel " << c;
            } else {
                ASSERT_TRUE(IsClear(p)) << where << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
                ++clearSeen;
            }
        }
    }
    EXPECT_EQ(kWidth * kHeight - 2 * 200 * 100, clearSeen);

    // Shots taken from now on show this frame: wait out one that may have been taken before.
    size_t from = running->Output().size();
    ASSERT_TRUE(running->WaitForOutputAfter(from, ".jpg", std::chrono::seconds(60))) << running->Output();
    from = running->Output().size();
    std::string f11 = ShotPath(*running, from, "_f11.jpg");
    std::string probe = ShotPath(*running, from, "_probe.jpg");
    WebUITesting::StopGame(*running);
    ASSERT_FALSE(f11.empty()) << running->Output();
    ASSERT_FALSE(probe.empty()) << running->Output();
    const fs::path hostFolder = game.Path() / "machine" / "drive_c" / "shots";
    const std::pair<std::string, std::string> shots[] = {{f11, "f11"}, {probe, "probe"}};
    for (const auto& [path, tag] : shots) {
        fs::path file = ShotFile("C:\\shots", hostFolder, path, tag, firstDay);
        if (!file.empty()) ExpectShotOf(frame, file);
    }
}

TEST(OverlayPictureTest, WithoutAShotsFolderShotsGoToShotsInThePlugInFolder) {
    const std::string firstDay = Today();
    const fs::path script = GameServerProcess::WriteScript("overlay-plain-shot", WebUITesting::EverySecond("SHOT|plain"));
    GameServerProcess server({"--script", script.string()});
    ASSERT_TRUE(server.started());
    GameFolder game;
    std::unique_ptr<ChildProcess> running =
        game.Start({"--fps", "60", "--browser", "fake", "--size", "320x200", "--clear-color", kClearColor},
                   WebUITesting::GameArguments(server));
    std::string path = ShotPath(*running, 0, "_plain.jpg");
    WebUITesting::StopGame(*running);
    ASSERT_FALSE(path.empty()) << running->Output();
    size_t shots = path.rfind("\\shots\\");
    ASSERT_NE(std::string::npos, shots) << path;
    fs::path file = ShotFile(path.substr(0, shots + 6), game.PluginFolder() / "shots", path, "plain", firstDay);
    ASSERT_TRUE(fs::is_regular_file(file)) << path << " is not in the plug-in folder's shots: " << file;
    EXPECT_FALSE(fs::exists(game.Path() / "machine" / "drive_d"));
    RgbPicture shot = TestSupport::ReadJpeg(file);
    ASSERT_EQ(320, shot.width);
    ASSERT_EQ(200, shot.height);
    ExpectNear(shot.At(160, 100), {double(kClear[0]), double(kClear[1]), double(kClear[2])}, 3, "the bare frame");
}

}  // namespace

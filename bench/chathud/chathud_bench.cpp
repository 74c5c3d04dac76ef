// What the text chat and the HUD page's bridge cost the game per frame: 600 frames at 60 frames a
// second in this process with the bundle's scripts and the plug-in active, its natives recording.
// The chat holds its 160 lines from the start and 20 new chat lines come each second, from 8
// speakers standing in view, so 8 speech bubbles are up; the page is linked with the full set
// (the web interface ready, "hud:ready" "full" answered through the bridge, "hud:alive" every 2 s
// as the page sends it) and a handgun with a magazine is in the player's hand. A frame's time is
// the plug-in's calls (its due timers, the frame tick, the sync tick every 0.25 s) and the chat
// lines that arrive in it; the world's step after it is not counted.
// The same frames then run with the RP core's chat and bridge left out, and the difference frame
// by frame is what the two add. Targets: under 40 microseconds a frame on average and under 300 on
// the heaviest frame.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera_system.h"
#include "platform/engine/entity.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/held_weapons.h"
#include "platform/engine/ink_layers.h"
#include "platform/engine/item_records.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/script_systems.h"
#include "platform/engine/tweak_db.h"
#include "platform/engine/value_types.h"
#include "platform/engine/world.h"
#include "tests/scriptface/bench_scripts.h"
#include "tests/scriptface/bundle_machine.h"
#include "tests/scriptface/game_thread_natives.h"
#include "tests/scriptface/ink_tree.h"

namespace {

using Object = Engine::Handle<Engine::IScriptable>;

constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kSyncFrames = 15;    // 0.25 s
constexpr int kLineFrames = 3;     // 20 chat lines a second
constexpr int kAliveFrames = 120;  // the page's keep-alive, every 2 s
constexpr int kHistory = 160;
constexpr int kSpeakers = 8;
constexpr int kLinkFrames = 30;  // before the timed frames: the bridge greets, the page answers
constexpr double kTargetAddedMeanMicros = 40;
constexpr double kTargetAddedMaxMicros = 300;
const Engine::EntityID kPlayer{0x7};

// A "say" line of the speaker, who stands 12 m ahead, spread from left to right, with a bubble.
std::string ChatLine(int id) {
    int speaker = id % kSpeakers;
    std::string x = std::to_string(-6 + speaker * 12 / (kSpeakers - 1));
    std::string body =
        "Слушай, встретимся у фонтана через десять минут, захвати пропуск #" + std::to_string(id);
    return "CHAT|" + std::to_string(id) + "|say|" + std::to_string(2000 + speaker) + "|" + x +
           "|12|0||Игрок " + std::to_string(speaker) + "|" + body + "|||" +
           (id % 10 == 0 ? "ping" : "") + "|" + body;
}

std::vector<ScriptVM::SourceFile> Scripts(bool withChatHud) {
    std::vector<ScriptVM::SourceFile> files = ScriptFace::BundleScriptFiles();
    // A character in play, as the third-person bench plays it.
    std::vector<std::string> folders{"bench/thirdperson/probes"};
    if (!withChatHud)
        folders.push_back("bench/chathud/bare");
    for (const std::string& folder : folders) {
        for (ScriptVM::SourceFile& probe : ScriptFace::ScriptFilesIn(folder))
            files.push_back(std::move(probe));
    }
    return files;
}

// One game session in the engine, from the load to the engine's stop, played to the point where
// the timed frames begin: the history full and the page linked.
class Session {
public:
    explicit Session(bool withChatHud) : withChatHud_(withChatHud) {
        Engine::StartEngine();
        ScriptFace::RegisterNetworkStandIn();
        ScriptFace::AddGameThreadCheck();
        ScriptFace::TakeOverRunLater();
        scripts_ = std::make_unique<ScriptFace::BenchScripts>(Scripts(withChatHud));
        scripts_->Recording().Program("VantorelUI_IsReady", ScriptVM::Answer::Value(true));
        scripts_->Recording().Program("NetworkGameSystem.SendCharacterPacket",
                                      ScriptVM::Answer::Value(true));
        Engine::CreateGameInstance();
        network_ = ScriptFace::CreateNetworkSystem();
        rp_ = Engine::FindScriptableSystem(Engine::CName("Vantorel.Rp.VantorelRpSystem"));
        Engine::DescribeTestItemRecords();
        player_ = Engine::SpawnLocalPlayer(kPlayer, {0, 0, 0, 1});
        Engine::SetCameraPosition({0, 0, 1.65f, 1});
        Engine::SetCameraForward({0, 1, 0, 0});
        Engine::HoldInRightHand(Engine::TweakDBIdOf("Items.Test_Handgun"));
        Engine::SetHeldMagazine(7);
        for (int i = 0; i < kLinkFrames; ++i)
            scripts_->PlayFrame(network_, kFrameSeconds, IsSyncFrame(i));
        for (int id = 1; id <= kHistory; ++id)
            Chat(id);
        FromPage("hud:ready", "full");
        nextLine_ = kHistory + 1;
        scripts_->Recording().Clear();
    }

    ~Session() {
        player_ = {};
        rp_ = {};
        ScriptFace::StopSession();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Frame `index`: the chat line and the page's keep-alive when due, then the plug-in's calls;
    // false when a call did not run.
    bool Frame(int index) {
        bool ok = true;
        if (index % kLineFrames == 0)
            ok = Chat(nextLine_++);
        if (index % kAliveFrames == 0)
            FromPage("hud:alive", "");
        return scripts_->PlayFrame(network_, kFrameSeconds, IsSyncFrame(index)) && ok;
    }

    // The stand-in records every native call; reading and emptying that record is the bench's
    // work, not the game's.
    void BetweenFrames() { TakeRecording(); }

    static bool IsSyncFrame(int index) { return index % kSyncFrames == 0; }

    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }

    // With the chat and the bridge: every timed line went to the page, the last state carries the
    // full set with the weapon's magazine, and all 8 bubbles show. Without them: nothing went to
    // the page.
    bool DidWork() {
        TakeRecording();
        size_t bubbles = VisibleBubbles();
        int timedLines = (kFrames + kLineFrames - 1) / kLineFrames;
        if (!withChatHud_) {
            if (linesToPage_ == 0 && lastState_.empty())
                return true;
            std::fprintf(stderr, "without the chat and the bridge %zu lines went to the page\n",
                         linesToPage_);
            return false;
        }
        if (linesToPage_ >= static_cast<size_t>(timedLines) &&
            lastState_.find("\"clip\":7") != std::string::npos && bubbles == kSpeakers)
            return true;
        std::fprintf(stderr,
                     "the chat and the bridge did not do their work: %zu lines to the page, %zu "
                     "bubbles shown, last state %s\n",
                     linesToPage_, bubbles, lastState_.c_str());
        return false;
    }

private:
    bool Chat(int id) {
        Engine::String text(ChatLine(id));
        return ScriptFace::CallNetwork(network_, "OnCharacterPacket", {Engine::Arg(text)});
    }

    void FromPage(const std::string& event, const std::string& data) {
        Engine::String name(event), payload(data);
        Engine::ScriptArgument arguments[] = {Engine::Arg(name), Engine::Arg(payload)};
        Engine::CallMethod(&Engine::ExecuteFunction, rp_.Get(), Engine::CName("OnWeb"), nullptr,
                           arguments);
    }

    // The plug-in's natives record every call in a log that the game does not keep: it is read
    // for the page's events and emptied between the frames, untimed, so that its growth does not weigh
    // on the frames (its reallocations alone cost milliseconds).
    void TakeRecording() {
        for (const ScriptVM::RecordedCall& call :
             scripts_->Recording().CallsOf("VantorelUI_Emit")) {
            const std::string event = call.arguments.at(0).get<std::string>();
            if (event == "hud:chat")
                ++linesToPage_;
            if (event == "hud:state")
                lastState_ = call.arguments.at(1).get<std::string>();
        }
        scripts_->Recording().Clear();
    }

    static size_t VisibleBubbles() {
        Engine::Handle<Engine::InkCompoundWidget> window = Engine::HudLayerWindow();
        auto* layer = dynamic_cast<Engine::InkCompoundWidget*>(
            window ? ScriptFace::FindWidget(window.Get(), "bubbles", true) : nullptr);
        if (!layer)
            return 0;
        return static_cast<size_t>(
            std::count_if(layer->children.begin(), layer->children.end(),
                          [](const auto& bubble) { return bubble->visible; }));
    }

    bool withChatHud_;
    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Object network_;
    Object rp_;
    Engine::Handle<Engine::PlayerPuppet> player_;
    int nextLine_ = 0;
    size_t linesToPage_ = 0;
    std::string lastState_;
};

void Print(const char* what, const ScriptFace::SessionFigures& figures) {
    std::printf("%-34s mean %8.2f us   p99 %8.2f us   heaviest %8.2f us%s\n", what,
                figures.meanMicros, figures.p99Micros, figures.maxMicros,
                figures.ok ? "" : "   (failed: see above)");
}

}  // namespace

int main() {
    bool withOk = true, bareOk = true;
    std::vector<double> with =
        ScriptFace::TimeSession<Session>(true, kFrames, kFrames, kFrameSeconds, withOk);
    std::vector<double> bare =
        ScriptFace::TimeSession<Session>(false, kFrames, kFrames, kFrameSeconds, bareOk);
    // Both runs play the same frames, so frame by frame the difference is what the two add.
    std::vector<double> difference(with.size());
    std::transform(with.begin(), with.end(), bare.begin(), difference.begin(),
                   [](double a, double b) { return a - b; });
    ScriptFace::SessionFigures withFigures =
        ScriptFace::FiguresOf(with, &Session::IsSyncFrame, withOk);
    ScriptFace::SessionFigures bareFigures =
        ScriptFace::FiguresOf(bare, &Session::IsSyncFrame, bareOk);
    ScriptFace::SessionFigures added =
        ScriptFace::FiguresOf(difference, &Session::IsSyncFrame, withOk && bareOk);
    std::printf(
        "%d frames of %.1f ms: %d chat lines in the history, %d new a second from %d speakers in "
        "view, the page linked "
        "with the full set, a handgun in the hand\n",
        kFrames, kFrameSeconds * 1000, kHistory, 60 / kLineFrames, kSpeakers);
    Print("with the chat and the HUD bridge", withFigures);
    Print("without them", bareFigures);
    std::printf("with them: %.2fx the mean and %.2fx the heaviest frame without them\n",
                withFigures.meanMicros / bareFigures.meanMicros,
                withFigures.maxMicros / bareFigures.maxMicros);
    std::printf(
        "added by the chat and the HUD bridge, frame by frame: mean %.2f us, p99 %.2f us, "
        "heaviest frame %.2f us\n",
        added.meanMicros, added.p99Micros, added.maxMicros);
    for (const std::string& line : ScriptFace::BenchScripts::Unanswered())
        std::printf("answered by default: %s\n", line.c_str());
    std::printf("added mean under %.0f us a frame: %s\n", kTargetAddedMeanMicros,
                ScriptFace::Verdict(added.ok, added.meanMicros < kTargetAddedMeanMicros));
    std::printf("added heaviest frame under %.0f us: %s\n", kTargetAddedMaxMicros,
                ScriptFace::Verdict(added.ok, added.maxMicros < kTargetAddedMaxMicros));
    return added.ok ? 0 : 1;
}

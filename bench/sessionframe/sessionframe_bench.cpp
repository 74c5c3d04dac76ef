// What the session frame's scripts cost the game per frame: 600 frames at 60 frames a second in
// this process with the bundle's scripts and the plug-in active, the plug-in's natives recording.
// The frames open with the game's first loading screen (60 frames of progress under the animated
// brand), after which the player spawns and the HUD comes up; the health bar's visibility update
// is raised each frame once it is there, and a server text (MONEY, LEVEL, TP, ANNOUNCE in turn)
// arrives each second, handed to the network system's OnCharacterPacket as the plug-in does and
// then to VantorelRpSystem.Route, where the character system offers each text last. A frame's
// time is the engine's frame (timers, events, ink animations) and the methods the game raises in
// it, so the engine work the scripts cause counts; choosing the text and timing do not.
// The same frames then run with the bundle without the session frame's scripts (the RP core, the
// loading screens and story cuts, the bare base and RP level, the money row, the local player's
// hooks), so that their wrappers cost nothing either. An inactive plug-in would not do: the
// wrappers would still run to their active check, and the web page's pump, which is not theirs,
// would not start. The plug-in's own frame and sync ticks are bench/scriptface's.
// Target: a mean under 60 microseconds a frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/game_instance.h"
#include "platform/engine/game_world.h"
#include "platform/engine/loading_screens.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/script_arguments.h"
#include "platform/engine/script_call.h"
#include "platform/engine/type_system.h"
#include "platform/engine/value_types.h"
#include "tests/scriptface/bench_scripts.h"
#include "tests/scriptface/bundle_machine.h"

namespace {

constexpr int kFrames = 600;
constexpr double kFrameSeconds = 1.0 / 60;
constexpr int kLoadingFrames = 60;
constexpr int kFramesPerText = 60;
constexpr double kTargetMeanMicros = 60;

constexpr Engine::CName kRpSystem("Vantorel.Rp.VantorelRpSystem");
constexpr Engine::CName kRoute("Route");

const char* const kTexts[] = {"MONEY|1234567|€$ 300", "LEVEL|7|30|120", "TP|12.5|-40|7", "ANNOUNCE|Рестарт сервера через 5 минут"};

// Below bundle/cyber: what the bundle is without the session frame's scripts.
const char* const kSessionScripts[] = {"r6/scripts/VantorelMP/Rp/", "r6/scripts/VantorelMP/Story/", "r6/scripts/VantorelMP/Strip/",
                                       "r6/scripts/VantorelHUD/", "r6/scripts/VantorelMP/Network/LocalPlayerHooks.reds"};
// Kept all the same: the menu look that the fatal screen draws with and the admin seam that the
// web UI routes to; no frame here calls them.
const char* const kKept[] = {"r6/scripts/VantorelMP/Rp/UiStyle.reds", "r6/scripts/VantorelMP/Rp/AdminSystem.reds"};
// In the RP core's place, what the web UI reaches of it: a system that takes nothing.
constexpr const char* kRpSeam = R"(module Vantorel.Rp

public class VantorelRpSystem extends ScriptableSystem {
  public static func Get(game: GameInstance) -> ref<VantorelRpSystem> {
    return GameInstance.GetScriptableSystemsContainer(game).Get(n"Vantorel.Rp.VantorelRpSystem") as VantorelRpSystem;
  }

  public func OnWeb(event: String, payload: String) {}
}
)";

// Log lines that show the loading screen's hooks ran and the texts reached the RP core and the
// health bar.
const char* const kWorkLogs[] = {"[loading] initial loading screen, active true", "[strip] level 7 points 30/120",
                                 "[rp] admin teleport to 12.5|-40|7"};

// The frames by what happens in them, for where the time goes.
enum FrameKind { kLoading, kText, kPlain, kFrameKinds };
const char* const kFrameKindNames[] = {"loading screen and spawn", "a server text", "the rest"};

FrameKind KindOf(int index) {
    if (index <= kLoadingFrames) return kLoading;
    return index % kFramesPerText == 0 ? kText : kPlain;
}

struct Figures {
    double meanMicros = 0;
    double p99Micros = 0;
    double maxMicros = 0;
    double kindMeanMicros[kFrameKinds] = {};
    bool ok = true;  // every raised method ran and no script failed
};

bool IsSessionScript(const std::string& path) {
    auto under = [&path](const char* folder) { return path.starts_with(folder); };
    auto kept = [&path](const char* file) { return path == file; };
    return std::any_of(std::begin(kSessionScripts), std::end(kSessionScripts), under) &&
           std::none_of(std::begin(kKept), std::end(kKept), kept);
}

std::vector<ScriptVM::SourceFile> Scripts(bool withSessionScripts) {
    std::vector<ScriptVM::SourceFile> files = ScriptFace::BundleScriptFiles();
    if (withSessionScripts) return files;
    std::erase_if(files, [](const ScriptVM::SourceFile& file) { return IsSessionScript(file.path); });
    files.push_back({"r6/scripts/VantorelMP/Rp/RpSystemSeam.reds", kRpSeam, false});
    return files;
}

// One game session in the engine, from the scripts' load to the engine's stop.
class Session {
public:
    explicit Session(bool withSessionScripts) {
        Engine::StartEngine();
        ScriptFace::RegisterNetworkStandIn();
        scripts_ = std::make_unique<ScriptFace::BenchScripts>(Scripts(withSessionScripts));
        Engine::CreateGameInstance();
        network_ = ScriptFace::CreateNetworkSystem();
        routed_ = Engine::FindStaticFunction(kRpSystem, kRoute) != nullptr;
        for (const char* text : kTexts) texts_.emplace_back(text);
    }

    ~Session() {
        ScriptFace::ForgetNetworkSystem();
        Engine::StopEngine();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Frame `index` of the session; false when a raised method did not run.
    bool Frame(int index) {
        Engine::BeginFrame(kFrameSeconds);
        bool ok = true;
        if (index == 0) {
            loading_ = Engine::OpenLoadingScreen(true);
            ok = loading_.screen && loading_.progressBar;
        }
        if (index < kLoadingFrames) Engine::ShowLoadingProgress(loading_, static_cast<float>(index + 1) / kLoadingFrames);
        if (index == kLoadingFrames) {
            Engine::CloseLoadingScreen(loading_);
            Engine::SpawnLocalPlayer(Engine::EntityID{0x7}, {10, 20, 30, 1}, 90);
            healthBar_ = Engine::PlayerHealthBar();
            ok = static_cast<bool>(healthBar_);
        }
        if (index % kFramesPerText == 0) ok = Deliver(texts_[index / kFramesPerText % texts_.size()]) && ok;
        if (healthBar_) ok = UpdateHealthBar() && ok;
        scripts_->EndFrame();
        return ok;
    }

    const ScriptFace::BenchScripts& Bundle() const { return *scripts_; }

private:
    bool Deliver(Engine::String& text) {
        Engine::ScriptArgument packet[] = {Engine::Arg(text)};
        bool ok = Engine::CallMethod(&Engine::ExecuteFunction, network_.Get(), Engine::CName("OnCharacterPacket"), nullptr, packet);
        if (!routed_) return ok;
        Engine::ScriptGameInstance game{Engine::CurrentGameInstance(), nullptr};
        bool taken = false;
        Engine::ScriptArgument arguments[] = {Engine::Arg(game), Engine::Arg(text)};
        Engine::ScriptArgument result = Engine::Arg(taken);
        return Engine::CallStatic(&Engine::ExecuteFunction, kRpSystem, kRoute, &result, arguments) && ok;
    }

    bool UpdateHealthBar() {
        bool shown = false;
        Engine::ScriptArgument result = Engine::Arg(shown);
        return Engine::CallMethod(&Engine::ExecuteFunction, healthBar_.Get(), Engine::CName("OnUpdateHealthBarVisibility"), &result, {});
    }

    std::unique_ptr<ScriptFace::BenchScripts> scripts_;
    Engine::Handle<Engine::IScriptable> network_;
    bool routed_ = false;  // VantorelRpSystem.Route is loaded
    std::vector<Engine::String> texts_;
    Engine::LoadingScreen loading_;
    Engine::Handle<Engine::IScriptable> healthBar_;
};

Figures Summary(std::vector<double> micros, bool ok) {
    Figures figures;
    figures.ok = ok;
    int kindFrames[kFrameKinds] = {};
    for (int i = 0; i < kFrames; ++i) {
        figures.kindMeanMicros[KindOf(i)] += micros[i];
        ++kindFrames[KindOf(i)];
    }
    for (int kind = 0; kind < kFrameKinds; ++kind) figures.kindMeanMicros[kind] /= kindFrames[kind];
    figures.meanMicros = std::accumulate(micros.begin(), micros.end(), 0.0) / static_cast<double>(micros.size());
    std::sort(micros.begin(), micros.end());
    figures.p99Micros = micros[micros.size() * 99 / 100];
    figures.maxMicros = micros.back();
    return figures;
}

// A whole session played once untimed, so that the measured one finds the process warm, then
// the measured one.
Figures Measure(bool withSessionScripts) {
    {
        Session warmUp(withSessionScripts);
        for (int i = 0; i < kFrames; ++i) warmUp.Frame(i);
    }
    Session session(withSessionScripts);
    std::vector<double> micros;
    micros.reserve(kFrames);
    bool ok = true;
    for (int i = 0; i < kFrames; ++i) {
        auto start = std::chrono::steady_clock::now();
        ok = session.Frame(i) && ok;
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    ok = ok && session.Bundle().Clean();
    if (withSessionScripts && !session.Bundle().Logged(kWorkLogs, std::size(kWorkLogs))) {
        std::fprintf(stderr, "the session frame's scripts did not do their work\n");
        ok = false;
    }
    return Summary(std::move(micros), ok);
}

void Print(const char* what, const Figures& figures) {
    std::printf("%-28s mean %8.2f us   p99 %8.2f us   max %8.2f us%s\n", what, figures.meanMicros, figures.p99Micros,
                figures.maxMicros, figures.ok ? "" : "   (failed: see above)");
    std::printf("%-28s", "  mean of the frames with");
    for (int kind = 0; kind < kFrameKinds; ++kind) std::printf("   %s %.2f us", kFrameKindNames[kind], figures.kindMeanMicros[kind]);
    std::printf("\n");
}

}  // namespace

int main() {
    Figures session = Measure(true);
    Figures without = Measure(false);
    std::printf("%d frames of %.1f ms: the first loading screen for %d frames, then the player; a server text every %d frames; "
                "the health bar's update each frame\n",
                kFrames, kFrameSeconds * 1000, kLoadingFrames, kFramesPerText);
    Print("the session frame's scripts", session);
    Print("without them", without);
    std::printf("(without them: the bundle less Rp/ but its menu look and admin seam, Story/, Strip/, VantorelHUD/ and the "
                "local player's hooks; not an inactive plug-in, whose frames would still run every wrapper to its active check "
                "and would lack the web page's pump)\n");
    std::printf("the session frame's scripts: %.2fx the mean and %.2fx the p99 without them\n", session.meanMicros / without.meanMicros,
                session.p99Micros / without.p99Micros);
    for (const std::string& line : ScriptFace::BenchScripts::Unanswered()) std::printf("answered by default: %s\n", line.c_str());
    std::printf("mean under %.0f us a frame: %s\n", kTargetMeanMicros, session.meanMicros < kTargetMeanMicros ? "met" : "NOT met");
    return session.ok && without.ok ? 0 : 1;
}

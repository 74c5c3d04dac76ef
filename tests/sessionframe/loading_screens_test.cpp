// The loading screens and the key-press screen in a session: the service's brand over the game's
// muted scenery, the animated brand on the engine's clock and the master volume silenced while
// the progress bar shows.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/delay_system.h"
#include "platform/engine/engine_time.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/loading_screens.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/session_state.h"
#include "tests/sessionframe/session_fixture.h"
#include "tests/sessionframe/ink_lines.h"

namespace SessionFrame {
namespace {

using Engine::InkCompoundWidget;
using Engine::InkWidget;

std::string NameOf(const InkWidget& widget) { return Engine::NamePool::Text(widget.name); }

// The tree below `widget` as "name" lines indented by depth, each with "hidden" when hidden and
// a video's "playing" or "stopped".
void TreeLines(const InkWidget& widget, const std::string& indent, std::vector<std::string>& lines) {
    // Writes the widget before its children, so the lines keep the drawing order. "hidden" tells
    // of the widget's own flag: a child of a hidden container is not marked unless it is hidden
    // itself.
    std::string line = indent + NameOf(widget);
    if (auto* video = dynamic_cast<const Engine::InkVideo*>(&widget)) line += video->playing ? " playing" : " stopped";
    if (!widget.visible) line += " hidden";
    lines.push_back(line);
    auto* compound = dynamic_cast<const InkCompoundWidget*>(&widget);
    // The brand's canvases stay one line each, as their inner layout has tests of its own below.
    // The game's widgets are followed down to the leaves.
    if (!compound || NameOf(widget).starts_with("vantorel_")) return;
    for (const auto& child : compound->children) TreeLines(*child.Get(), indent + "  ", lines);
}

// The root itself is left out, so its direct children stand without indent.
std::vector<std::string> Tree(const InkCompoundWidget& root) {
    std::vector<std::string> lines;
    for (const auto& child : root.children) TreeLines(*child.Get(), "", lines);
    return lines;
}

// Looks at direct children only. The result is null when the name is missing and also when the
// widget found is no compound.
InkCompoundWidget* Child(const InkCompoundWidget& parent, const char* name) {
    for (const auto& child : parent.children) {
        if (NameOf(*child.Get()) == name) return dynamic_cast<InkCompoundWidget*>(child.Get());
    }
    return nullptr;
}

class LoadingScreens : public SessionScripts {
protected:
    // One frame that ends `seconds` after `start`.
    static void FrameAt(double start, double seconds) {
        // BeginFrame takes the length of the frame, so the time already reached is subtracted.
        // Aiming at a point counted from `start` keeps rounding errors from adding up over the
        // samples; the points must be passed in rising order.
        Engine::BeginFrame(start + seconds - Engine::CurrentEngineTime().Seconds());
    }
};

TEST_F(LoadingScreens, InASessionTheBrandHidesTheGamesSceneryAndSound) {
    const std::vector<std::string> gameFirst = {
        "loading_video playing", "LoadingPartsContainer", "  tip", "  tip_video playing", "creditsContainer", "  credits",
        "glower", "progress_bar"};
    // The brand is the first child and so lies beneath the rest, which is why the game's widgets
    // above it have to be hidden. The progress bar stays visible, and the animated brand comes
    // last, on top of it. "tip" has no mark because hiding its container is enough, while its
    // video is stopped as well.
    const std::vector<std::string> sessionFirst = {
        "vantorel_brand", "loading_video stopped hidden", "LoadingPartsContainer hidden", "  tip", "  tip_video stopped hidden",
        "creditsContainer hidden", "  credits", "glower hidden", "progress_bar", "vantorel_loading_brand"};
    // The sound that ends the game's loading audio is expected twice on a first screen in a
    // session, once on a later one and not at all outside a session.
    const struct {
        bool first;
        bool active;
        std::vector<std::string> tree;
        size_t sounds;  // "ls_global_end" played
    } cases[] = {
        {true, false, gameFirst, 0},
        {true, true, sessionFirst, 2},
        {false, false, {"loading_video playing", "LoadingPartsContainer", "  tip", "  tip_video playing", "glower", "progress_bar"}, 0},
        {false, true,
         {"vantorel_brand", "loading_video stopped hidden", "LoadingPartsContainer hidden", "  tip", "  tip_video stopped hidden",
          "glower hidden", "progress_bar", "vantorel_loading_brand"},
         1},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        // The list of played sounds grows over the cases, so each case counts from where the last
        // one ended.
        size_t soundsBefore = Engine::PlayedSoundEvents().size();
        Engine::LoadingScreen screen = Engine::OpenLoadingScreen(c.first);
        ASSERT_TRUE(screen.screen && screen.progressBar);
        EXPECT_EQ(Tree(*screen.root.Get()), c.tree) << (c.first ? "first" : "later") << (c.active ? " active" : " inactive");
        std::vector<std::string> sounds = Engine::PlayedSoundEvents();
        EXPECT_EQ(sounds.size() - soundsBefore, c.sounds) << (c.first ? "first" : "later") << (c.active ? " active" : " inactive");
        for (const std::string& sound : sounds) EXPECT_EQ(sound, "ls_global_end");
        // Closing gives back the master volume that an open screen in a session holds at zero, so
        // the next case doesn't start muted.
        Engine::CloseLoadingScreen(screen);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LoadingScreens, TheBrandIsANearBlackCanvasWithThreeCentredLines) {
    Engine::LoadingScreen screen = Engine::OpenLoadingScreen(false);
    InkCompoundWidget* brand = Child(*screen.root.Get(), "vantorel_brand");
    ASSERT_NE(brand, nullptr);
    EXPECT_EQ(InkLine(*brand), "canvas rgba(1,1,1,1) @1 fill");
    ASSERT_EQ(brand->children.size(), 2u);
    // The backdrop has to be the first child, or it would be drawn over the lines of text.
    EXPECT_EQ(InkLine(*brand->children[0].Get()), "rect rgba(0.03,0.03,0.04,1) @1 fill");
    auto* column = dynamic_cast<InkCompoundWidget*>(brand->children[1].Get());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(ChildLines(*column), (std::vector<std::string>{
                                       "text \"VANTOREL\" 120 Semi-Bold as-written center rgba(1,1,1,1) @1 at 0,8 0x0",
                                       "text \"VOVEZAZID ER\" 64 Semi-Bold as-written center rgba(1,0.902,0,1) @1 at 0,8 0x0",
                                       "text \"Загрузка мира…\" 36 Medium as-written center rgba(0.8,0.8,0.8,1) @1 at 0,8 0x0",
                                   }));
    // Font family and bottom margin are not part of InkLine's text, so they are checked here. With
    // the 8 above each line, the bottom margin of 8 spaces the lines evenly.
    for (const auto& line : column->children) {
        auto* text = dynamic_cast<Engine::InkText*>(line.Get());
        EXPECT_EQ(text->fontFamily, "base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily");
        EXPECT_EQ(text->margin.bottom, 8);
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LoadingScreens, TheKeyPressScreenShowsTheBrandWithItsPromptOnTopInASession) {
    for (bool active : {false, true}) {
        SetActive(active);
        Engine::Handle<Engine::IScriptable> screen = Engine::OpenEngagementScreen();
        ASSERT_TRUE(screen);
        InkCompoundWidget* root = static_cast<Engine::InkScreenController*>(screen.Get())->root.Get();
        // The credits are not hidden here: the brand comes after them and covers them. The prompt
        // comes after the brand and so remains readable.
        const std::vector<std::string> session = {"engagement_video stopped hidden", "creditsContainer", "  credits",
                                                  "vantorel_brand", "press_key_prompt"};
        const std::vector<std::string> game = {"engagement_video playing", "creditsContainer", "  credits", "press_key_prompt"};
        EXPECT_EQ(Tree(*root), active ? session : game);
        // Outside a session there is no brand to look into, and Child would return null.
        if (!active) continue;
        // Child 1 of the brand is its column of texts, after the backdrop, and the column's third
        // line is the message, which differs from that of the loading screen.
        auto* column = dynamic_cast<InkCompoundWidget*>(Child(*root, "vantorel_brand")->children[1].Get());
        EXPECT_EQ(dynamic_cast<Engine::InkText*>(column->children[2].Get())->text, "Подключение к серверу…");
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LoadingScreens, TheInitialisingHooksLogEachScreenActiveOrNot) {
    for (bool active : {false, true}) {
        SetActive(active);
        Engine::LoadingScreen screen = Engine::OpenLoadingScreen(true);
        Engine::CloseLoadingScreen(screen);
        Engine::OpenEngagementScreen();
    }
    std::vector<std::string> logs = Logs();
    // In a session, opening and closing the loading screen also logs the volume going down and
    // back up. Those lines are dropped here and have their own test.
    std::erase_if(logs, [](const std::string& line) { return line.find("master volume") != std::string::npos; });
    // A first loading screen logs two lines, one for the screen and one for its progress bar, and
    // the key-press screen logs a third. That makes three lines per pass.
    EXPECT_EQ(logs, (std::vector<std::string>{
                        "[loading] initial loading screen, active false", "[loading] progress bar, active false",
                        "[loading] engagement screen, active false", "[loading] initial loading screen, active true",
                        "[loading] progress bar, active true", "[loading] engagement screen, active true"}));
    EXPECT_EQ(Errors(), "");
}

TEST_F(LoadingScreens, ProgressKeepsTheLayerMutedAndLogsItsFirstStepOnly) {
    Engine::LoadingScreen screen = Engine::OpenLoadingScreen(true);
    // Index 1, because in a session the brand has been put in front of the game's video at index
    // 0.
    auto* video = dynamic_cast<Engine::InkVideo*>(screen.root->children[1].Get());
    ASSERT_NE(video, nullptr);
    // Taken after the opening, which plays the muting sound itself, so that just the sounds of the
    // steps are counted.
    size_t soundsBefore = Engine::PlayedSoundEvents().size();
    // The game may start its video again between steps.
    for (float progress : {0.25f, 0.5f, 1.0f}) {
        video->playing = true;
        video->visible = true;
        Engine::ShowLoadingProgress(screen, progress);
        EXPECT_FALSE(video->playing) << progress;
        EXPECT_FALSE(video->visible) << progress;
    }
    // Each step mutes through the screen and its bar, the last also as the screen gets skippable.
    EXPECT_EQ(Engine::PlayedSoundEvents().size() - soundsBefore, 7u);
    std::vector<std::string> logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "[loading] first progress 0.25, active true"), 1);
    // The first count looks for the exact line at 0.25. This one makes sure that no later step
    // logged a "first progress" with another value.
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(), [](const std::string& line) { return line.find("first progress") != std::string::npos; }), 1);
    EXPECT_EQ(Errors(), "");
}

TEST_F(LoadingScreens, TheMasterVolumeIsSilencedWhileTheBarShowsAndRestoredAfter) {
    // A volume of 80 goes to 0 and back, with a log line for each change. At 0 there is nothing to
    // silence, so nothing is logged and it stays 0 after closing. Outside a session 80 is left
    // untouched.
    const struct {
        int32_t before;
        bool active;
        int32_t during;
        std::vector<std::string> logs;
    } cases[] = {
        {80, true, 0, {"[loading] master volume 80 -> 0, active true", "[loading] master volume restored 80, active true"}},
        {0, true, 0, {}},
        {80, false, 80, {}},
    };
    for (const auto& c : cases) {
        SetActive(c.active);
        Engine::SetMasterVolume(c.before);
        // Forgets the calls of the case before, so the log compared below belongs to this case
        // alone.
        Recording().Clear();
        Engine::LoadingScreen screen = Engine::OpenLoadingScreen(false);
        EXPECT_EQ(Engine::MasterVolume(), c.during) << c.before;
        Engine::CloseLoadingScreen(screen);
        EXPECT_EQ(Engine::MasterVolume(), c.before) << c.before;
        std::vector<std::string> logs = Logs();
        // The reverse of the filter in the logging test: here the volume lines are kept and the
        // others dropped.
        std::erase_if(logs, [](const std::string& line) { return line.find("master volume") == std::string::npos; });
        EXPECT_EQ(logs, c.logs) << c.before;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LoadingScreens, AVolumeLeftAtZeroGoesBackToTheDefaultWhenTheCharacterEnters) {
    // No loading screen is opened here, so the decision rests on the present volume: 0 becomes 100
    // even though nothing in this test silenced it, and 35 stays as it is without a log line.
    for (int32_t volume : {0, 35}) {
        Engine::SetMasterVolume(volume);
        Recording().Clear();
        CallStaticVoid("Vantorel.Story.VantorelLoadingVolume", "RestoreIfMuted");
        EXPECT_EQ(Engine::MasterVolume(), volume == 0 ? 100 : volume);
        EXPECT_EQ(Logs(), volume == 0 ? std::vector<std::string>{"[loading] master volume was 0 after loading, restored to default 100, active true"}
                                      : std::vector<std::string>{});
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(LoadingScreens, TheAnimatedBrandsLogoRisesAndItsLettersFlashTwitchAndFadeInALoop) {
    RunFrames(2, 0.05);  // the animations start at the time they are played
    // No frame runs between this and the opening, so `start` is also the time at which the
    // animations are played.
    double start = Engine::CurrentEngineTime().Seconds();
    Engine::LoadingScreen screen = Engine::OpenLoadingScreen(false);
    InkCompoundWidget* stage = Child(*screen.root.Get(), "vantorel_loading_brand");
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(InkLine(*stage), "canvas rgba(1,1,1,1) @1 at 0,0 1600x1000");
    ASSERT_EQ(stage->children.size(), 2u);
    auto* logo = dynamic_cast<Engine::InkImage*>(stage->children[0].Get());
    auto* row = dynamic_cast<InkCompoundWidget*>(stage->children[1].Get());
    ASSERT_TRUE(logo && row);
    // Logo and letters start at opacity 0, so the stage shows neither until the first frame moves
    // the animations on.
    EXPECT_EQ(InkLine(*logo), "image whole rgba(1,1,1,1) @0 at 0,0 400x400");
    EXPECT_EQ(row->translation.Y, 250);
    std::string letters;
    // The row holds one text widget per letter, which lets each letter run the same animation with
    // its own delay.
    for (const auto& child : row->children) letters += dynamic_cast<Engine::InkText*>(child.Get())->text;
    EXPECT_EQ(letters, "VANTOREL");
    auto* letter = dynamic_cast<Engine::InkText*>(row->children[2].Get());  // "N", 0.18 s behind the first
    EXPECT_EQ(InkLine(*letter), "text \"N\" 150 Semi-Bold as-written center rgba(1,1,1,1) @0 at 18,0 0x0");
    EXPECT_EQ(letter->margin.right, 18);
    // The logo's samples fit a straight run over 0.9 s: at 0.21 s the share is 0.21 / 0.9 =
    // 0.2333, and its Y goes from -96 to -110, so -96 - 14 x 0.2333 = -99.2667. The letter's own
    // time is 0.18 s less. Its green rises from 0.18 to 1 in 0.35 s: at 0.355 s that is 0.175 /
    // 0.35, half way, or 0.59. A pass lasts 5.3 s, so 5.51 s repeats the letter's values of 0.21
    // s, while the logo has risen once and stays.
    const struct {
        double at;
        float logoOpacity, logoY;
        float opacity, x, green;
    } samples[] = {
        {0.21, 0.2333f, -99.2667f, 0.5f, -6.1429f, 0.2503f},  // fading in, sliding right, still red
        {0.26, 0.2889f, -100.0444f, 0.65f, 6.125f, 0.3674f},   // dipping, sliding back
        {0.355, 0.3944f, -101.5222f, 1.0f, 0, 0.59f},          // half way to white
        {3.3, 1, -110, 1, -1.25f, 1},                           // twitching left
        {4.8, 1, -110, 0.5f, 0, 1},                            // fading out
        {5.1, 1, -110, 0, 0, 1},                               // gone
        {5.51, 1, -110, 0.5f, -6.1429f, 0.2503f},              // the next pass
    };
    for (const auto& s : samples) {
        // One frame jumps straight to the sample's time, so the animations must compute their
        // values from the clock and not from the number of frames.
        FrameAt(start, s.at);
        // The expected values are written with four decimals, and the tolerance covers that
        // rounding as well as float error.
        EXPECT_NEAR(logo->opacity, s.logoOpacity, 1e-3) << s.at;
        EXPECT_NEAR(logo->translation.Y, s.logoY, 1e-3) << s.at;
        EXPECT_NEAR(letter->opacity, s.opacity, 1e-3) << s.at;
        EXPECT_NEAR(letter->translation.X, s.x, 1e-3) << s.at;
        EXPECT_NEAR(letter->tint.Green, s.green, 1e-3) << s.at;
    }
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame

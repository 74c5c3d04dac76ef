// The HUD's pieces as the game brings them up over their widget trees, the minimap's controller of
// the game's native class, widgets found by their path of names, and the mask's atlas part.
#include <string>
#include <vector>

#include "platform/engine/game_world.h"
#include "platform/engine/hud_controllers.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/ink_masks.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/resource_path.h"
#include "platform/scriptvm/game_api_test.h"

namespace ScriptVM {
namespace {

// Both wrappers note the widget they came up over before they call the wrapped method, so the
// notes record the order of the raises. In this raw literal the doubled backslashes of the atlas
// path reach the script source as two characters, while the ordinary literal in
// AMaskTakesItsAtlasPart holds one; that test expects the same hash from both.
const char* kHudScript = R"~(
module Test.Hud

public static native func Note(text: String);

@wrapMethod(MinimapContainerController)
protected cb func OnInitialize() -> Bool {
  Note("minimap " + NameToString(this.GetClassName()) + " over " + NameToString(this.GetRootWidget().GetName()));
  return wrappedMethod();
}

@wrapMethod(gameuiCrosshairContainerController)
protected cb func OnInitialize() -> Bool {
  Note("crosshair over " + NameToString(this.GetRootWidget().GetName()));
  return wrappedMethod();
}

public class OwnMapController extends MinimapContainerController {}

public func PathName(root: ref<inkCompoundWidget>, path: CName) -> String {
  let found = root.GetWidget(path);
  return IsDefined(found) ? NameToString(found.GetName()) : "none";
}

public func SolidMask(parent: ref<inkCompoundWidget>) {
  let mask = new inkMask();
  mask.SetName(n"mask");
  mask.SetAtlasResource(r"base\\gameplay\\gui\\common\\shapes\\atlas_shapes_sync.inkatlas");
  mask.SetTexturePart(n"mask_rect");
  mask.Reparent(parent);
}
)~";

using Tree = Engine::Handle<Engine::InkCompoundWidget>;

class HudControllers : public Testing::GameApiTest {
protected:
    void SetUp() override {
        StartWith("r6/scripts/hud.reds", kHudScript);
        ASSERT_FALSE(HasFatalFailure());
    }
    // The cast is unchecked, so the widget class named here has to stay a compound one. Without a
    // parent the canvas is the root of a new tree.
    static Tree Canvas(const char* name, Engine::InkCompoundWidget* parent = nullptr) {
        return Tree(static_cast<Engine::InkCompoundWidget*>(Engine::MakeInkWidget("inkCanvas", name, parent).Get()));
    }
    // The whole path goes in as one name, slashes included. The text is copied into the returned
    // std::string before the temporary Engine::String it points into is gone.
    std::string PathName(const Tree& root, const char* path) {
        return Call<Engine::String>("Test.Hud.PathName", Engine::Handle<Engine::IScriptable>(root), Engine::NamePool::Add(path)).c_str();
    }
};

// The first controller is asked for by its script name yet reports the native one. The second
// inherits the minimap's wrapper and reports its own class, so one wrapper yields two different
// notes.
TEST_F(HudControllers, EachPieceComesUpOverItsTreeWithItsClass) {
    EXPECT_TRUE(Engine::RaiseHudController("MinimapContainerController", Canvas("game_map")));
    EXPECT_TRUE(Engine::RaiseHudController("Test.Hud.OwnMapController", Canvas("own_map")));
    EXPECT_TRUE(Engine::RaiseHudController("gameuiCrosshairContainerController", Canvas("crosshair")));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"minimap gameuiMinimapContainerController over game_map",
                                                  "minimap Test.Hud.OwnMapController over own_map", "crosshair over crosshair"}));
    EXPECT_EQ(Errors(), "");
}

// One name belongs to no class, the other to a class that is not a controller. Both give an empty
// handle, and the empty notes show that no "OnInitialize" ran.
TEST_F(HudControllers, AnUnknownClassBringsNothingUp) {
    EXPECT_FALSE(Engine::RaiseHudController("NoSuchHudController", Canvas("root")));
    EXPECT_FALSE(Engine::RaiseHudController("inkCanvas", Canvas("root"))) << "a widget is no controller";
    EXPECT_EQ(Notes(), std::vector<std::string>{});
}

// The minimap is asked for once the player is spawned. The ASSERT stops the test before the next
// line would dereference an empty handle.
TEST_F(HudControllers, TheHudsMinimapIsTheGamesNativeController) {
    Engine::SpawnLocalPlayer({0x51}, {});
    ASSERT_TRUE(Engine::PlayerMinimap());
    EXPECT_EQ(Engine::PlayerMinimap()->GetType()->Name(), "gameuiMinimapContainerController");
}

TEST_F(HudControllers, AWidgetIsFoundByItsPathOfChildNames) {
    Tree root = Canvas("root");
    // The box gets two children named "maskedContainer", and "first" sits in the earlier one, so a
    // repeated name must not hide it.
    Tree box = Canvas("MiniMapContainer", root.Get());
    Tree masked = Canvas("maskedContainer", box.Get());
    Canvas("first", masked.Get());
    Canvas("maskedContainer", box.Get());
    Engine::MakeInkWidget("inkText", "label", root.Get());
    struct Case {
        const char* path;
        const char* found;
    };
    // A path starts at the root's direct children: "maskedContainer" alone gives "none" because it
    // lies one level deeper. A missing last step, a step into a text widget and an empty path give
    // "none" too.
    for (const Case& c : {Case{"MiniMapContainer", "MiniMapContainer"}, Case{"MiniMapContainer/maskedContainer/first", "first"},
                          Case{"maskedContainer", "none"}, Case{"MiniMapContainer/missing", "none"},
                          Case{"label/inner", "none"}, Case{"", "none"}}) {
        EXPECT_EQ(PathName(root, c.path), c.found) << c.path;
    }
}

TEST_F(HudControllers, AMaskTakesItsAtlasPart) {
    Tree parent = Canvas("maskedContainer");
    ASSERT_TRUE(CallVoid("Test.Hud.SolidMask", Engine::Handle<Engine::IScriptable>(parent)));
    // The count is asserted first because the next line indexes the child list.
    ASSERT_EQ(parent->children.size(), 1u);
    auto* mask = dynamic_cast<Engine::InkMask*>(parent->children[0].Get());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->atlas.hash, Engine::ResourcePathHash("base\\gameplay\\gui\\common\\shapes\\atlas_shapes_sync.inkatlas"));
    EXPECT_EQ(mask->texturePart, Engine::CName("mask_rect"));
}

}  // namespace
}  // namespace ScriptVM

// The HUD's hooks in the bundle's scripts: the game's minimap reshaped into the HUD's rectangle
// (and moved flat on request), the pieces the HUD page replaces handed to the RP system, and the
// health bar hidden on request. The game's widget trees are imitations with the game's names.
#include <string>
#include <vector>

#include "platform/engine/hud_controllers.h"
#include "platform/engine/ink_controllers.h"
#include "platform/engine/ink_layers.h"
#include "platform/engine/ink_masks.h"
#include "platform/engine/name_pool.h"
#include "platform/engine/player_hud.h"
#include "platform/engine/resource_path.h"
#include "tests/chathud/chat_fixture.h"
#include "tests/scriptface/ink_tree.h"

namespace ChatHud {
namespace {

using Engine::InkCompoundWidget;
using Engine::InkWidget;
using Tree = Engine::Handle<InkCompoundWidget>;

// Compared with the widgets' `anchor` field; the frame's edges below are checked as text with the
// same numbers in front.
constexpr int32_t kTopLeft = 0;
constexpr int32_t kTopRight = 2;
constexpr int32_t kBottomLeft = 6;
constexpr int32_t kFill = 15;

// Read both ways: hidden after a reshape, visible in a tree left alone. Each name has to exist in
// every tree MinimapTree builds, since the checks dereference what Part finds.
const std::vector<std::string> kHiddenParts = {"holder",       "location",      "MiniMapHeader",    "fluff",
                                               "Loading",      "bg_dots",       "bgColorFiller",    "compassContainer",
                                               "border"};

// The root has no parent, so the returned handle is what keeps the tree. It is built while the
// first handle still holds the widget.
Tree NewRoot(const char* name) {
    Engine::Handle<InkWidget> root = Engine::MakeInkWidget("inkCanvas", name, nullptr);
    return Tree(static_cast<InkCompoundWidget*>(root.Get()));
}

// Gives back a bare pointer, as the handle ends with the statement; the widget lives on through
// its parent's children, so `parent` must not be null.
InkCompoundWidget* Canvas(const char* name, InkCompoundWidget* parent) {
    return static_cast<InkCompoundWidget*>(Engine::MakeInkWidget("inkCanvas", name, parent).Get());
}

// The game's minimap as its controller finds it; `withMasked` and `withMask` leave those out.
Tree MinimapTree(bool withMasked = true, bool withMask = true) {
    Tree root = NewRoot("minimap");
    InkCompoundWidget* box = Canvas("MiniMapContainer", root.Get());
    // `withMask` counts only when `withMasked` is true, because the mask sits inside the masked
    // container.
    if (withMasked) {
        InkCompoundWidget* masked = Canvas("maskedContainer", box);
        if (withMask) Engine::MakeInkWidget("inkMask", "mask", masked);
        Canvas("map_tiles", masked);
    }
    Canvas("clampedMappinContainer", Canvas("unmaskedContainer", box));
    for (const char* name : {"fluff", "Loading", "bg_dots", "bgColorFiller", "compassContainer"}) Canvas(name, box);
    // The border lies a level deeper than its neighbours, inside zoneVignette, so it is reached
    // only by a search through the whole tree.
    Engine::MakeInkWidget("inkImage", "border", Canvas("zoneVignette", box));
    for (const char* name : {"combatBorderHighlight", "autoDriveBorderHighlight"}) Engine::MakeInkWidget("inkImage", name, box);
    for (const char* name : {"holder", "location", "MiniMapHeader"}) Canvas(name, root.Get());
    return root;
}

class MinimapShape : public ChatSuite {
protected:
    static InkWidget* Part(const Tree& root, const std::string& name) { return ScriptFace::FindWidget(root.Get(), name, false); }
    static InkCompoundWidget* Box(const Tree& root) { return static_cast<InkCompoundWidget*>(Part(root, "MiniMapContainer")); }
    static std::vector<std::string> ChildNames(const InkCompoundWidget* parent) {
        std::vector<std::string> names;
        for (const auto& child : parent->children) names.push_back(Engine::NamePool::Text(child->name));
        return names;
    }
    // Fractions are cut off, so sizes are compared in whole units, such as "450x330".
    static std::string Size(const InkWidget* widget) {
        return std::to_string(static_cast<int>(widget->size.X)) + "x" + std::to_string(static_cast<int>(widget->size.Y));
    }
    // The minimap's controller of the game comes up over the tree.
    static void RaiseMinimap(const Tree& root) { ASSERT_TRUE(Engine::RaiseHudController("MinimapContainerController", root)); }
    bool Flatten(const Engine::Handle<Engine::IScriptable>& root) {
        return Bundle().CallStatic<bool>("Vantorel.Rp.VantorelMinimapShape", "Flatten", root);
    }
    // MinimapTree sets no sizes, so a box still at "0x0" was never resized. The notes must be
    // empty too: a tree left alone is not bound to the RP system either.
    void ExpectUntouched(const Tree& root) {
        for (const std::string& name : kHiddenParts) EXPECT_TRUE(Part(root, name)->visible) << name;
        EXPECT_EQ(Part(root, "VantorelMapFrame"), nullptr);
        EXPECT_EQ(Part(root, "VantorelMapPlace"), nullptr);
        EXPECT_EQ(Size(Box(root)), "0x0");
        EXPECT_EQ(Bundle().Notes(), std::vector<std::string>{});
    }
};

TEST_F(MinimapShape, TheGamesMinimapBecomesTheHudRectangleWithDistrictAndClockUnderIt) {
    Tree root = MinimapTree();
    RaiseMinimap(root);

    for (const std::string& name : kHiddenParts) EXPECT_FALSE(Part(root, name)->visible) << name;
    for (const char* name : {"combatBorderHighlight", "autoDriveBorderHighlight"}) {
        EXPECT_EQ(Part(root, name)->anchor, kFill) << name;
    }
    auto* mask = dynamic_cast<Engine::InkMask*>(Part(root, "mask"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->atlas.hash, Engine::ResourcePathHash("base\\gameplay\\gui\\common\\shapes\\atlas_shapes_sync.inkatlas"));
    EXPECT_EQ(mask->texturePart, Engine::CName("mask_rect"));

    // The backing and the frame under the map, the map box 450x330 at the top left.
    InkCompoundWidget* box = Box(root);
    std::vector<std::string> order = ChildNames(box);
    // Guards the `begin() + 3` below, which needs at least three children.
    ASSERT_GE(order.size(), 3u);
    // Ink draws earlier children beneath later ones, so the backing and the frame have to come
    // before maskedContainer in the list.
    EXPECT_THAT(std::vector<std::string>(order.begin(), order.begin() + 3),
                testing::ElementsAre("VantorelMapBack", "VantorelMapFrame", "maskedContainer"));
    EXPECT_EQ(box->anchor, kTopLeft);
    EXPECT_EQ(Size(box), "450x330");
    InkWidget* back = Part(root, "VantorelMapBack");
    EXPECT_EQ(back->anchor, kFill);
    EXPECT_NEAR(back->opacity, 0.72, 1e-6);
    EXPECT_NEAR(back->tint.Red, 0.055, 1e-6);
    EXPECT_NEAR(back->tint.Green, 0.063, 1e-6);
    EXPECT_NEAR(back->tint.Blue, 0.078, 1e-6);
    auto* frame = static_cast<InkCompoundWidget*>(Part(root, "VantorelMapFrame"));
    EXPECT_NEAR(frame->opacity, 0.24, 1e-6);
    std::vector<std::string> edges;
    for (const auto& edge : frame->children) {
        // White: each channel at 1 adds up to exactly 3 in a float, so no tolerance is needed.
        EXPECT_EQ(edge->tint.Red + edge->tint.Green + edge->tint.Blue, 3.0f);
        edges.push_back(std::to_string(edge->anchor) + " " + Size(edge.Get()));
    }
    // Each entry is the anchor, then the size: top, bottom, left, right. The lengths are those of
    // the 600x440 box that Flatten sets, although the box is 450x330 here.
    EXPECT_THAT(edges, testing::ElementsAre("0 600x3", "6 600x3", "0 3x440", "2 3x440"));
    // The mappin containers are 60 less than the box each way: 450 - 60 = 390 and 330 - 60 = 270.
    EXPECT_EQ(Size(Part(root, "unmaskedContainer")), "390x270");
    EXPECT_EQ(Size(Part(root, "clampedMappinContainer")), "390x270");

    struct Label {
        const char* name;
        int32_t size;
        int32_t anchor;
        float top;
    };
    // The tops follow from the height of the box: the place stands 30 below it (330 + 30 = 360),
    // the time 16 below it (330 + 16 = 346).
    for (const Label& want : {Label{"VantorelMapPlace", 30, kTopLeft, 360}, Label{"VantorelMapTime", 48, kTopRight, 346}}) {
        auto* text = dynamic_cast<Engine::InkText*>(Part(root, want.name));
        ASSERT_NE(text, nullptr) << want.name;
        // The labels hang on the root and not on the map box, so their tops count from the root's
        // top edge.
        EXPECT_EQ(text->parent.Lock().Get(), root.Get()) << want.name;
        EXPECT_EQ(text->fontSize, want.size) << want.name;
        EXPECT_EQ(text->anchor, want.anchor) << want.name;
        EXPECT_EQ(text->margin.top, want.top) << want.name;
        EXPECT_NEAR(text->tint.Red, 0.953, 1e-6) << want.name;
        EXPECT_NEAR(text->tint.Green, 0.945, 1e-6) << want.name;
        EXPECT_NEAR(text->tint.Blue, 0.925, 1e-6) << want.name;
    }
    EXPECT_EQ(dynamic_cast<Engine::InkText*>(Part(root, "VantorelMapPlace"))->fontStyle, Engine::CName("Semi-Bold"));
    // Exactly one note, with the root's name and then the names of the two labels.
    EXPECT_THAT(Bundle().Notes(), testing::ElementsAre("bind map minimap VantorelMapPlace VantorelMapTime"));
    // Not moved at start: the root stays in the game's own window.
    EXPECT_EQ(root->parent.Lock().Get(), nullptr);
}

TEST_F(MinimapShape, ASecondInitialiseOfTheSameMinimapChangesNothing) {
    Tree root = MinimapTree();
    RaiseMinimap(root);
    std::vector<std::string> rootChildren = ChildNames(root.Get());
    std::vector<std::string> boxChildren = ChildNames(Box(root));
    // Drops the note of the first binding, so the empty list below speaks for the second
    // initialise alone.
    Bundle().Forget();

    RaiseMinimap(root);

    EXPECT_EQ(ChildNames(root.Get()), rootChildren);
    EXPECT_EQ(ChildNames(Box(root)), boxChildren);
    EXPECT_EQ(Bundle().Notes(), std::vector<std::string>{}) << "bound once";
}

TEST_F(MinimapShape, ATreeWithoutTheMaskedContainerOrItsMaskKeepsTheGamesLook) {
    // The first pass has no masked container, the second has one without a mask. Neither may leave
    // a half-made reshape: nothing is hidden, added, resized or bound.
    for (bool withMasked : {false, true}) {
        Tree root = MinimapTree(withMasked, false);
        RaiseMinimap(root);
        SCOPED_TRACE(withMasked ? "without the mask" : "without the masked container");
        ExpectUntouched(root);
    }
}

TEST_F(MinimapShape, AMapOfAnotherControllerClassOrAnInactivePlugInKeepsTheGamesLook) {
    Tree own = MinimapTree();
    ASSERT_TRUE(Engine::RaiseHudController("Vantorel.Tests.Hud.TestOwnMapController", own));
    ExpectUntouched(own);

    // Off only while the controller comes up. An assertion that fails in RaiseMinimap leaves just
    // that helper, so the answer is still set back for the tests after this one.
    Answer("VantorelMP_IsActive", false);
    Tree inactive = MinimapTree();
    RaiseMinimap(inactive);
    Answer("VantorelMP_IsActive", true);
    ExpectUntouched(inactive);
}

TEST_F(MinimapShape, FlattenMovesTheRootIntoTheHudLayersMainWindowTopRight) {
    Tree root = MinimapTree();
    RaiseMinimap(root);

    ASSERT_TRUE(Flatten(Engine::Handle<Engine::IScriptable>(root)));

    // Without this the next check could pass with null on both sides, as a root that was never
    // moved has no parent.
    ASSERT_TRUE(Engine::HudLayerWindow());
    EXPECT_EQ(root->parent.Lock().Get(), Engine::HudLayerWindow().Get());
    EXPECT_EQ(root->anchor, kTopRight);
    EXPECT_EQ(root->margin.top, 112);
    // Anchored at the top right, the root keeps its distance from the screen's edge by the right
    // margin, and the left one stays 0.
    EXPECT_EQ(root->margin.right, 128);
    EXPECT_EQ(root->margin.left, 0);
    // The root is 110 taller than the 440 box, which leaves room for the labels under the map.
    EXPECT_EQ(Size(root.Get()), "600x550");
    EXPECT_EQ(Size(Box(root)), "600x440");
    EXPECT_EQ(Size(Part(root, "unmaskedContainer")), "540x380");
    EXPECT_EQ(Size(Part(root, "clampedMappinContainer")), "540x380");
    // The same offsets as before the move, from the taller box: 440 + 30 = 470 for the place and
    // 440 + 16 = 456 for the time.
    EXPECT_EQ(Part(root, "VantorelMapPlace")->margin.top, 470);
    EXPECT_EQ(Part(root, "VantorelMapTime")->margin.top, 456);
    // The HUD window is the engine's and outlasts this test, so the root is taken out of it again.
    root->Reparent(nullptr);
}

TEST_F(MinimapShape, FlattenWithoutARootOrWithoutTheHudWindowIsFalse) {
    EXPECT_FALSE(Flatten({}));

    Tree root = MinimapTree();
    // With the ink system gone there is no HUD window to find. Flatten has to answer false, leave
    // the root without a parent and raise no script error.
    Bundle().RemoveGameSystem("inkSystem");
    EXPECT_FALSE(Flatten(Engine::Handle<Engine::IScriptable>(root)));
    EXPECT_EQ(root->parent.Lock().Get(), nullptr);
    EXPECT_EQ(Bundle().Errors(), "");
    // Comes after the checks and brings back the system removed above, which later tests need.
    Bundle().FreshGame();
}

TEST_F(MinimapShape, TheHudPiecesThePageReplacesAreHandedToTheRpSystemWithTheirRoots) {
    struct Piece {
        const char* controller;
        const char* root;
        const char* note;
    };
    for (const Piece& piece : {Piece{"gameuiCrosshairContainerController", "crosshair_root", "bind crosshair crosshair_root"},
                               Piece{"WeaponRosterGameController", "roster_root", "bind ammo roster_root"},
                               Piece{"hudCarController", "car_root", "bind car car_root"}}) {
        // Clears the note of the piece before, so ElementsAre sees this piece's note alone: the
        // kind, then the name of the root handed over.
        Bundle().Forget();
        ASSERT_TRUE(Engine::RaiseHudController(piece.controller, NewRoot(piece.root))) << piece.controller;
        EXPECT_THAT(Bundle().Notes(), testing::ElementsAre(piece.note));
    }

    Bundle().Forget();
    Answer("VantorelMP_IsActive", false);
    Engine::RaiseHudController("gameuiCrosshairContainerController", NewRoot("crosshair_root"));
    // Set back before the check, so the tests that follow find the plug-in active whatever the
    // notes show.
    Answer("VantorelMP_IsActive", true);
    EXPECT_EQ(Bundle().Notes(), std::vector<std::string>{}) << "not while the plug-in is inactive";
}

TEST_F(MinimapShape, TheHealthBarHidesAndShowsItsRoot) {
    Object bar = Engine::PlayerHealthBar();
    ASSERT_TRUE(bar);
    InkWidget* root = dynamic_cast<Engine::InkScreenController*>(bar.Get())->root.Get();

    // Hiding changes both the visibility and the opacity, and showing has to restore both: a
    // visible root left at opacity 0 would still not be seen.
    Call(bar, "VantorelHudHidden", true);
    EXPECT_FALSE(root->visible);
    EXPECT_EQ(root->opacity, 0);

    Call(bar, "VantorelHudHidden", false);
    EXPECT_TRUE(root->visible);
    EXPECT_EQ(root->opacity, 1);
}

}  // namespace
}  // namespace ChatHud

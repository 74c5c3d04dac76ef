// The menu look the modules' ink menus share: panels, key boxes, list rows and icons as the
// bundle's scripts build them.
#include <regex>
#include <string>
#include <vector>

#include "platform/engine/name_pool.h"
#include "platform/engine/resource_path.h"
#include "tests/scriptface/bundle_fixture.h"
#include "tests/sessionframe/ink_lines.h"

namespace SessionFrame {
namespace {

using Engine::Handle;
using Engine::IScriptable;
using Object = Handle<IScriptable>;

constexpr const char* kUiStyle = "Vantorel.Rp.UiStyle";
// A name whose text the lines can print.
Engine::CName Name(const char* text) { return Engine::NamePool::Add(text); }

// The group captures the four digits alone, without the "0x", so they can be read as a decimal
// number.
const std::regex kLinkCaption("NC\\.NET  0x([0-9]{4})  SECURE LINK");

// The scripts build their widgets under one root, and the tests compare them as lines of text, one
// per widget, in child order. A line holds the kind, colour, opacity and place, so a change to any
// of these in the scripts shows up as a changed line.
class MenuLook : public ScriptFace::BundleScripts {
protected:
    void SetUp() override {
        BundleScripts::SetUp();
        Load();
        // GoogleTest makes a new fixture object for each test, so each test starts with an empty
        // root and can count its children from zero.
        root_ = Object(Engine::MakeHandle<Engine::InkCompoundWidget>());
    }

    // The cast is not checked because SetUp makes the root as a compound widget; calling this
    // before SetUp would dereference null.
    Engine::InkCompoundWidget& Root() { return *AsCompound(root_); }

    Object Panel(float x, float y, float w, float h, const std::string& title, const std::string& tech) {
        return CallStatic<Object>(kUiStyle, "Panel", root_, x, y, w, h, Engine::String(title), Engine::String(tech));
    }

    // The four digits of a panel's bottom caption; -1 when the caption is not the link line.
    static int LinkNumber(const Engine::InkCompoundWidget& panel) {
        // The link caption has to be the panel's last child, and the panel must have at least one.
        // If the last child is some other kind of widget, the cast gives null and the result is
        // -1.
        auto* caption = dynamic_cast<Engine::InkText*>(panel.children.back().Get());
        std::smatch match;
        // regex_match demands that the whole text fits, so extra words around the link line also
        // give -1. The match points into the caption's own text, which outlives it.
        if (!caption || !std::regex_match(caption->text, match, kLinkCaption)) return -1;
        return std::stoi(match[1]);
    }

    Object root_;
};

TEST_F(MenuLook, APanelDrawsItsCellsBarTitleAndEdgeCaptionsInOrder) {
    // The places follow from the panel's size. For 1600x900 the title is 1500 wide (1600 - 100),
    // the right caption starts at 1080 (1600 - 480 - 40) and the bottom one at 864 (900 - 36). For
    // 1200x700 the last two become 680 and 664. An empty title drops both the title text and the
    // thin line under it.
    const struct {
        const char* title;
        const char* tech;
        float x, y, w, h;
        std::vector<std::string> lines;
    } cases[] = {
        {"Досье", "SYS//A7", 100, 200, 1600, 900,
         {"image cell_bg Ink @0.6 fill",
          "image cell_fg Red @0.9 fill",
          "rect Red @0.9 at 40,0 220x6",
          "text \"Досье\" 44 Semi-Bold upper left Red @1 at 50,28 1500x56",
          "rect Red @0.35 at 50,96 1500x2",
          "text \"SYS//A7\" 18 Medium upper right Red @0.6 at 1080,10 480x24",
          "text \"NC.NET  0x####  SECURE LINK\" 18 Medium upper left Red @0.5 at 50,864 700x24"}},
        {"", "NODE 3", 0, 0, 1200, 700,
         {"image cell_bg Ink @0.6 fill",
          "image cell_fg Red @0.9 fill",
          "rect Red @0.9 at 40,0 220x6",
          "text \"NODE 3\" 18 Medium upper right Red @0.6 at 680,10 480x24",
          "text \"NC.NET  0x####  SECURE LINK\" 18 Medium upper left Red @0.5 at 50,664 700x24"}},
    };
    for (const auto& c : cases) {
        auto* panel = AsCompound(Panel(c.x, c.y, c.w, c.h, c.title, c.tech));
        ASSERT_NE(panel, nullptr) << c.title;
        EXPECT_EQ(panel->parent.Lock().Get(), &Root());
        // The conversion to int matches the whole numbers in the widget's line; a case with a
        // fractional place would need a different comparison.
        EXPECT_EQ(InkLine(*panel), "canvas rgba(1,1,1,1) @1 at " + std::to_string(int(c.x)) + "," + std::to_string(int(c.y)) +
                                       " " + std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)));
        // The digits are blanked out below, so the caption's form is checked first, while they are
        // still there.
        ASSERT_NE(LinkNumber(*panel), -1) << c.title;
        std::vector<std::string> lines = ChildLines(*panel);
        // The number is random, so it is replaced with #### in the last line to make the lists
        // comparable.
        lines.back() = std::regex_replace(lines.back(), std::regex("0x[0-9]{4}"), "0x####");
        EXPECT_EQ(lines, c.lines) << c.title;
    }
    EXPECT_EQ(Errors(), "");
}

// Every panel's link number is the machine's next random draw from 1000 to 9999.
TEST_F(MenuLook, EachPanelsLinkNumberIsAFreshFourDigitDraw) {
    constexpr int kPanels = 300;
    // Seeding with the same value before each loop makes the second loop repeat the draws of the
    // first. The numbers agree only if a panel takes exactly one draw; a second draw inside Panel
    // would shift all the later ones.
    machine_->Seed(77);
    std::vector<int> numbers;
    for (int i = 0; i < kPanels; ++i) numbers.push_back(LinkNumber(*AsCompound(Panel(0, 0, 800, 400, "", "A"))));
    machine_->Seed(77);
    for (int i = 0; i < kPanels; ++i) {
        EXPECT_GE(numbers[i], 1000) << i;
        EXPECT_LE(numbers[i], 9999) << i;
        // The upper bound passed is 10000 while the largest number allowed is 9999, so the range
        // leaves out its upper end.
        EXPECT_EQ(numbers[i], CallGlobal<int32_t>("Vantorel.Tests.TestRandRange", int32_t{1000}, int32_t{10000})) << i;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(MenuLook, AKeyBoxHoldsItsLetterCentredAtAboutHalfItsSize) {
    // The font sizes fit 0.55 of the box, rounded: 64 gives 35.2 and so 35, 50 gives 27.5 and so
    // 28, and 100 gives 55.
    const struct {
        const char* key;
        float x, y, size;
        int fontSize;
    } cases[] = {{"E", 300, 40, 64, 35}, {"f", 0, 0, 50, 28}, {"Tab", 12.5f, 7, 100, 55}};
    for (const auto& c : cases) {
        auto* box = AsCompound(CallStatic<Object>(kUiStyle, "Key", root_, Engine::String(c.key), c.x, c.y, c.size));
        ASSERT_NE(box, nullptr) << c.key;
        std::string side = std::to_string(int(c.size));
        // Place and size are compared as floats, since 12.5 would lose its half in a line made of
        // whole numbers. The values pass through unchanged, so exact equality holds.
        EXPECT_EQ(box->margin.left, c.x);
        EXPECT_EQ(box->margin.top, c.y);
        EXPECT_EQ(box->size.X, c.size);
        EXPECT_EQ(box->size.Y, c.size);
        // The letter stays as it was passed, so "f" is still "f" in the line. Upper case is a
        // setting of the text widget and not a change to its string.
        EXPECT_EQ(ChildLines(*box), (std::vector<std::string>{
                                        "image cell_bg Ink @0.7 fill",
                                        "image cell_fg Cyan @0.9 fill",
                                        "text \"" + std::string(c.key) + "\" " + std::to_string(c.fontSize) +
                                            " Semi-Bold upper center Cyan @1 at 0,0 " + side + "x" + side,
                                    }))
            << c.key;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(MenuLook, CaptionsAreUpperCaseAndFreeTextKeepsItsCase) {
    Engine::HDRColor grey{0.45f, 0.5f, 0.52f, 1};
    auto caption =
        CallStatic<Object>(kUiStyle, "Text", root_, Engine::String("Гараж"), int32_t{32}, grey, Name("Bold"));
    auto plain = CallStatic<Object>(kUiStyle, "Plain", root_, Engine::String("Мария Кот"), int32_t{28}, grey);
    ASSERT_EQ(Root().children.size(), 2u);
    EXPECT_EQ(Root().children[0].Get(), caption.Get());
    // Both strings are stored as given; the difference lies in the "upper" and "as-written"
    // settings. Plain takes no style argument and comes out as Medium, while Text uses the Bold it
    // was handed.
    EXPECT_EQ(ChildLines(Root()), (std::vector<std::string>{"text \"Гараж\" 32 Bold upper left Grey @1 at 0,0 0x0",
                                                            "text \"Мария Кот\" 28 Medium as-written left Grey @1 at 0,0 0x0"}));
    EXPECT_EQ(dynamic_cast<Engine::InkText*>(plain.Get())->fontFamily, "base\\gameplay\\gui\\fonts\\raj\\raj.inkfontfamily");
    EXPECT_EQ(Errors(), "");
}

TEST_F(MenuLook, AListRowShowsItsFillAndMarkerOnlyWhileSelected) {
    // Create returns the row's script object, which takes SetSelected. The widget it built is
    // reached through the root's children.
    auto row = CallStatic<Object>("Vantorel.Rp.UiListRow", "Create", root_, Name("row_garage"),
                                  Engine::String("Гараж"), 900.0f);
    ASSERT_TRUE(row);
    ASSERT_EQ(Root().children.size(), 1u);
    // The reference outlives the temporary handle because the root still holds the child.
    auto& rowRoot = *AsCompound(Object(Root().children[0]));
    EXPECT_EQ(rowRoot.name, Name("row_garage"));
    EXPECT_TRUE(rowRoot.interactive);
    EXPECT_EQ(InkLine(rowRoot), "canvas rgba(1,1,1,1) @1 at 0,6 900x76");
    // When unselected, the fill stays in place at opacity 0 while the marker is really hidden. The
    // caption is 850 wide in a row of 900.
    const std::vector<std::string> unselected = {
        "image cell_bg DarkRed @0 fill",
        "rect Yellow @1 at 0,14 6x48 hidden",
        "text \"Гараж\" 40 Medium upper left Cyan @1 at 34,8 850x60",
    };
    const std::vector<std::string> selected = {
        "image cell_bg DarkRed @0.45 fill",
        "rect Yellow @1 at 0,14 6x48",
        "text \"Гараж\" 40 Medium upper left Yellow @1 at 34,8 850x60",
    };
    EXPECT_EQ(ChildLines(rowRoot), unselected) << "as made";
    // The sequence covers both changes of state and also sets each state twice in a row, so a
    // SetSelected that merely toggled would fail.
    for (bool on : {true, true, false, true, false, false}) {
        CallMethodVoid(row, "SetSelected", on);
        EXPECT_EQ(ChildLines(rowRoot), on ? selected : unselected) << on;
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(MenuLook, IconsComeFromTheirAtlasesSquareButTheMoneyIcon) {
    const char* common = "base\\gameplay\\gui\\common\\icons\\atlas_common.inkatlas";
    const char* pins = "base\\gameplay\\gui\\common\\icons\\mappin_icons.inkatlas";
    const char* social = "vantorel\\ui\\social\\vantorel_social.inkatlas";
    Engine::HDRColor cyan{0.368627f, 0.964706f, 1, 1};
    // The money icon alone is not square: a size of 50 gives 50x30. The car, from the same owner
    // and at the same size, stays 50x50.
    const struct {
        const char* owner;
        const char* part;
        float size;
        const char* atlas;
        float height;
    } cases[] = {
        {"Vantorel.Rp.GlUi", "icon_money", 50, common, 30},  {"Vantorel.Rp.GlUi", "car", 50, pins, 50},
        {"Vantorel.Rp.GlUi", "fast_travel", 72, pins, 72},    {"Vantorel.Rp.SocialUi", "mic", 40, social, 40},
        {"Vantorel.Rp.SocialUi", "wave", 64, social, 64},
    };
    for (const auto& c : cases) {
        auto object = CallStatic<Object>(c.owner, "Icon", root_, Name(c.part), c.size, cyan);
        auto* image = dynamic_cast<Engine::InkImage*>(object.Get());
        ASSERT_NE(image, nullptr) << c.part;
        EXPECT_EQ(image->parent.Lock().Get(), &Root()) << c.part;
        // The widget keeps its atlas as a hash of the path, so the expected path is hashed in the
        // same way before comparing.
        EXPECT_EQ(image->atlas.hash, Engine::ResourcePathHash(c.atlas)) << c.part;
        EXPECT_EQ(InkLine(*image), "image " + std::string(c.part) + " Cyan @1 at 0,0 " + std::to_string(int(c.size)) + "x" +
                                       std::to_string(int(c.height)));
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(MenuLook, AGlassPanelAndTopCentring) {
    Engine::HDRColor radio{1.1192f, 0.8441f, 0.2565f, 1};
    auto* panel = AsCompound(CallStatic<Object>("Vantorel.Rp.GlUi", "Panel", root_, 20.0f, 30.0f, 640.0f, 360.0f, radio, 0.4f));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(InkLine(*panel), "canvas rgba(1,1,1,1) @1 at 20,30 640x360");
    // The 0.4 passed to Panel sets the opacity of the fill; the coloured frame has 0.85.
    EXPECT_EQ(ChildLines(*panel), (std::vector<std::string>{"image cell_bg CCInk @0.4 fill", "image cell_fg Radio @0.85 fill"}));

    // Centring must undo the place given at creation: the left margin of 20 goes to zero and the
    // top changes from 30 to 140. A left margin that remained would push the panel off centre.
    CallStaticVoid("Vantorel.Rp.GlUi", "CenterX", Object(Root().children[0]), 140.0f);
    EXPECT_EQ(panel->anchor, 1) << "top centre";
    // The anchor picks the top middle of the parent, and this point the top middle of the panel
    // itself. Without the 0.5 the panel's left edge would stand at the centre.
    EXPECT_EQ(panel->anchorPoint.X, 0.5f);
    EXPECT_EQ(panel->anchorPoint.Y, 0.0f);
    EXPECT_EQ(panel->margin.left + panel->margin.right + panel->margin.bottom, 0.0f);
    EXPECT_EQ(panel->margin.top, 140.0f);
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace SessionFrame

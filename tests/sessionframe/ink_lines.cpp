/*
 * Describes ink widgets as short lines of text, so that a layout test can compare a widget's looks
 * in one go. InkLine joins kind, tint, opacity and place, and ChildLines does the same for the
 * direct children of a compound. The tests compare these lines letter for letter, so a change to
 * the wording, the rounding or the order of the parts changes what they must expect.
 */
#include "tests/sessionframe/ink_lines.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/name_pool.h"

namespace SessionFrame {
namespace {

struct NamedColour {
    const char* name;
    Engine::HDRColor colour;
};

// The menu look's colours and the character screen's ink.
const NamedColour kColours[] = {
    {"Cyan", {0.368627f, 0.964706f, 1.0f, 1.0f}},       {"Red", {1.1761f, 0.3809f, 0.3476f, 1.0f}},
    {"DarkRed", {0.411765f, 0.086275f, 0.090196f, 1.0f}}, {"Yellow", {0.976471f, 0.937255f, 0.411765f, 1.0f}},
    {"Grey", {0.45f, 0.5f, 0.52f, 1.0f}},                 {"Ink", {0.0f, 0.0f, 0.0f, 1.0f}},
    {"CCInk", {0.054902f, 0.054902f, 0.090196f, 1.0f}},   {"Radio", {1.1192f, 0.8441f, 0.2565f, 1.0f}},
};

// Leaves room for the difference between the rounded table values and the floats the scripts
// compute.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

// Rounds to four decimals, then lets %g drop the zeros at the end, so a float 0.92 prints as
// "0.92" and 3840 as "3840".
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(value * 10000) / 10000);
    return text;
}

// A tint must match in all four channels, alpha included, to get a name. Others are written out,
// so plain white becomes "rgba(1,1,1,1)".
std::string ColourName(const Engine::HDRColor& c) {
    for (const NamedColour& named : kColours) {
        const Engine::HDRColor& n = named.colour;
        bool same = Near(c.Red, n.Red) && Near(c.Green, n.Green) && Near(c.Blue, n.Blue) && Near(c.Alpha, n.Alpha);
        if (same) return named.name;
    }
    return "rgba(" + Number(c.Red) + "," + Number(c.Green) + "," + Number(c.Blue) + "," + Number(c.Alpha) + ")";
}

std::string TextKind(const Engine::InkText& text) {
    static const char* const kCases[] = {"as-written", "upper", "lower"};
    static const char* const kAlignments[] = {"left", "center", "right"};
    std::string line = "text \"" + text.text + "\" " + std::to_string(text.fontSize) + " " +
                       Engine::NamePool::Text(text.fontStyle);
    // A case or alignment outside 0 to 2 is left out of the line, as it would index past the
    // table.
    if (text.letterCase >= 0 && text.letterCase < 3) line += std::string(" ") + kCases[text.letterCase];
    int32_t alignment = text.horizontalAlignment;
    if (alignment >= 0 && alignment < 3) line += std::string(" ") + kAlignments[alignment];
    return line;
}

std::string Kind(const Engine::InkWidget& widget) {
    // Texts and images are tried first because their line carries content of their own. The rest
    // go by their native type's name, which stays as it is when it has no short form here.
    if (auto* text = dynamic_cast<const Engine::InkText*>(&widget)) return TextKind(*text);
    if (auto* image = dynamic_cast<const Engine::InkImage*>(&widget)) return "image " + Engine::NamePool::Text(image->texturePart);
    const std::string& type = const_cast<Engine::InkWidget&>(widget).GetNativeType()->Name();
    if (type == "inkRectangle") return "rect";
    if (type == "inkCanvas") return "canvas";
    return type;
}

std::string Place(const Engine::InkWidget& widget) {
    constexpr int32_t kFill = 15;
    // For a filling widget the margin and size are not reported, so a test on "fill" says nothing
    // about them.
    if (widget.anchor == kFill) return "fill";
    return "at " + Number(widget.margin.left) + "," + Number(widget.margin.top) + " " + Number(widget.size.X) + "x" +
           Number(widget.size.Y);
}

}  // namespace

std::string InkLine(const Engine::InkWidget& widget) {
    std::string line = Kind(widget) + " " + ColourName(widget.tint) + " @" + Number(widget.opacity) + " " + Place(widget);
    return widget.visible ? line : line + " hidden";
}

std::vector<std::string> ChildLines(const Engine::InkCompoundWidget& parent) {
    std::vector<std::string> lines;
    for (const auto& child : parent.children) lines.push_back(InkLine(*child.Get()));
    return lines;
}

Engine::InkCompoundWidget* AsCompound(const Engine::Handle<Engine::IScriptable>& object) {
    return dynamic_cast<Engine::InkCompoundWidget*>(object.Get());
}

}  // namespace SessionFrame

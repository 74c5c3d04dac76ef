#pragma once
// The ink widgets the scripts build, read as one line each for the menu look's tests: its kind
// (with an image's part, a text's text, size, style, case and alignment), its tint by the menu
// look's colour names, its opacity and its place ("fill", or "at X,Y WxH"), "hidden" last.
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/ink_widgets.h"
#include "platform/engine/script_arguments.h"

namespace Engine {
// The ink structs as script arguments.
template <>
struct TypeNameOf<HDRColor> {
    static constexpr const char* kName = "HDRColor";
};
template <>
struct TypeNameOf<Vector2> {
    static constexpr const char* kName = "Vector2";
};
}  // namespace Engine

namespace SessionFrame {

std::string InkLine(const Engine::InkWidget& widget);
// The lines of the children, in drawing order.
std::vector<std::string> ChildLines(const Engine::InkCompoundWidget& parent);
// Null when the object is no compound widget.
Engine::InkCompoundWidget* AsCompound(const Engine::Handle<Engine::IScriptable>& object);

}  // namespace SessionFrame

#pragma once
// The application's icon in the system tray, with a menu. The icon stays until its Tray object
// is destroyed. Created and destroyed on the main thread; its handlers run there.
#include <functional>
#include <string>
#include <vector>

namespace WebView {

struct TrayMenuItem {
    std::string id;
    std::string text;
};

enum class MouseButton { Left, Right, Middle };

// A mouse event on the icon: a click (the button going down or up) or a double click.
struct TrayIconEvent {
    enum class Kind { Click, DoubleClick };
    Kind kind = Kind::Click;
    MouseButton button = MouseButton::Left;
    bool released = true;
};

struct TraySpec {
    std::string id;
    std::string tooltip;
    // A PNG picture.
    std::string icon_png;
    std::vector<TrayMenuItem> menu;
    std::function<void(const std::string& item_id)> on_menu;
    std::function<void(const TrayIconEvent&)> on_icon;
};

class Tray {
public:
    virtual ~Tray() = default;
};

}  // namespace WebView

// The tray icon: made once, the first time the launcher hides into the tray, and kept until the
// end; every later request only hides the main window again.
#include "launcher/app/built_in.h"
#include "launcher/app/product.h"
#include "launcher/app/tray.h"
#include "launcher/app/window_shell.h"
#include "launcher/game/launcher_log.h"

namespace app {

WebView::TraySpec& set_tray_tooltip(WebView::TraySpec& tray) {
    tray.tooltip = kProductName;
    return tray;
}

bool tray_click_shows(const WebView::TrayIconEvent& event) {
    if (event.button != WebView::MouseButton::Left) {
        return false;
    }
    return event.kind == WebView::TrayIconEvent::Kind::DoubleClick || event.released;
}

void WindowShell::build_tray() {
    std::lock_guard lock(tray_mutex_);
    if (!tray_) {
        WebView::TraySpec spec;
        spec.id = "main";
        set_tray_tooltip(spec);
        spec.icon_png = tray_icon_png();
        spec.menu = {{"open", "Открыть"}, {"exit", "Выход"}};
        spec.on_menu = [this](const std::string& item) {
            if (item == "open") {
                app::show_main_window();
            } else if (item == "exit") {
                exit(0);
            }
        };
        spec.on_icon = [this](const WebView::TrayIconEvent& event) {
            if (tray_click_shows(event)) {
                app::show_main_window();
            }
        };
        std::string error;
        tray_ = shell_.create_tray(spec, &error);
        if (!tray_) {
            game::launcher_log("tray error " + error);
        }
    }
    // Hidden also without an icon: the window was closed, and a second start brings it back.
    if (WebView::Window* window = shell_.window(kMainWindow)) {
        window->hide();
    }
}

}  // namespace app

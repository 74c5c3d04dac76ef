// The tray icon as a StatusNotifierItem through Ayatana AppIndicator. An indicator has no click
// of its own: its secondary activation (a middle click in most trays) stands for the left click
// that shows the program.
#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>
#include <fstream>

#include "platform/webview/gtk_shell.h"

namespace WebView {
namespace {

// Construction only stores the spec; start does the steps that can fail and may stop after any of
// them. The destructor therefore checks what was actually made, so a tray whose start failed can
// simply be dropped.
class IndicatorTray final : public Tray {
public:
    explicit IndicatorTray(TraySpec spec) : spec_(std::move(spec)) {}

    bool start(std::string* error) {
        GError* failure = nullptr;
        // An indicator takes its picture by icon name from a folder, not as bytes, so the PNG goes
        // into a temporary folder of its own. With the id "demo" the file is "demo.png" and the
        // icon name passed below is "demo".
        char* folder = g_dir_make_tmp("vantorel-tray-XXXXXX", &failure);
        if (folder == nullptr) {
            *error = failure->message;
            g_error_free(failure);
            return false;
        }
        folder_ = folder;
        g_free(folder);
        std::ofstream icon(folder_ / (spec_.id + ".png"), std::ios::binary);
        // Flushing here brings out write errors that buffering would hide and makes the file
        // complete before the tray looks for it.
        if (!(icon << spec_.icon_png) || !icon.flush()) {
            *error = "the tray picture cannot be written";
            return false;
        }
        indicator_ = app_indicator_new_with_path(spec_.id.c_str(), spec_.id.c_str(),
                                                 APP_INDICATOR_CATEGORY_APPLICATION_STATUS, folder_.c_str());
        if (indicator_ == nullptr) {
            *error = "the tray icon cannot be created";
            return false;
        }
        app_indicator_set_title(indicator_, spec_.tooltip.c_str());
        // The menu is attached before the status turns active, because an indicator without a menu
        // is not shown.
        build_menu();
        app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
        return true;
    }

    ~IndicatorTray() override {
        if (indicator_ != nullptr) {
            app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
            g_object_unref(indicator_);
        }
        if (menu_ != nullptr) {
            // Done in the destructor's body, while items_ still exists: the menu entries' handlers
            // hold raw pointers to those items and to this tray.
            gtk_widget_destroy(menu_);
            g_object_unref(menu_);
        }
        std::error_code ignored;
        if (!folder_.empty()) {
            // The overload with an error code keeps a failed removal from throwing out of the
            // destructor; leftover files are tolerated.
            std::filesystem::remove_all(folder_, ignored);
        }
    }

private:
    // The user data of one menu entry's handler: it leads from GTK's plain callback back to the
    // tray and to the id that on_menu expects.
    struct Item {
        IndicatorTray* tray;
        std::string id;
    };

    static void on_item(GtkMenuItem*, gpointer data) {
        auto* item = static_cast<Item*>(data);
        if (item->tray->spec_.on_menu) {
            item->tray->spec_.on_menu(item->id);
        }
    }

    static void on_secondary(GtkMenuItem*, gpointer data) {
        auto* tray = static_cast<IndicatorTray*>(data);
        if (tray->spec_.on_icon) {
            tray->spec_.on_icon(TrayIconEvent{TrayIconEvent::Kind::Click, MouseButton::Left, true});
        }
    }

    void build_menu() {
        menu_ = gtk_menu_new();
        // A new menu has a floating reference; sinking it makes this tray an owner, which the
        // destructor's unref balances.
        g_object_ref_sink(menu_);
        items_.reserve(spec_.menu.size());
        for (const TrayMenuItem& entry : spec_.menu) {
            // Each item is allocated separately so that its address, handed to the signal below,
            // stays the same wherever the vector keeps its pointers.
            items_.push_back(std::make_unique<Item>(Item{this, entry.id}));
            GtkWidget* item = gtk_menu_item_new_with_label(entry.text.c_str());
            g_signal_connect(item, "activate", G_CALLBACK(on_item), items_.back().get());
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_), item);
            gtk_widget_show(item);
        }
        GtkWidget* click = gtk_menu_item_new();
        g_signal_connect(click, "activate", G_CALLBACK(on_secondary), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu_), click);
        app_indicator_set_menu(indicator_, GTK_MENU(menu_));
        app_indicator_set_secondary_activate_target(indicator_, click);
    }

    TraySpec spec_;
    std::filesystem::path folder_;
    AppIndicator* indicator_ = nullptr;
    GtkWidget* menu_ = nullptr;
    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace

std::unique_ptr<Tray> GtkShell::create_tray(const TraySpec& spec, std::string* error) {
    auto tray = std::make_unique<IndicatorTray>(spec);
    // On failure `error` is already filled in, and dropping the tray removes the temporary folder.
    if (!tray->start(error)) {
        return nullptr;
    }
    return tray;
}

}  // namespace WebView

/*
 * Implements one top-level GTK window holding one web view that shows the app's own pages. The
 * constructor prepares the scripts, the message channel and the signal handlers, and starts the
 * load last; GTK and WebKit then call the static handlers, which recover the window from their
 * user data. A window created invisible is first mapped off screen ("cloaked") so that its page
 * draws, and goes properly hidden once the page reports its first frame. Closing asks the close
 * handler, then hides the window and leaves its destruction to the shell, which does it later from
 * the main loop.
 */
#include <string>

#include "platform/webview/gtk_shell.h"

namespace WebView {
namespace {

constexpr const char* kChannelName = "vantorelShell";
// Far beyond any screen's edge, so that a cloaked window shows on none.
constexpr int kOutOfSight = -32000;

bool is_app_address(const char* uri) {
    if (uri == nullptr) {
        return false;
    }
    std::string_view text(uri);
    std::string prefix = std::string(kAppOrigin) + "/";
    return text.substr(0, prefix.size()) == prefix;
}

GdkPixbuf* pixbuf_of(const Image& image) {
    // g_bytes_new copies the pixels, so the pixbuf does not depend on the image's lifetime. Rows
    // are four bytes per pixel without padding: a 16 x 16 image has rows of 64 bytes and must
    // supply 1024. The caller owns the returned pixbuf.
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
                                                  image.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

void add_script(WebKitUserContentManager* content, const char* source, WebKitUserContentInjectedFrames frames) {
    // Injection at document start puts the script ahead of the page's own ones, and the two null
    // lists mean no restriction by address. The manager keeps its own reference, so ours is
    // dropped.
    WebKitUserScript* script =
        webkit_user_script_new(source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

GtkWebWindow::GtkWebWindow(GtkShell& shell, const WindowSpec& spec, WebKitWebContext* context)
    : shell_(shell), spec_(spec) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, spec_.title.c_str());
    gtk_window_set_default_size(window, spec_.width, spec_.height);
    if (spec_.min_width > 0 || spec_.min_height > 0) {
        GdkGeometry geometry{};
        geometry.min_width = spec_.min_width;
        geometry.min_height = spec_.min_height;
        gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_decorated(window, spec_.decorated);
    gtk_window_set_resizable(window, spec_.resizable);
    if (spec_.centered) {
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    }
    if (const std::optional<Image>& icon = shell_.context().default_icon) {
        GdkPixbuf* pixbuf = pixbuf_of(*icon);
        gtk_window_set_icon(window, pixbuf);
        g_object_unref(pixbuf);
    }
    // A transparent window needs a compositor; without one its corners would show black.
    GdkScreen* screen = gtk_widget_get_screen(window_);
    bool transparent = spec_.transparent && gdk_screen_is_composited(screen);
    if (transparent) {
        // The visual can only be chosen before the window is realized further down. App-paintable
        // stops GTK from filling the background, which would hide the transparency.
        gtk_widget_set_visual(window_, gdk_screen_get_rgba_visual(screen));
        gtk_widget_set_app_paintable(window_, TRUE);
    }

    content_ = webkit_user_content_manager_new();
    add_script(content_, kPageGlobalScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
    for (const UserScript& script : spec_.scripts) {
        add_script(content_, script.source.c_str(),
                   script.top_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    }
    // The signal is connected before the handler name is registered, so no message can arrive
    // unheard. The detail after "::" limits it to this channel.
    g_signal_connect(content_, (std::string("script-message-with-reply-received::") + kChannelName).c_str(),
                     G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kChannelName, nullptr);

    // Both properties can be set only at construction, which is why the content manager is
    // completed first and g_object_new is used.
    view_ = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_, nullptr));
    if (transparent) {
        // The web view paints an opaque background of its own, so it has to be cleared besides the
        // window's.
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
    }
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_press), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_policy), this);

    gtk_widget_show(GTK_WIDGET(view_));
    gtk_widget_realize(window_);
    if (spec_.visible) {
        gtk_widget_show(window_);
    } else {
        // WebKit does not draw a page whose window is not mapped, and the Painted report would not
        // come; cloaking maps the window without the user seeing it.
        cloak();
    }
    std::string address = std::string(kAppOrigin) + "/" + spec_.page;
    // Comes last, so that the handlers above are connected when the first load event and policy
    // question arrive.
    webkit_web_view_load_uri(view_, address.c_str());
}

// The handlers carry a raw pointer to this object and destroying widgets emits signals, so they
// are disconnected first. The view belongs to the window and goes with it; the content manager has
// a reference of its own that is released here.
GtkWebWindow::~GtkWebWindow() {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    g_object_unref(content_);
}

void GtkWebWindow::show() {
    // A cloaked window is already mapped, so moving it back into place is what makes it appear;
    // for an uncloaked one this does nothing.
    uncloak();
    gtk_widget_show(window_);
}

void GtkWebWindow::hide() {
    // Hiding comes first: in the other order a cloaked window would flash up at its proper place
    // before it vanished.
    gtk_widget_hide(window_);
    uncloak();  // for the next show, in its place
}

// GTK counts a cloaked window as visible because it is mapped, so the flag has to overrule it.
bool GtkWebWindow::is_visible() const { return !cloaked_ && gtk_widget_get_visible(window_); }

void GtkWebWindow::painted() {
    if (spec_.on_page_load) {
        // The callback runs before the check on purpose: if it calls show, the window is uncloaked
        // and the hide below is skipped, so it stays on screen.
        spec_.on_page_load(*this, PageLoad::Painted);
    }
    // Drawing out of sight was only for this first frame.
    if (cloaked_) {
        hide();
    }
}

void GtkWebWindow::cloak() {
    GtkWindow* window = GTK_WINDOW(window_);
    // The hints and the position are set before the window is shown, because the window manager
    // reads them when it maps the window.
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_move(window, kOutOfSight, kOutOfSight);
    gtk_widget_show(window_);
    cloaked_ = true;
}

void GtkWebWindow::uncloak() {
    if (!cloaked_) {
        return;
    }
    // Undoes each setting of cloak. Clearing the flag makes further calls return at once, so a
    // window the user has moved since is not put back.
    cloaked_ = false;
    move_to_its_place();
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_skip_taskbar_hint(window, FALSE);
    gtk_window_set_skip_pager_hint(window, FALSE);
    gtk_window_set_focus_on_map(window, TRUE);
}

// Where the system would have put it at its first showing: the middle of the main screen's work
// area when centred, else the area's corner.
void GtkWebWindow::move_to_its_place() {
    GtkWindow* window = GTK_WINDOW(window_);
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Some displays name no primary monitor, so the first one stands in; with none at all the area
    // stays at the origin with no size.
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area{0, 0, 0, 0};
    if (monitor != nullptr) {
        gdk_monitor_get_workarea(monitor, &area);
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    if (spec_.centered) {
        // In a work area of 1920 x 1040 at (0, 40), a window of 800 x 600 goes to x = 0 + 560 and
        // y = 40 + 220 = 260. Adding the area's own origin keeps it clear of panels and on the
        // right monitor.
        area.x += (area.width - width) / 2;
        area.y += (area.height - height) / 2;
    }
    gtk_window_move(window, area.x, area.y);
}

void GtkWebWindow::focus() {
    // Window managers compare this time with the last user action before they give focus; outside
    // an event it is 0, the current time. Focus then moves into the view so that keys reach the
    // page.
    gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkWebWindow::minimize() { gtk_window_iconify(GTK_WINDOW(window_)); }

void GtkWebWindow::unminimize() { gtk_window_deiconify(GTK_WINDOW(window_)); }

// Follows what on_state was last told, so after minimize the answer changes only when the window
// manager has reported the new state.
bool GtkWebWindow::is_minimized() const { return minimized_; }

void GtkWebWindow::maximize() { gtk_window_maximize(GTK_WINDOW(window_)); }

void GtkWebWindow::unmaximize() { gtk_window_unmaximize(GTK_WINDOW(window_)); }

bool GtkWebWindow::is_maximized() const { return gtk_window_is_maximized(GTK_WINDOW(window_)); }

// GTK has no separate setting for this, so being resizable stands for it.
bool GtkWebWindow::is_maximizable() const { return gtk_window_get_resizable(GTK_WINDOW(window_)); }

void GtkWebWindow::start_drag() {
    // GDK numbers buttons from 1, so 0 means that no press has been seen yet. The page's request
    // arrives as a message after the press event is over, hence the recorded button, root
    // coordinates and time.
    if (press_button_ == 0) {
        return;
    }
    gtk_window_begin_move_drag(GTK_WINDOW(window_), gint(press_button_), gint(press_x_), gint(press_y_), press_time_);
}

void GtkWebWindow::evaluate(const std::string& script) {
    // Runs in the page's main script world, where the page global lives, and returns without
    // waiting. With no callback given, a script's result or error is dropped.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void GtkWebWindow::request_close() {
    if (closing_) {
        return;
    }
    // A handler that returns true keeps the window open. The flag is set only after this question,
    // so a refused close can be requested again, while an accepted one reaches the shell once.
    if (keep_open_ && keep_open_(*this)) {
        return;
    }
    closing_ = true;
    gtk_widget_hide(window_);
    // The shell only queues the destruction, so this object is still alive when the call returns
    // to GTK.
    shell_.closed(*this);
}

void GtkWebWindow::set_close_handler(std::function<bool(Window&)> keep_open) { keep_open_ = std::move(keep_open); }

bool GtkWebWindow::shows_app_page() const { return is_app_address(webkit_web_view_get_uri(view_)); }

void GtkWebWindow::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                              gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    window->shell_.receive(*window, message, reply);
}

gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkWebWindow*>(self)->request_close();
    // TRUE stops GTK's default reaction, which would destroy the widget while this object still
    // refers to it.
    return TRUE;
}

gboolean GtkWebWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    static_cast<GtkWebWindow*>(self)->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
}

gboolean GtkWebWindow::on_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    window->press_button_ = event->button;
    window->press_x_ = event->x_root;
    window->press_y_ = event->y_root;
    window->press_time_ = event->time;
    // FALSE passes the press on, so the page still gets its click.
    return FALSE;
}

void GtkWebWindow::on_load(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* window = static_cast<GtkWebWindow*>(self);
    if (!window->spec_.on_page_load) {
        return;
    }
    // Redirects and commits are not reported; PageLoad::Painted comes from the page itself through
    // painted.
    if (event == WEBKIT_LOAD_STARTED) {
        window->spec_.on_page_load(*window, PageLoad::Started);
    } else if (event == WEBKIT_LOAD_FINISHED) {
        window->spec_.on_page_load(*window, PageLoad::Finished);
    }
}

// Only the app's own pages load: a link or a script that leads elsewhere is refused, and no page
// opens windows of its own (the program opens outside addresses in the system's browser).
gboolean GtkWebWindow::on_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        // TRUE tells WebKit that the decision has been made here; FALSE in the branches below
        // leaves it to WebKit's default.
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    // A request without an address counts as foreign and is refused as well.
    if (is_app_address(webkit_uri_request_get_uri(request))) {
        return FALSE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

}  // namespace WebView

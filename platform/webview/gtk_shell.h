#pragma once
// Inside the GTK shell: the application and its windows, shared by the files that implement
// them (gtk_application.cpp, gtk_window.cpp, gtk_channel.cpp).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/webview/app_context.h"
#include "platform/webview/application.h"

namespace WebView {

class GtkShell;

// The script that defines window.__vantorelShell (page_global.js).
extern const char* const kPageGlobalScript;

// A JSON string literal of the text.
std::string JsonQuote(std::string_view text);

// The script that hands an event to the listeners of one page.
std::string DeliveryScript(std::string_view event, std::string_view payload_json);

class GtkWebWindow final : public Window {
public:
    GtkWebWindow(GtkShell& shell, const WindowSpec& spec, WebKitWebContext* context);
    ~GtkWebWindow() override;

    const std::string& label() const override { return spec_.label; }
    void show() override;
    void hide() override;
    bool is_visible() const override;
    void focus() override;
    void minimize() override;
    void unminimize() override;
    bool is_minimized() const override;
    void maximize() override;
    void unmaximize() override;
    bool is_maximized() const override;
    bool is_maximizable() const override;
    void start_drag() override;
    void evaluate(const std::string& script) override;
    void request_close() override;
    void set_close_handler(std::function<bool(Window&)> keep_open) override;

    WebKitWebView* view() const { return view_; }
    GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
    // The page shown is one of the app's own.
    bool shows_app_page() const;
    // The page has painted its first frame after a load.
    void painted();

private:
    static void on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                              gpointer self);
    // Maps the window where no screen shows it and out of the task bar, so that its page draws.
    void cloak();
    // Puts a cloaked window in its place (the middle of its screen when centred), listed again.
    void uncloak();
    void move_to_its_place();

    GtkShell& shell_;
    WindowSpec spec_;
    std::function<bool(Window&)> keep_open_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    bool minimized_ = false;
    bool closing_ = false;
    bool cloaked_ = false;
    // The last button press in the web view, for a move-drag that the page asks for afterwards.
    guint press_button_ = 0;
    gdouble press_x_ = 0;
    gdouble press_y_ = 0;
    guint32 press_time_ = 0;
};

// Any thread. Queues `task` for the main loop. It needs no shell, so that work finishing after
// the shell is gone (a page's answer from a pool thread at exit) cannot reach a freed one.
void PostToMainLoop(std::function<void()> task);

class GtkShell final : public Application {
public:
    explicit GtkShell(AppContext context);
    ~GtkShell() override;

    void post(std::function<void()> task) override;
    bool on_main_thread() const override;
    void exit(int code) override;
    void emit(std::string event, std::string payload_json) override;
    void emit_to(std::string window, std::string event, std::string payload_json) override;
    std::optional<std::string> choose_file(const std::string& window, const FileDialog& dialog) override;
    std::optional<std::string> choose_folder(const std::string& window, const std::string& start_folder) override;
    void set_command_handler(std::function<bool(Invocation&)> handler) override;
    Window* create_window(const WindowSpec& spec, std::string* error) override;
    Window* window(std::string_view label) override;
    std::unique_ptr<Tray> create_tray(const TraySpec& spec, std::string* error) override;
    int run(std::function<void()> on_start, std::function<void()> on_exit) override;

    const AppContext& context() const { return context_; }
    // A message from a page's web view (gtk_channel.cpp).
    void receive(GtkWebWindow& window, JSCValue* message, WebKitScriptMessageReply* reply);
    // The window has closed; it goes from the table, and the last one ends the application.
    void closed(GtkWebWindow& window);

private:
    WebKitWebContext* web_context(const std::string& data_folder, std::string* error);
    GtkWindow* parent_of(const std::string& label);

    AppContext context_;
    GMainLoop* loop_ = nullptr;
    std::atomic<bool> exit_requested_{false};
    int exit_code_ = 0;
    std::function<bool(Invocation&)> handler_;
    std::map<std::string, std::unique_ptr<GtkWebWindow>, std::less<>> windows_;
    std::map<std::string, WebKitWebContext*> web_contexts_;
};

}  // namespace WebView

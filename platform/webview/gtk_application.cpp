/*
 * Runs the application side of the GTK shell: it owns the main loop, the table of windows and the
 * web contexts they share, and it serves page assets and file dialogs. GTK objects belong to the
 * main thread, so work from elsewhere is wrapped as a task, queued by PostToMainLoop and run by
 * the loop; the dialogs also block their caller until the task has a value. A window enters the
 * table in create_window and leaves it in closed, and the loss of the last one queues the quit
 * that lets run return. CreateGtkApplication has to come first, because it initialises GTK.
 */
#include "platform/webview/gtk_application.h"

#include <glib-unix.h>
#include <signal.h>

#include <filesystem>
#include <future>
#include <thread>

#include "platform/webview/gtk_shell.h"
#include "platform/win/paths.h"

namespace WebView {
namespace {

// Holds a default id until a shell is constructed, and a default id equals that of no running
// thread, so a comparison made earlier yields false.
std::thread::id& main_thread_id() {
    static std::thread::id id;
    return id;
}

gboolean run_task(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// GLib calls this from the main loop, not in signal context, so taking the ordinary exit path is
// allowed. Continuing keeps the source installed: a second Ctrl+C lands here again and is
// swallowed by the flag in exit instead of killing the process midway.
gboolean on_signal(gpointer shell) {
    static_cast<GtkShell*>(shell)->exit(0);
    return G_SOURCE_CONTINUE;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer shell_pointer) {
    auto* shell = static_cast<GtkShell*>(shell_pointer);
    std::optional<Asset> asset;
    // An unset asset function and an asset that is not found both end as a 404 with a short text
    // body, while an asset that exists but is empty still counts as 200.
    if (shell->context().assets) {
        asset = shell->context().assets(webkit_uri_scheme_request_get_path(request));
    }
    int status = asset ? 200 : 404;
    if (!asset) {
        asset = Asset{"not found", "text/plain"};
    }
    gsize size = asset->bytes.size();
    // The stream is read after this function has returned and `asset` is gone, so it gets its own
    // copy of the bytes, which g_free releases with the stream.
    GInputStream* stream =
        g_memory_input_stream_new_from_data(g_memdup2(asset->bytes.data(), size), gssize(size), g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(size));
    webkit_uri_scheme_response_set_status(response, guint(status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// The dialogs keep the main loop running while they are open, so replies and events still flow.
std::optional<std::string> run_chooser(GtkFileChooserNative* chooser) {
    std::optional<std::string> picked;
    // Takes over the caller's reference to the chooser and drops it on each path. Cancelling,
    // closing the dialog or picking something without a local path gives no value.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
            picked = Win::ToWindowsPath(path);
            g_free(path);
        }
    }
    g_object_unref(chooser);
    return picked;
}

// Windows matches file patterns without regard to case; GTK's patterns are case-sensitive, so
// each letter becomes a class of both cases ("*.exe" matches "GAME.EXE" too).
std::string any_case_pattern(const std::string& pattern) {
    std::string any_case;
    for (char c : pattern) {
        char lower = g_ascii_tolower(c);
        char upper = g_ascii_toupper(c);
        // "*.exe" becomes "*.[eE][xX][eE]": '*' and '.' are the same in both cases and stay as
        // they are. The ASCII functions leave the bytes of UTF-8 letters alone, so those still
        // match in one case only.
        any_case += lower == upper ? std::string(1, c) : std::string{'[', lower, upper, ']'};
    }
    return any_case;
}

// Runs `task` on the main thread and waits for its value.
template <class T>
T on_main(GtkShell& shell, std::function<T()> task) {
    std::promise<T> done;
    // Capturing by reference works because this frame waits until the value is set. The caller
    // must be on another thread: on the main thread the wait would block the very loop that has to
    // run the task.
    shell.post([&] { done.set_value(task()); });
    return done.get_future().get();
}

}  // namespace

std::unique_ptr<Application> CreateGtkApplication(AppContext context, std::string* error) {
    // Unlike gtk_init, the checking form returns false instead of ending the process, so the
    // caller can report the missing display.
    if (!gtk_init_check(nullptr, nullptr)) {
        *error = "the display cannot be opened";
        return nullptr;
    }
    return std::make_unique<GtkShell>(std::move(context));
}

GtkShell::GtkShell(AppContext context) : context_(std::move(context)) {
    main_thread_id() = std::this_thread::get_id();
    loop_ = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, on_signal, this);
    g_unix_signal_add(SIGINT, on_signal, this);
}

GtkShell::~GtkShell() {
    // The windows go before the web contexts, since their views were created on them; the
    // references dropped next are the ones web_context kept.
    windows_.clear();
    for (auto& [folder, web_context] : web_contexts_) {
        g_object_unref(web_context);
    }
    g_main_loop_unref(loop_);
}

void PostToMainLoop(std::function<void()> task) {
    // The function lives on the heap until GLib removes the source and calls delete_task, after
    // the one run. Default priority places tasks ahead of GTK's redraws, which run at idle
    // priority, and tasks of equal priority run in the order they were queued.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), delete_task);
}

void GtkShell::post(std::function<void()> task) { PostToMainLoop(std::move(task)); }

bool GtkShell::on_main_thread() const { return std::this_thread::get_id() == main_thread_id(); }

void GtkShell::exit(int code) {
    // The first call decides the exit code and later ones are ignored. Quitting through a task
    // also makes a call before run count, because g_main_loop_quit has no effect on a loop that
    // has not started.
    if (exit_requested_.exchange(true)) {
        return;
    }
    post([this, code] {
        exit_code_ = code;
        g_main_loop_quit(loop_);
    });
}

void GtkShell::emit(std::string event, std::string payload_json) {
    // The script is built once on the calling thread, but the window table is read inside the
    // task, on the main thread, so it needs no lock.
    post([this, script = DeliveryScript(event, payload_json)] {
        for (auto& [label, window] : windows_) {
            window->evaluate(script);
        }
    });
}

void GtkShell::emit_to(std::string target, std::string event, std::string payload_json) {
    post([this, target = std::move(target), script = DeliveryScript(event, payload_json)] {
        // The label is looked up when the task runs: an event for a window that has closed in the
        // meantime is dropped.
        if (Window* found = window(target)) {
            found->evaluate(script);
        }
    });
}

GtkWindow* GtkShell::parent_of(const std::string& label) {
    // An unknown label gives null, and the dialog then opens without a parent window.
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second->gtk_window();
}

std::optional<std::string> GtkShell::choose_file(const std::string& window, const FileDialog& dialog) {
    return on_main<std::optional<std::string>>(*this, [&]() -> std::optional<std::string> {
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(nullptr, parent_of(window),
                                                                    GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        for (const FileFilter& wanted : dialog.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, wanted.name.c_str());
            for (const std::string& pattern : wanted.patterns) {
                gtk_file_filter_add_pattern(filter, any_case_pattern(pattern).c_str());
            }
            // The chooser takes over the new filter's floating reference, so there is nothing to
            // release here.
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
        }
        return run_chooser(chooser);
    });
}

std::optional<std::string> GtkShell::choose_folder(const std::string& window, const std::string& start_folder) {
    return on_main<std::optional<std::string>>(*this, [&]() -> std::optional<std::string> {
        GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
            nullptr, parent_of(window), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        // An empty or unconvertible start folder is no error; the dialog then opens wherever GTK
        // chooses.
        if (std::optional<std::filesystem::path> start = Win::ToHostPath(start_folder); start && !start_folder.empty()) {
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start->c_str());
        }
        return run_chooser(chooser);
    });
}

// With no handler set, receive rejects each invoke as an unknown command.
void GtkShell::set_command_handler(std::function<bool(Invocation&)> handler) { handler_ = std::move(handler); }

// Keeps one context per data folder, so windows naming the same folder share their cookies and
// storage. The key is the exact text, so two spellings of one folder give two contexts. The
// returned pointer is borrowed; the shell holds the reference until its destructor.
WebKitWebContext* GtkShell::web_context(const std::string& data_folder, std::string* error) {
    if (auto found = web_contexts_.find(data_folder); found != web_contexts_.end()) {
        return found->second;
    }
    std::optional<std::filesystem::path> host = Win::ToHostPath(data_folder);
    if (!host) {
        *error = "the web view's data folder is no valid path: " + data_folder;
        return nullptr;
    }
    std::string data = (*host / "data").string();
    std::string cache = (*host / "cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* created = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    std::string scheme(kAppScheme);
    // The scheme is registered per context and before any view uses it, because a window's first
    // load already goes through serve_asset.
    webkit_web_context_register_uri_scheme(created, scheme.c_str(), serve_asset, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(created);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    web_contexts_[data_folder] = created;
    return created;
}

Window* GtkShell::create_window(const WindowSpec& spec, std::string* error) {
    // Checked before anything is built, since storing under a label in use would destroy the
    // window that has it.
    if (windows_.count(spec.label) != 0) {
        *error = "a window labelled " + spec.label + " exists already";
        return nullptr;
    }
    WebKitWebContext* web = web_context(spec.data_folder, error);
    if (web == nullptr) {
        return nullptr;
    }
    auto created = std::make_unique<GtkWebWindow>(*this, spec, web);
    // The table owns the window; the pointer handed out is valid until the window closes.
    Window* window = created.get();
    windows_[spec.label] = std::move(created);
    return window;
}

Window* GtkShell::window(std::string_view label) {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

void GtkShell::closed(GtkWebWindow& window) {
    auto found = windows_.find(window.label());
    if (found == windows_.end()) {
        return;
    }
    // The window's own signal handler is still on the stack: free it afterwards.
    post([gone = std::shared_ptr<GtkWebWindow>(std::move(found->second))] {});
    windows_.erase(found);
    if (windows_.empty()) {
        exit(0);
    }
}

int GtkShell::run(std::function<void()> on_start, std::function<void()> on_exit) {
    // Queued rather than called, so that on_start runs inside the loop. By contrast, on_exit runs
    // after the loop has ended, with the remaining windows still in the table, and tasks it posts
    // are no longer run by this loop.
    post(std::move(on_start));
    g_main_loop_run(loop_);
    if (on_exit) {
        on_exit();
    }
    return exit_code_;
}

}  // namespace WebView

// The baseline of the launcher's window start: a GTK window with one WebKit view of an empty page
// served from a scheme of its own, shown when the page has finished loading, nothing else. It
// runs until it is ended (SIGTERM).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr const char* kPage = "<!doctype html><html><head><title>bare</title></head><body></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, gssize(std::strlen(kPage)), nullptr);
    webkit_uri_scheme_request_finish(request, stream, gint64(std::strlen(kPage)), "text/html");
    g_object_unref(stream);
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer window) {
    if (event == WEBKIT_LOAD_FINISHED) {
        gtk_widget_show(GTK_WIDGET(window));
        gtk_window_present(GTK_WINDOW(window));
    }
}

gboolean quit(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    g_unix_signal_add(SIGTERM, quit, nullptr);
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare_webview");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 760);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show(view);
    gtk_widget_realize(window);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
    gtk_main();
    return 0;
}

// The command channel: messages that the page global (page_global.js) posts to the web view's
// script message handler, and the answers that settle the page's promises.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/webview/gtk_shell.h"

namespace WebView {
namespace {

std::string answer_text(bool resolved, const std::string& text) {
    if (resolved) {
        return "{\"ok\":true,\"value\":" + text + "}";
    }
    return "{\"ok\":false,\"error\":" + JsonQuote(text) + "}";
}

// WebKit lets go of its shared script context once the pages have been quiet for a while, and a
// reply that drops the last reference then tears the script engine down. JavaScriptCore, built
// without run-time type information, does that through shared_ptr code of this program, which
// the sanitizer build's dynamic-type check rejects. Holding the first context for the program's
// life keeps one engine for every reply.
void keep_script_context(JSCContext* context) {
    static JSCContext* const kept = JSC_CONTEXT(g_object_ref(context));
    (void)kept;
}

// Answers on the main thread; a page that is gone by then drops the answer. The Reply that owns
// this sink delivers exactly once, also when it is dropped unanswered.
class PageReply final : public ReplySink {
public:
    PageReply(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply)
        : context_(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)))),
          reply_(webkit_script_message_reply_ref(reply)), view_(new GWeakRef) {
        g_weak_ref_init(view_, view);
        keep_script_context(context_);
    }

    void deliver(bool resolved, std::string text) override {
        PostToMainLoop([context = context_, reply = reply_, view = view_, answer = answer_text(resolved, text)] {
            if (GObject* alive = G_OBJECT(g_weak_ref_get(view))) {
                JSCValue* value = jsc_value_new_string(context, answer.c_str());
                webkit_script_message_reply_return_value(reply, value);
                g_object_unref(value);
                g_object_unref(alive);
            }
            g_weak_ref_clear(view);
            delete view;
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    }

private:
    JSCContext* context_;
    WebKitScriptMessageReply* reply_;
    GWeakRef* view_;
};

std::optional<std::string> text_property(JSCValue* message, const char* name) {
    JSCValue* value = jsc_value_object_get_property(message, name);
    std::optional<std::string> text;
    if (jsc_value_is_string(value)) {
        char* raw = jsc_value_to_string(value);
        text = raw;
        g_free(raw);
    }
    g_object_unref(value);
    return text;
}

std::string decode_base64(const std::string& text) {
    gsize size = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &size);
    std::string decoded(reinterpret_cast<const char*>(bytes), size);
    g_free(bytes);
    return decoded;
}

}  // namespace

std::string JsonQuote(std::string_view text) {
    std::string quoted = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\r': quoted += "\\r"; break;
            case '\t': quoted += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    quoted += escaped;
                } else {
                    quoted += char(c);
                }
        }
    }
    return quoted + "\"";
}

std::string DeliveryScript(std::string_view event, std::string_view payload_json) {
    return "(function(s){var d=s&&s[Symbol.for('vantorel.shell.deliver')];if(d)d(" + JsonQuote(event) + "," +
           std::string(payload_json) + ");})(window.__vantorelShell);";
}

void GtkShell::receive(GtkWebWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
    Reply answer(std::make_unique<PageReply>(window.view(), message, reply));
    // Only the app's own documents reach the program; the navigation policy keeps others out,
    // and this keeps a page that got in anyway from sending commands.
    if (!window.shows_app_page()) {
        std::move(answer).reject("only the app's own pages may call the shell");
        return;
    }
    std::string kind = text_property(message, "kind").value_or("");
    if (kind == "painted") {
        std::move(answer).resolve("null");
        window.painted();
        return;
    }
    if (kind == "invoke") {
        Invocation invocation{window.label(), text_property(message, "cmd").value_or(""), {}, std::move(answer)};
        if (std::optional<std::string> bytes = text_property(message, "bytes")) {
            invocation.payload = {Payload::Kind::Bytes, decode_base64(*bytes)};
        } else {
            invocation.payload = {Payload::Kind::Json, text_property(message, "json").value_or("null")};
        }
        if (handler_ && handler_(invocation)) {
            return;
        }
        std::move(invocation.reply).reject(UnknownCommandText(invocation.command));
        return;
    }
    const std::vector<std::string>& granted = context_.event_windows;
    if (std::find(granted.begin(), granted.end(), window.label()) == granted.end()) {
        std::move(answer).reject("events are not allowed in the window " + window.label());
        return;
    }
    std::string event = text_property(message, "event").value_or("");
    if (kind == "listen") {
        std::move(answer).resolve("null");
        return;
    }
    if (kind == "emit") {
        std::string payload = text_property(message, "json").value_or("null");
        if (std::optional<std::string> target = text_property(message, "target")) {
            emit_to(*target, event, payload);
        } else {
            emit(event, payload);
        }
        std::move(answer).resolve("null");
        return;
    }
    std::move(answer).reject("unknown message " + kind);
}

}  // namespace WebView

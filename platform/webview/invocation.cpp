/*
 * Answers a page's pending call at most once, because each path goes through answer, which empties
 * the sink.
 */
#include "platform/webview/invocation.h"

namespace WebView {

Reply& Reply::operator=(Reply&& other) noexcept {
    if (this != &other) {
        // The reply being overwritten is rejected first, or its page would wait for ever.
        answer(false, kDroppedReplyText);
        sink_ = std::move(other.sink_);
    }
    return *this;
}

Reply::~Reply() { answer(false, kDroppedReplyText); }

void Reply::resolve(std::string json) && { answer(true, std::move(json)); }

void Reply::reject(std::string error) && { answer(false, std::move(error)); }

void Reply::answer(bool resolved, std::string text) {
    if (!sink_) {
        return;
    }
    std::unique_ptr<ReplySink> sink = std::move(sink_);
    sink->deliver(resolved, std::move(text));
}

}  // namespace WebView

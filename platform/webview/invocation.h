#pragma once
// One call of a page's `invoke(name, args)`: the calling window, the command name, the argument
// payload and the reply. The shell hands it to the program's command handler on the main thread;
// the handler may answer at once or move the reply to any thread and answer later.
#include <memory>
#include <optional>
#include <string>

namespace WebView {

// What the page sent as arguments: a JSON text, or raw bytes when it passed a typed array or an
// ArrayBuffer.
struct Payload {
    enum class Kind { Json, Bytes };
    Kind kind = Kind::Json;
    std::string data;
};

// Where an answer goes: the shell's channel back to the page, or a test's recorder.
class ReplySink {
public:
    virtual ~ReplySink() = default;
    // Called exactly once, on any thread: a JSON text that resolves the page's promise, or an
    // error text that rejects it.
    virtual void deliver(bool resolved, std::string text) = 0;
};

// The page's pending promise. Answered exactly once: answering consumes the reply, and a reply
// dropped unanswered rejects the promise, so that no page waits for ever.
class Reply {
public:
    explicit Reply(std::unique_ptr<ReplySink> sink) : sink_(std::move(sink)) {}
    Reply(Reply&&) noexcept = default;
    Reply& operator=(Reply&& other) noexcept;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    // `json` is a complete JSON text.
    void resolve(std::string json) &&;
    void reject(std::string error) &&;

    bool pending() const { return sink_ != nullptr; }

private:
    void answer(bool resolved, std::string text);
    std::unique_ptr<ReplySink> sink_;
};

inline constexpr const char* kDroppedReplyText = "the command ended without an answer";

struct Invocation {
    // The label of the window whose web view sent the call; none when the web view is not a
    // window of this shell.
    std::optional<std::string> window;
    std::string command;
    Payload payload;
    Reply reply;
};

}  // namespace WebView

/*
 * Runs the shell's interface on an ordinary thread and records what happens instead of showing it.
 * Calls from a test become tasks in one queue, which loop() works through in order on its own
 * thread; run_on_main() and settle() let the test wait for them. One mutex guards the queue, the
 * exit code, the scripted answers and the recordings, and one condition variable announces tasks,
 * stopping and the exit code. The window map and the command handler are used without the mutex,
 * so they rely on main-thread use or on a settled queue.
 */
#include "platform/webview/fake_application.h"

#include <chrono>
#include <future>

namespace WebView {
namespace {

// Shares the slot with the test, so an answer can still arrive after either side has let go of its
// own pointer.
class RecordingSink final : public ReplySink {
public:
    explicit RecordingSink(std::shared_ptr<PendingAnswer> slot) : slot_(std::move(slot)) {}
    void deliver(bool resolved, std::string text) override { slot_->deliver(resolved, std::move(text)); }

private:
    std::shared_ptr<PendingAnswer> slot_;
};

// A filter "Programs" with "*.exe" and the default extension "exe" gives " Programs:*.exe; default
// exe"; the leading blank separates it from the window label in the record.
std::string describe(const FileDialog& dialog) {
    std::string text;
    for (const FileFilter& filter : dialog.filters) {
        text += " " + filter.name + ":";
        for (const std::string& pattern : filter.patterns) {
            text += pattern + ";";
        }
    }
    return text + " default " + dialog.default_extension;
}

}  // namespace

// The first answer stays as it came. A later one changes only the count, so a test can tell from
// `deliveries` being 2 that an invocation was answered twice.
void PendingAnswer::deliver(bool resolved, std::string text) {
    std::lock_guard lock(mutex_);
    if (answer_) {
        answer_->deliveries++;
    } else {
        answer_ = Answer{resolved, std::move(text), 1};
    }
    arrived_.notify_all();
}

std::optional<Answer> PendingAnswer::wait(int timeout_ms) const {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping and after each wake-up, so an answer that came
    // earlier returns at once and a stray wake-up does not end the wait.
    arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return answer_.has_value(); });
    return answer_;
}

bool PendingAnswer::answered() const {
    std::lock_guard lock(mutex_);
    return answer_.has_value();
}

void FakeWindow::show() {
    operations_.push_back("show");
    visible_ = true;
}

void FakeWindow::hide() {
    operations_.push_back("hide");
    visible_ = false;
}

void FakeWindow::focus() { operations_.push_back("focus"); }

void FakeWindow::minimize() {
    operations_.push_back("minimize");
    minimized_ = true;
}

void FakeWindow::unminimize() {
    operations_.push_back("unminimize");
    minimized_ = false;
}

void FakeWindow::maximize() {
    operations_.push_back("maximize");
    maximized_ = true;
}

void FakeWindow::unmaximize() {
    operations_.push_back("unmaximize");
    maximized_ = false;
}

void FakeWindow::start_drag() { operations_.push_back("drag"); }

// The script is not run; its text is kept apart from the operations, in the same order as their
// "evaluate" entries.
void FakeWindow::evaluate(const std::string& script) {
    operations_.push_back("evaluate");
    evaluated_.push_back(script);
}

void FakeWindow::request_close() {
    operations_.push_back("close requested");
    // A handler that returns true keeps the window open, leaving only "close requested" in the
    // record; without a handler the window closes.
    if (keep_open_ && keep_open_(*this)) {
        return;
    }
    // Set before on_closed_ runs, because that callback looks for windows still open and must not
    // count this one.
    closed_ = true;
    visible_ = false;
    operations_.push_back("closed");
    if (on_closed_) {
        on_closed_();
    }
}

void FakeWindow::set_close_handler(std::function<bool(Window&)> keep_open) { keep_open_ = std::move(keep_open); }

// The thread member is declared last, so the mutex, the queue and the rest exist before loop()
// starts. Waiting for the id makes on_main_thread() valid as soon as the constructor returns.
FakeApplication::FakeApplication() : thread_([this] { loop(); }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return main_id_ != std::thread::id(); });
}

// Joins before the members go, since queued tasks use them. It must not run on the main thread,
// which would then wait for itself.
FakeApplication::~FakeApplication() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FakeApplication::loop() {
    std::unique_lock lock(mutex_);
    main_id_ = std::this_thread::get_id();
    changed_.notify_all();
    while (true) {
        changed_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
        // Reached with an empty queue only when stopping, so tasks queued before the destructor
        // still run. exit() does not end this loop, which lets run() post `on_exit` afterwards.
        if (tasks_.empty()) {
            return;
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Tasks themselves call post(), exit() and deliver(), which take this mutex; holding it
        // here would deadlock.
        lock.unlock();
        task();
        lock.lock();
    }
}

// Notified under the lock: a waiter that sees the change may end the application at once, and
// the notice must not touch it afterwards.
void FakeApplication::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    changed_.notify_all();
}

bool FakeApplication::on_main_thread() const { return std::this_thread::get_id() == main_id_; }

void FakeApplication::exit(int code) {
    std::lock_guard lock(mutex_);
    // After exit(3), the exit(0) from the last window closing changes nothing, and run() returns
    // 3.
    if (!exit_code_) {
        exit_code_ = code;
    }
    changed_.notify_all();
}

void FakeApplication::deliver(const std::string& window, const std::string& event, const std::string& payload) {
    std::lock_guard lock(mutex_);
    events_.push_back({window, event, payload});
}

// Which windows are open is decided when the task runs, not when emit() is called. Each open
// window gets its own record, in label order.
void FakeApplication::emit(std::string event, std::string payload_json) {
    post([this, event = std::move(event), payload = std::move(payload_json)] {
        for (const auto& [label, window] : windows_) {
            if (!window->closed()) {
                deliver(label, event, payload);
            }
        }
    });
}

void FakeApplication::emit_to(std::string window, std::string event, std::string payload_json) {
    post([this, window = std::move(window), event = std::move(event), payload = std::move(payload_json)] {
        auto found = windows_.find(window);
        // An unknown label or a closed window drops the event without a record.
        if (found != windows_.end() && !found->second->closed()) {
            deliver(window, event, payload);
        }
    });
}

std::optional<std::string> FakeApplication::choose_file(const std::string& window, const FileDialog& dialog) {
    std::promise<std::optional<std::string>> picked;
    // Capturing by reference works because the caller stays blocked until the answer is set. On
    // the main thread that wait would never end, as the task could not start.
    post([&] {
        std::lock_guard lock(mutex_);
        dialogs_.push_back("file " + window + describe(dialog));
        // The scripted answer is not used up: later dialogs get it too, until another is set. An
        // unset one counts as cancelled.
        picked.set_value(file_answer_);
    });
    return picked.get_future().get();
}

std::optional<std::string> FakeApplication::choose_folder(const std::string& window, const std::string& start_folder) {
    std::promise<std::optional<std::string>> picked;
    post([&] {
        std::lock_guard lock(mutex_);
        dialogs_.push_back("folder " + window + " " + start_folder);
        picked.set_value(folder_answer_);
    });
    return picked.get_future().get();
}

void FakeApplication::set_command_handler(std::function<bool(Invocation&)> handler) { handler_ = std::move(handler); }

Window* FakeApplication::create_window(const WindowSpec& spec, std::string* error) {
    std::optional<std::string> failure;
    {
        std::lock_guard lock(mutex_);
        failure = window_failure_;
    }
    if (failure) {
        *error = *failure;
        return nullptr;
    }
    auto window = std::make_unique<FakeWindow>(spec);
    // Set directly, so a window created visible has no "show" among its operations.
    window->visible_ = spec.visible;
    FakeWindow* created = window.get();
    // Closed windows stay in the map, so the last close is found by checking that none is open.
    created->on_closed_ = [this] {
        for (const auto& [label, open] : windows_) {
            if (!open->closed()) {
                return;
            }
        }
        exit(0);
    };
    // Reusing a label destroys the earlier window object, and pointers to it end with it.
    windows_[spec.label] = std::move(window);
    return created;
}

Window* FakeApplication::window(std::string_view label) {
    auto found = windows_.find(label);
    // To the program a closed window is gone, while fake_window() still returns it so that a test
    // can read its record.
    if (found == windows_.end() || found->second->closed()) {
        return nullptr;
    }
    return found->second.get();
}

std::unique_ptr<Tray> FakeApplication::create_tray(const TraySpec& spec, std::string* error) {
    std::lock_guard lock(mutex_);
    if (tray_failure_) {
        *error = *tray_failure_;
        return nullptr;
    }
    trays_.push_back(spec);
    // The caller owns the tray; live_tray_ only points to it and is cleared from the tray's
    // destructor. That callback uses this application and takes its mutex, so the tray must go
    // first and never while the mutex is held.
    auto tray = std::make_unique<FakeTray>(spec, [this] {
        std::lock_guard inner(mutex_);
        live_tray_ = nullptr;
    });
    live_tray_ = tray.get();
    return tray;
}

// Called from a thread other than the main one, since it blocks while the loop works. Both
// callbacks are called without a test for empty. An exit requested during `on_start` is
// remembered, so the wait then ends at once.
int FakeApplication::run(std::function<void()> on_start, std::function<void()> on_exit) {
    run_on_main(on_start);
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return exit_code_.has_value(); });
    }
    run_on_main(on_exit);
    return *exit_code();
}

std::shared_ptr<PendingAnswer> FakeApplication::invoke(std::optional<std::string> window, std::string command,
                                                       Payload payload) {
    auto slot = std::make_shared<PendingAnswer>();
    // Held by a shared pointer so that the task can be copied, as std::function requires. The
    // invocation ends with the task, so a handler that answers later has to move the reply out.
    auto invocation = std::make_shared<Invocation>(Invocation{std::move(window), std::move(command), std::move(payload),
                                                              Reply(std::make_unique<RecordingSink>(slot))});
    post([this, invocation] {
        // Returning true makes the handler responsible for the answer; if it never gives one, the
        // slot stays empty and wait() times out.
        if (handler_ && handler_(*invocation)) {
            return;
        }
        std::move(invocation->reply).reject(UnknownCommandText(invocation->command));
    });
    return slot;
}

std::shared_ptr<PendingAnswer> FakeApplication::invoke_json(std::string window, std::string command,
                                                            std::string args_json) {
    return invoke(std::move(window), std::move(command), Payload{Payload::Kind::Json, std::move(args_json)});
}

void FakeApplication::run_on_main(const std::function<void()>& task) {
    // Posting and waiting from the main thread would block the loop on itself. Called there, the
    // task runs at once, ahead of those already queued.
    if (on_main_thread()) {
        task();
        return;
    }
    std::promise<void> done;
    post([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

// The empty task goes to the end of the queue, so its turn proves that the earlier ones are done.
// Tasks queued behind it are not waited for, and on the main thread this does not wait at all.
void FakeApplication::settle() {
    run_on_main([] {});
}

void FakeApplication::load_page(const std::string& label, PageLoad stage) {
    run_on_main([&] {
        FakeWindow* window = fake_window(label);
        if (window != nullptr && window->spec().on_page_load) {
            window->spec().on_page_load(*window, stage);
        }
    });
}

// Takes the same path as a close by the program, so the close handler may keep the window open.
void FakeApplication::user_closes(const std::string& label) {
    run_on_main([&] {
        if (FakeWindow* window = fake_window(label)) {
            window->request_close();
        }
    });
}

void FakeApplication::click_tray_menu(const std::string& item_id) {
    run_on_main([&] {
        // Without a live tray, or with no menu handler in its spec, the click does nothing.
        if (live_tray_ != nullptr && live_tray_->spec().on_menu) {
            live_tray_->spec().on_menu(item_id);
        }
    });
}

void FakeApplication::click_tray_icon(const TrayIconEvent& event) {
    run_on_main([&] {
        if (live_tray_ != nullptr && live_tray_->spec().on_icon) {
            live_tray_->spec().on_icon(event);
        }
    });
}

// Stays in force for every later create_window(), as nothing here clears it.
void FakeApplication::fail_window_creation(std::string error) {
    std::lock_guard lock(mutex_);
    window_failure_ = std::move(error);
}

void FakeApplication::fail_tray_creation(std::string error) {
    std::lock_guard lock(mutex_);
    tray_failure_ = std::move(error);
}

void FakeApplication::answer_file_dialog(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    file_answer_ = std::move(path);
}

void FakeApplication::answer_folder_dialog(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    folder_answer_ = std::move(path);
}

std::optional<int> FakeApplication::exit_code() const {
    std::lock_guard lock(mutex_);
    return exit_code_;
}

// Returns a copy, because the main thread may add events once the lock is released.
std::vector<RecordedEvent> FakeApplication::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

FakeWindow* FakeApplication::fake_window(const std::string& label) {
    auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<TraySpec> FakeApplication::trays_created() const {
    std::lock_guard lock(mutex_);
    return trays_;
}

bool FakeApplication::tray_alive() const {
    std::lock_guard lock(mutex_);
    return live_tray_ != nullptr;
}

std::vector<std::string> FakeApplication::dialogs() const {
    std::lock_guard lock(mutex_);
    return dialogs_;
}

}  // namespace WebView

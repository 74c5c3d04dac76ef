// Starts as the launcher does, makes a request on a thread that lives on after main (as an idle
// thread of the blocking pool does) and lets that thread end only once the exit has begun. Under
// the sanitizers, OpenSSL state lost or freed at the exit ends it with an error instead of 0.
// Exit codes: 0 a clean end; 2 the request to a closed port did not fail.
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "launcher/app/http.h"

namespace {

std::mutex mutex;
std::condition_variable changed;
bool requested = false;
bool refused = false;
bool may_end = false;
std::thread late;

void let_the_thread_end() {
    {
        std::lock_guard lock(mutex);
        may_end = true;
    }
    changed.notify_all();
    late.join();
}

void request_and_wait() {
    // Port 1 on loopback is closed on any sane machine.
    bool failed = !net::get_bytes("http://127.0.0.1:1/", 2000);
    std::unique_lock lock(mutex);
    requested = true;
    refused = failed;
    changed.notify_all();
    changed.wait(lock, [] { return may_end; });
}

}  // namespace

int main() {
    net::skip_crypto_cleanup_at_exit();
    // Registered before the request's first use of OpenSSL, so it runs after OpenSSL's own exit
    // handlers would.
    std::atexit(let_the_thread_end);
    late = std::thread(request_and_wait);
    std::unique_lock lock(mutex);
    changed.wait(lock, [] { return requested; });
    return refused ? 0 : 2;
}

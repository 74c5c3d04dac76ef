#include "platform/win/threads.h"

#include <pthread.h>
#include <unistd.h>

namespace Win {

namespace {

// Windows reads the id from the thread's own block; here it is asked of the kernel once per
// thread, as the game thread checks it many times a frame. A forked child's thread asks again.
thread_local uint32_t ownId = 0;

void ForgetOwnIdInChild() { ownId = 0; }

}  // namespace

// The kernel's thread id: never 0, unique among the live threads of the process.
uint32_t GetCurrentThreadId() {
    if (ownId != 0) return ownId;
    static const bool forkHandled = pthread_atfork(nullptr, nullptr, ForgetOwnIdInChild) == 0;
    (void)forkHandled;
    ownId = static_cast<uint32_t>(gettid());
    return ownId;
}

namespace {

void* run_body(void* body) {
    (*static_cast<const std::function<void()>*>(body))();
    return nullptr;
}

}  // namespace

bool RunThreadWithStack(std::size_t stackBytes, const std::function<void()>& body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                   pthread_create(&thread, &attributes, run_body, const_cast<std::function<void()>*>(&body)) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        pthread_join(thread, nullptr);
    }
    return started;
}

}  // namespace Win

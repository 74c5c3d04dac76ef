#include "platform/win/threads.h"

#include <pthread.h>
#include <unistd.h>

namespace Win {

// The kernel's thread id: never 0, unique among the live threads of the process.
uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(gettid()); }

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

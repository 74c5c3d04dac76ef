#pragma once
// A move-only closure without arguments or result. Closures posted to the game thread hold
// engine handles and other owners that must not be copied, which std::function would demand.
#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace Vantorel {

class Task {
public:
    Task() = default;

    template <typename F>
        requires(!std::same_as<std::decay_t<F>, Task> && std::invocable<std::decay_t<F>&>)
    Task(F&& function) : body_(std::make_unique<Body<std::decay_t<F>>>(std::forward<F>(function))) {}

    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;

    void operator()() { body_->Run(); }
    explicit operator bool() const { return body_ != nullptr; }

private:
    struct BodyBase {
        virtual ~BodyBase() = default;
        virtual void Run() = 0;
    };
    template <typename F>
    struct Body final : BodyBase {
        explicit Body(F&& f) : function(std::move(f)) {}
        explicit Body(const F& f) : function(f) {}
        void Run() override { function(); }
        F function;
    };

    std::unique_ptr<BodyBase> body_;
};

}  // namespace Vantorel

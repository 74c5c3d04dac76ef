#pragma once
// A launcher operation either gives its value or the text that says why it could not. The
// callers log the text or turn it into their own reason codes; nothing here throws.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace util {

struct Failure {
    std::string text;
};

template <class T = std::monostate>
class [[nodiscard]] Result {
public:
    Result()
        requires std::is_same_v<T, std::monostate>
        : state_(T{}) {}
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    // The error text; empty for a success.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_).text;
    }

private:
    std::variant<T, Failure> state_;
};

// Nothing or an error text.
using Status = Result<>;

}  // namespace util

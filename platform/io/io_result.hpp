#pragma once
// The outcome of an operation that can fail for reasons worth telling: a value, or an error
// text. The engine never throws out of its file and archive facilities; they return this.

#include <optional>
#include <string>
#include <utility>

namespace mb {

template <class T>
class IoResult {
  public:
    IoResult(T value)
        : value_(std::move(value)) {}  // NOLINT: implicit so functions can return a value
    static IoResult failure(std::string message) {
        IoResult result;
        result.error_ = message.empty() ? std::string("unknown error") : std::move(message);
        return result;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only on success.
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Empty on success.
    const std::string& error() const { return error_; }

  private:
    IoResult() = default;
    std::optional<T> value_;
    std::string error_;
};

}  // namespace mb

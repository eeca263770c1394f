// A value or the message saying why there is none: how every layer hands back errors
// without exceptions. Result<void> carries only the outcome.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace ink {

// The error side of a Result; converts to any Result<T>.
struct Failure {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.message)) {}

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  T& Value() {
    assert(Ok());
    return std::get<0>(state_);
  }
  const T& Value() const {
    assert(Ok());
    return std::get<0>(state_);
  }
  // Empty when Ok().
  const std::string& Error() const {
    static const std::string kNone;
    return Ok() ? kNone : std::get<1>(state_);
  }

 private:
  std::variant<T, std::string> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : error_(std::move(failure.message)), ok_(false) {}

  bool Ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const std::string& Error() const { return error_; }

 private:
  std::string error_;
  bool ok_ = true;
};

}  // namespace ink

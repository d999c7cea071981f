/*
 * Result keeps a value or an Error in one variant, while the void specialization keeps only an
 * optional message, so a default-constructed one means success. The constructors convert
 * implicitly, which lets a function return a plain value, fail(...) or success() directly. Test
 * ok() before reading: value() needs a success and error() needs a failure.
 */
#pragma once
// Errors are values carrying the text meant for the user; nothing is signalled by codes.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace orvanta {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  // Chosen for an expiring Result, so std::move(r).value() moves the value out instead of copying
  // it.
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const std::string& error() const { return std::get<1>(v_).message; }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error.message)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return *error_; }

 private:
  std::optional<std::string> error_;
};

using Status = Result<void>;

inline Status success() { return {}; }

}  // namespace orvanta

#pragma once
// What a service answers when it does not do what it was asked: the kind of refusal and the user's
// sentence. Services decide the kind; the HTTP edge alone turns kinds into statuses.
#include <string>
#include <utility>
#include <variant>

namespace orvanta::daemon {

enum class RefusalKind {
  Invalid,      // the request itself is wrong (a value, an engine the switcher lacks, an address)
  NotReady,     // the switcher cannot do it yet (still connecting, its state not known)
  Unreachable,  // the switcher could not be reached
  Failed,       // the service failed (a write to disk)
  TooLarge,     // what the request would store is past a bound the service keeps
  Rejected,     // the switcher answered, and said no (or broke off what it had begun)
};

struct Refusal {
  RefusalKind kind;
  std::string message;
};

// A value or the refusal that took its place.
template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : v_(std::move(value)) {}            // NOLINT: implicit, as Result
  Outcome(Refusal refusal) : v_(std::move(refusal)) {}  // NOLINT: implicit, as Result

  explicit operator bool() const { return std::holds_alternative<T>(v_); }
  T& operator*() { return std::get<T>(v_); }
  const T& operator*() const { return std::get<T>(v_); }
  T* operator->() { return &std::get<T>(v_); }
  const T* operator->() const { return &std::get<T>(v_); }
  const Refusal& refusal() const { return std::get<Refusal>(v_); }

 private:
  std::variant<T, Refusal> v_;
};

}  // namespace orvanta::daemon

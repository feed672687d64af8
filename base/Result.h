#pragma once

#include <string>
#include <utility>
#include <variant>

namespace ornament {

// What went wrong, in one line that names the file or the option.
struct Failure {
  std::string message;
};

// What every step that can fail returns, in every folder: its value, or the
// failure that stopped it, passed up and reported once at the top. (The web
// build's C++ library has no std::expected.)
template <typename T>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_default_constructible_v<T> : state_(T{}) {}
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }

  // The failure's message; only when !ok().
  const std::string& error() const { return std::get<1>(state_).message; }
  Failure failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

struct Done {};

// A step that makes nothing: `return {};` when it is done.
using Status = Result<Done>;

// Passes a step's failure up, or goes on: ORNAMENT_TRY(file.commit());
#define ORNAMENT_TRY(step)                                        \
  do {                                                            \
    if (auto&& tried_ = (step); !tried_) return tried_.failure(); \
  } while (false)

// Names a step's value, or passes its failure up (several statements: under
// an if, in braces):
// ORNAMENT_TRY_ASSIGN(AtomicFile file, AtomicFile::create(path));
#define ORNAMENT_TRY_ASSIGN(declaration, step) \
  ORNAMENT_TRY_ASSIGN_AT(declaration, step, ORNAMENT_TRY_JOIN(tried_, __LINE__))
#define ORNAMENT_TRY_JOIN(a, b) ORNAMENT_TRY_JOIN_AGAIN(a, b)
#define ORNAMENT_TRY_JOIN_AGAIN(a, b) a##b
#define ORNAMENT_TRY_ASSIGN_AT(declaration, step, result) \
  auto result = (step);                                   \
  if (!result) return result.failure();                   \
  declaration = std::move(*result)

}  // namespace ornament

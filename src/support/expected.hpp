// Results as values: `support::expected<T, E>` is std::expected where the
// standard library has it (GCC 12 in C++23 mode) and a small stand-in with the
// same spelling where it does not (clang 14 on libstdc++ 12, used for the
// fuzzing builds). Only the subset this project uses is provided.
#pragma once

#include <version>

#if defined(__cpp_lib_expected)
#include <expected>
namespace support {
using std::expected;
using std::unexpected;
}  // namespace support
#else
#include <type_traits>
#include <utility>
#include <variant>

namespace support {

// Wraps an error so that it cannot be taken for a value: a function returns unexpected(e), and the
// converting constructors of expected below turn that into the failed state.
template <class E>
class unexpected {
 public:
  template <class Err = E>
  constexpr explicit unexpected(Err&& e) : error_(std::forward<Err>(e)) {}
  constexpr const E& error() const& noexcept { return error_; }
  constexpr E& error() & noexcept { return error_; }
  constexpr E&& error() && noexcept { return std::move(error_); }

 private:
  E error_;
};
// Deducing from a by-value parameter drops references and const, so unexpected(e) on a const
// lvalue stores its own copy.
template <class E>
unexpected(E) -> unexpected<E>;

template <class T, class E>
class expected {
 public:
  using value_type = T;
  using error_type = E;

  constexpr expected()
    requires std::is_default_constructible_v<T>
      : v_(std::in_place_index<0>) {}
  // Implicit, so a function can simply return a T. The second condition leaves expected arguments
  // to the copy and move constructors instead of taking them for values.
  template <class U = T>
    requires std::is_constructible_v<T, U&&> &&
             (!std::is_same_v<std::remove_cvref_t<U>, expected>)
  constexpr expected(U&& v) : v_(std::in_place_index<0>, std::forward<U>(v)) {}
  template <class G>
  constexpr expected(const unexpected<G>& u) : v_(std::in_place_index<1>, u.error()) {}
  template <class G>
  constexpr expected(unexpected<G>&& u) : v_(std::in_place_index<1>, std::move(u).error()) {}

  constexpr bool has_value() const noexcept { return v_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }
  // Reading the side that is not held throws std::bad_variant_access; operator* and operator-> go
  // through value(), so they are checked as well.
  constexpr T& value() & { return std::get<0>(v_); }
  constexpr const T& value() const& { return std::get<0>(v_); }
  constexpr T&& value() && { return std::get<0>(std::move(v_)); }
  constexpr E& error() & { return std::get<1>(v_); }
  constexpr const E& error() const& { return std::get<1>(v_); }
  constexpr E&& error() && { return std::get<1>(std::move(v_)); }
  constexpr T& operator*() & { return value(); }
  constexpr const T& operator*() const& { return value(); }
  constexpr T&& operator*() && { return std::move(*this).value(); }
  constexpr T* operator->() { return &value(); }
  constexpr const T* operator->() const { return &value(); }
  template <class U>
  constexpr T value_or(U&& other) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(other));
  }

 private:
  // Index 0 is the value and 1 the error. Access goes by index, not by type, so T and E may be the
  // same type.
  std::variant<T, E> v_;
};

// Success carries no data here, so a flag takes the place of the variant.
template <class E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  constexpr expected() = default;
  template <class G>
  constexpr expected(const unexpected<G>& u) : error_(u.error()), ok_(false) {}
  template <class G>
  constexpr expected(unexpected<G>&& u) : error_(std::move(u).error()), ok_(false) {}

  constexpr bool has_value() const noexcept { return ok_; }
  constexpr explicit operator bool() const noexcept { return ok_; }
  constexpr void value() const {}
  constexpr const E& error() const& { return error_; }
  constexpr E& error() & { return error_; }

 private:
  // Value-initialised on success, so the default constructor needs an E that allows it, and
  // error() then returns that value without throwing.
  E error_{};
  bool ok_ = true;
};

}  // namespace support
#endif

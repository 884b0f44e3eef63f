// Number limits that keep the type and value of the chosen argument.
#pragma once
#include <type_traits>
#include <utility>

template <typename T>
constexpr T MinOf(T a, T b) {
    return a < b ? a : b;
}

template <typename T>
constexpr T MaxOf(T a, T b) {
    return a > b ? a : b;
}

// The lower bound wins when the bounds are crossed.
template <typename T>
constexpr T Clamp(T value, T lower, T upper) {
    return MaxOf(lower, MinOf(value, upper));
}

// Arguments of different widths or kinds (Clamp(2.5, 0, 4)) are compared by value: integers
// without the sign surprises of the usual conversions, anything with a floating-point side
// as floating point. The chosen argument comes back in a type that holds every argument's
// value (signed 64-bit for a signed and an unsigned integer narrower than that).
namespace numbers_detail {
template <typename A, typename B>
constexpr bool Less(A a, B b) {
    if constexpr (std::is_integral_v<A> && std::is_integral_v<B>) {
        return std::cmp_less(a, b);
    } else {
        return static_cast<std::common_type_t<A, B, double>>(a) <
               static_cast<std::common_type_t<A, B, double>>(b);
    }
}

template <typename A, typename B>
struct Wider {
    using type = std::common_type_t<A, B>;
};
template <typename A, typename B>
requires(std::is_integral_v<A>&& std::is_integral_v<B>&& std::is_signed_v<A> !=
             std::is_signed_v<B> &&
         sizeof(A) < 8 && sizeof(B) < 8) struct Wider<A, B> {
    using type = long long;
};
template <typename A, typename B>
using WiderT = typename Wider<A, B>::type;

template <typename A, typename B>
concept Mixed = !std::is_same_v<A, B> && std::is_arithmetic_v<A> && std::is_arithmetic_v<B>;
}  // namespace numbers_detail

template <typename A, typename B>
requires numbers_detail::Mixed<A, B>
constexpr numbers_detail::WiderT<A, B> MinOf(A a, B b) {
    using R = numbers_detail::WiderT<A, B>;
    return numbers_detail::Less(a, b) ? static_cast<R>(a) : static_cast<R>(b);
}

template <typename A, typename B>
requires numbers_detail::Mixed<A, B>
constexpr numbers_detail::WiderT<A, B> MaxOf(A a, B b) {
    using R = numbers_detail::WiderT<A, B>;
    return numbers_detail::Less(b, a) ? static_cast<R>(a) : static_cast<R>(b);
}

template <typename V, typename L, typename U>
requires(!(std::is_same_v<V, L> && std::is_same_v<V, U>)&&std::is_arithmetic_v<V> &&
         std::is_arithmetic_v<L> &&
         std::is_arithmetic_v<U>) constexpr auto Clamp(V value, L lower, U upper) {
    return MaxOf(lower, MinOf(value, upper));
}

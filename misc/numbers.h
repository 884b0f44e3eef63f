// Number limits that keep the type and value of the chosen argument.
#pragma once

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

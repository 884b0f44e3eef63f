// The value the store reads and writes: a text, a Boolean or a 32-bit signed integer, with
// the conversions between them that the store applies.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

struct StoreValue {
    std::variant<std::string, bool, std::int32_t> data;

    StoreValue() = default;
    StoreValue(std::string text) : data(std::move(text)) {}
    StoreValue(const char* text) : data(std::string(text)) {}
    StoreValue(bool boolean) : data(boolean) {}
    StoreValue(std::int32_t number) : data(number) {}

    bool operator==(const StoreValue&) const = default;
};

// "True" / "False" for a Boolean, decimal digits for an integer.
std::string ValueToText(const StoreValue& value);
// A text converts when it reads "True" or "False" (any case) or as a number, non-zero
// meaning true; nothing when it does not.
std::optional<bool> ValueToBoolean(const StoreValue& value);
// True is -1; a text converts when it is a number in range, a fraction rounded half to even.
std::optional<std::int32_t> ValueToInt32(const StoreValue& value);

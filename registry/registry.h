// The text-addressed store: typed reading, writing and deleting of values in the registry,
// or in a profile (INI) file when the root names one. Every operation returns a status: 0 on
// success, 99 when the root is absent or a failure arose outside the platform's calls,
// otherwise the platform's error code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "registry/store_value.h"

inline constexpr std::int32_t StoreFailed = 99;

// What a root text stands for besides the six registry roots.
inline const platform::HKEY RootAbsent = nullptr;
inline const platform::HKEY RootProfileFile = platform::PredefinedKey(1);

// "HKCU", "HKLM", "HKU", "HKDD", "HKCC", "HKCR" in any case; else RootProfileFile when the
// text names an existing ordinary file, else RootAbsent.
platform::HKEY ResolveRoot(const std::string& root);

// Type letters: "S" text, "B" Boolean (2 bytes), "D" 32-bit integer, in any case.
// `value` always ends up holding something: the value read, or else `defaultValue`.
std::int32_t ReadValue(const std::string& root, const std::string& key, const std::string& name,
                       const std::string& type, const StoreValue& defaultValue, StoreValue& value);

// ReadValue "S" with the default "" in each layer of the registry (platform::
// RegQueryValueLayersA), in their order; a profile file is one layer.
std::vector<std::string> ReadTextLayers(const std::string& root, const std::string& key,
                                        const std::string& name);

std::int32_t WriteValue(const std::string& root, const std::string& key, const std::string& name,
                        const std::string& type, const StoreValue& value);

// A missing key or value counts as removed.
std::int32_t RemoveValue(const std::string& root, const std::string& key, const std::string& name);

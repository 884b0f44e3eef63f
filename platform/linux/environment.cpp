/*
 * Changes process environment variables while remembering each variable's state before its first
 * change, so Restore can put every touched variable back and then forget the record.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

void EnvironmentChanges::Set(const char* name, const std::string& value) {
    Remember(name);
    setenv(name, value.c_str(), 1);
}

void EnvironmentChanges::Unset(const char* name) {
    Remember(name);
    unsetenv(name);
}

void EnvironmentChanges::Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->had) {
            setenv(it->name.c_str(), it->value.c_str(), 1);
        } else {
            unsetenv(it->name.c_str());
        }
    }
    saved_.clear();
}

void EnvironmentChanges::Remember(const char* name) {
    // Only a name's first change is saved, so Restore returns to the state before all changes, not
    // just the last one.
    for (const Saved& s : saved_) {
        if (s.name == name) {
            return;
        }
    }
    const char* value = std::getenv(name);
    // The flag tells an unset variable apart from one set to the empty string.
    saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
}

}  // namespace platform

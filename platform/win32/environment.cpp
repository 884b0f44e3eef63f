// Environment variables over the process's own block (what GetTempPathW and the programs
// started read) and the C runtime's copy (what getenv reads), kept the same.
#include "platform/environment.h"

#include <windows.h>

#include <cstdlib>

#include "platform/win32/wide_text.h"

namespace platform {

namespace {

void SetBoth(const std::wstring& name, const wchar_t* value) {
    // An empty value removes the runtime's variable (and the runtime may remove the process's
    // with it): the process's block is set last, so that an empty value stays set there.
    _wputenv_s(name.c_str(), value == nullptr ? L"" : value);
    SetEnvironmentVariableW(name.c_str(), value);
}

}  // namespace

void EnvironmentChanges::Set(const char* name, const std::string& value) {
    Remember(name);
    SetBoth(win32::Widen(name), win32::Widen(value).c_str());
}

void EnvironmentChanges::Unset(const char* name) {
    Remember(name);
    SetBoth(win32::Widen(name), nullptr);
}

void EnvironmentChanges::Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        SetBoth(win32::Widen(it->name), it->had ? win32::Widen(it->value).c_str() : nullptr);
    }
    saved_.clear();
}

void EnvironmentChanges::Remember(const char* name) {
    for (const Saved& s : saved_) {
        if (s.name == name) {
            return;
        }
    }
    const std::wstring wide = win32::Widen(name);
    SetLastError(0);
    const DWORD needed = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (needed == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        saved_.push_back({name, false, {}});
        return;
    }
    if (needed == 0) {
        saved_.push_back({name, true, {}});
        return;
    }
    std::wstring value(needed, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), needed);
    value.resize(got < needed ? got : 0);
    saved_.push_back({name, true, win32::Narrow(value)});
}

}  // namespace platform

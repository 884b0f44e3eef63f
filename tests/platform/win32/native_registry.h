// The tests' own look at the real registry, past the calls under test, with Win32's W
// functions. Kept apart from the tests: <windows.h> would turn the platform's constants into
// its own macros.
#pragma once
#include <string>

namespace native_registry {

enum class Root { CurrentUser, LocalMachine };
// Which view of HKLM: as stored for this program's bitness, the 32-bit or the 64-bit one.
enum class View { Default, Bits32, Bits64 };

// A text value; empty when it is missing.
std::wstring Text(Root root, const std::wstring& key, const std::wstring& name,
                  View view = View::Default);
// Creates the key as needed and stores the text; false on failure.
bool StoreText(Root root, const std::wstring& key, const std::wstring& name,
               const std::wstring& text, View view = View::Default);
// Removes the key and everything below it, in the view given.
void RemoveTree(Root root, const std::wstring& key, View view = View::Default);

// A name no other test run uses at the same time.
std::wstring RunName();

}  // namespace native_registry

// The Internet calls, with the contracts of their Win32 namesakes: a session handle, a URL
// handle that hands out the answer's body block by block, and the cache entry remover.
#pragma once
#include <cstdint>

#include "platform/win_types.h"

namespace platform {

using HINTERNET = void*;

// Access type of InternetOpenA: the system's own proxy settings.
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
// Access type of InternetOpenA: no proxy at all.
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
// InternetOpenUrlA: fetch from the server, never from a cache.
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000u;

// Opens a session for the agent name; nullptr on failure. With INTERNET_OPEN_TYPE_PRECONFIG
// the proxy comes from the system; proxy and bypass texts may then be empty.
HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags);

// Opens a URL (http, https or file) in a session and waits until the answer begins;
// nullptr when it cannot be reached. The answer's status is not judged: an error page is
// a body like any other. headers may be nullptr or empty (headersLength 0).
HINTERNET InternetOpenUrlA(HINTERNET internet, const char* url, const char* headers,
                           DWORD headersLength, DWORD flags, std::uintptr_t context);

// bytesToRead bytes of the body into buffer, fewer only where the body ends; *bytesRead is
// 0 at the end of the body and after a failure (a broken-off or stalled transfer ends like
// the end of the body).
bool InternetReadFile(HINTERNET file, void* buffer, DWORD bytesToRead, DWORD* bytesRead);

// Closes a URL handle or a session handle; nullptr is refused.
bool InternetCloseHandle(HINTERNET handle);

// Removes the cached copy of the URL. There is no cache of our own, so there is never
// anything to remove: false, as for a URL that was not cached.
bool DeleteUrlCacheEntryA(const char* url);

}  // namespace platform

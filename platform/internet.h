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

// InternetSetOptionA on a session, for the URLs opened in it afterwards: the longest a whole
// request may take, from opening the URL to its last byte, in milliseconds (a DWORD); 0, the
// default, sets no limit. A request past it ends like a broken-off transfer. (This layer's
// own option: the system's client has none for the whole request.)
inline constexpr DWORD INTERNET_OPTION_TOTAL_TIMEOUT = 0x10001u;

// The status a session's callback is given while a call waits for the server.
inline constexpr DWORD INTERNET_STATUS_RECEIVING_RESPONSE = 40;
using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET handle, std::uintptr_t context, DWORD status,
                                          void* information, DWORD informationLength);

// Opens a session for the agent name; nullptr on failure. With INTERNET_OPEN_TYPE_PRECONFIG
// the proxy comes from the system; proxy and bypass texts may then be empty.
HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags);

// Sets an option of a session (see above); false for an unknown option or a bad buffer.
bool InternetSetOptionA(HINTERNET internet, DWORD option, void* buffer, DWORD bufferLength);

// The callback that InternetOpenUrlA and InternetReadFile call, on the caller's thread, every
// few milliseconds while they wait for the server, so that the caller's window can handle its
// events; returns the previous one. The callback must not use the session's handles.
INTERNET_STATUS_CALLBACK InternetSetStatusCallbackA(HINTERNET internet,
                                                    INTERNET_STATUS_CALLBACK callback);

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

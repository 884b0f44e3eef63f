// Ends itself with EndProcessNow while another of its threads holds the loader lock, as a
// thread inside WinINet may: the thread blocks in this program's own thread-attach callback,
// which Windows runs under that lock. It holds the instance mutex, and writes "state=ending" to its
// standard output (a pipe, so buffered) just before it ends with exit code 3.
#include <windows.h>

#include <cstdio>

#include "platform/process.h"

namespace {

volatile LONG HoldNextThread = 0;
HANDLE Holding = nullptr;

void NTAPI OnThread(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH && InterlockedExchange(&HoldNextThread, 0) == 1) {
        SetEvent(Holding);
        Sleep(INFINITE);
    }
}

DWORD WINAPI NoWork(void*) {
    return 0;
}

}  // namespace

// The C runtime calls the callbacks of this section for every thread that starts.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK vm_end_probe_hold =
    OnThread;

int main() {
    if (platform::AnotherInstanceRunning()) {
        return 1;
    }
    Holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HoldNextThread = 1;
    const HANDLE thread = CreateThread(nullptr, 0, NoWork, nullptr, 0, nullptr);
    if (thread == nullptr || WaitForSingleObject(Holding, 10000) != WAIT_OBJECT_0) {
        return 2;
    }
    std::printf("state=ending\n");
    platform::EndProcessNow(3);
}

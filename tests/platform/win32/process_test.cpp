// Process facts on Windows, seen from real second processes started with a raw command line:
// the argument text by Windows' quoting rules, the executable's folder and name outside the
// ANSI code page, and the instance mutex held by one process and seen by another.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/process.h"
#include "platform/win32/wide_text.h"
#include "tests/support/temp_tree.h"

namespace {

using platform::win32::Narrow;
using platform::win32::Widen;

// A started copy of the probe: its report, and its standard input, whose closing ends it.
class Probe {
  public:
    // Its report is read at once unless `readLater` (then through ReadReport).
    Probe(const std::string& program, const std::string& arguments, bool lock,
          bool readLater = false) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        if (!CreatePipe(&childIn, &in_, &inherit, 0) ||
            !CreatePipe(&out_, &childOut, &inherit, 0)) {
            return;
        }
        SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW start{};
        start.cb = sizeof(start);
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = childIn;
        start.hStdOutput = childOut;
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        if (lock) {
            SetEnvironmentVariableW(L"VM_PROBE_LOCK", L"1");
        }
        std::wstring line = L"\"" + Widen(program) + L"\"" + Widen(arguments);
        PROCESS_INFORMATION info{};
        started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &start, &info) != 0;
        SetEnvironmentVariableW(L"VM_PROBE_LOCK", nullptr);
        CloseHandle(childIn);
        CloseHandle(childOut);
        if (started_) {
            process_ = info.hProcess;
            CloseHandle(info.hThread);
            if (!readLater) {
                ReadReport(lock ? 4 : 3);
            }
        }
    }
    ~Probe() {
        Finish();
        CloseHandle(out_);
        if (process_ != nullptr) {
            CloseHandle(process_);
        }
    }
    bool Started() const { return started_; }
    std::string operator[](const std::string& key) const {
        const auto it = report_.find(key);
        return it == report_.end() ? "(none)" : it->second;
    }
    // Its exit code once it has ended within `ms`; STILL_ACTIVE (and then ended by force, so
    // that no hung probe outlives the test) when it has not.
    DWORD ExitCodeWithin(DWORD ms) {
        DWORD code = STILL_ACTIVE;
        if (process_ == nullptr || WaitForSingleObject(process_, ms) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(process_, &code)) {
            if (process_ != nullptr) {
                TerminateProcess(process_, 99);
                WaitForSingleObject(process_, 30000);
            }
            return STILL_ACTIVE;
        }
        return code;
    }
    // Closes its standard input and waits for it to end.
    void Finish() {
        if (in_ != nullptr) {
            CloseHandle(in_);
            in_ = nullptr;
        }
        if (process_ != nullptr) {
            WaitForSingleObject(process_, 30000);
        }
    }

    void ReadReport(int lines) {
        std::string text;
        char c;
        DWORD got = 0;
        while (lines > 0 && ReadFile(out_, &c, 1, &got, nullptr) && got == 1) {
            if (c == '\r') {
                continue;
            }
            if (c != '\n') {
                text += c;
                continue;
            }
            const auto eq = text.find('=');
            if (eq != std::string::npos) {
                report_[text.substr(0, eq)] = text.substr(eq + 1);
            }
            text.clear();
            --lines;
        }
    }

  private:
    bool started_ = false;
    HANDLE in_ = nullptr;
    HANDLE out_ = nullptr;
    HANDLE process_ = nullptr;
    std::map<std::string, std::string> report_;
};

class WindowsProcess : public TempTreeTest {};

}  // namespace

TEST_F(WindowsProcess, ArgumentsFollowWindowsQuoting) {
    const struct {
        const char* commandLine;  // after the quoted program path
        const char* arguments;
    } cases[] = {
        {"", ""},
        {" /I", "/I"},
        {"   /I    x  ", "/I x"},
        {" \"a b\" c", "a b c"},
        {" a\\\"b", "a\"b"},
        {" \"a\\\\\" b", "a\\ b"},
        {" a\\\\b", "a\\\\b"},  // backslashes not before a quote stay as they are
        {" a\\\\\\\\\"b c\"", "a\\\\b c"},
        {" \"\"", ""},
        // Outside code page 1252: Greek, Cyrillic, CJK.
        {" \"\xCE\xA9\xCE\xBB \xD0\x96\" \xE5\x90\x8D", "\xCE\xA9\xCE\xBB \xD0\x96 \xE5\x90\x8D"},
    };
    for (const auto& c : cases) {
        Probe probe(VM_PROCESS_PROBE, c.commandLine, false);
        ASSERT_TRUE(probe.Started());
        EXPECT_EQ(probe["args"], c.arguments) << c.commandLine;
    }
}

TEST_F(WindowsProcess, ExecutableFolderAndNameOutsideTheCodePage) {
    const std::string folder = Native("\xCE\xA9 dir \xE5\x90\x8D");
    MakeDirs("\xCE\xA9 dir \xE5\x90\x8D");
    const std::string copy = folder +
                             "\\pr\xC3\xB6"
                             "be \xD0\x96.exe";
    ASSERT_TRUE(CopyFileW(Widen(VM_PROCESS_PROBE).c_str(), Widen(copy).c_str(), FALSE));
    Probe probe(copy, " /I", false);
    ASSERT_TRUE(probe.Started());
    EXPECT_EQ(probe["folder"], folder);
    EXPECT_EQ(probe["name"],
              "pr\xC3\xB6"
              "be \xD0\x96.exe");
    EXPECT_EQ(probe["args"], "/I");
}

TEST_F(WindowsProcess, TheInstanceMutexIsSeenByASecondProcessAndGoesWithTheFirst) {
    {
        Probe first(VM_PROCESS_PROBE, "", true);
        ASSERT_TRUE(first.Started());
        EXPECT_EQ(first["another"], "0");
        Probe second(VM_PROCESS_PROBE, "", true);
        EXPECT_EQ(second["another"], "1");
        second.Finish();
        // One that ended takes nothing away while the first lives.
        Probe third(VM_PROCESS_PROBE, "", true);
        EXPECT_EQ(third["another"], "1");
    }
    // Every holder has ended: the next one is the only instance.
    Probe next(VM_PROCESS_PROBE, "", true);
    EXPECT_EQ(next["another"], "0");
}

TEST_F(WindowsProcess, EndingAtOnceWaitsForNoThreadAndLetsTheMutexGo) {
    // Another thread of the probe holds the loader lock, as one inside WinINet may: ending
    // through the DLLs' detach would wait for it for ever.
    Probe ending(VM_END_PROBE, "", false, true);
    ASSERT_TRUE(ending.Started());
    EXPECT_EQ(ending.ExitCodeWithin(20000), 3u) << "the process hung on its way out";
    // What it wrote just before is not lost in its buffer.
    ending.ReadReport(1);
    EXPECT_EQ(ending["state"], "ending");
    // Its instance mutex went with it.
    Probe next(VM_PROCESS_PROBE, "", true);
    EXPECT_EQ(next["another"], "0");
}

TEST(WindowsClock, RunsForwardInFractionsOfASecond) {
    const double start = platform::ClockSeconds();
    Sleep(20);
    const double later = platform::ClockSeconds();
    EXPECT_GT(later, start + 0.005);
}

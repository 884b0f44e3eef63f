// Starting programs, opening documents and web pages, against real processes: stand-in
// programs (small shell scripts) record what they were started with, and the desktop's
// associations are files the tests write into a private XDG tree.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "misc/open_web_page.h"
#include "platform/shell.h"
#include "tests/support/temp_tree.h"
#include "tests/support/wine_text.h"

namespace fs = std::filesystem;
using platform::ShellResult;

namespace {

// Single quotes for the shell scripts the tests write (the tree's path is ours, but may hold
// anything the system's temporary folder does).
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

class ShellTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        // The machine's own associations must not take part.
        SetEnv("XDG_CONFIG_DIRS", Native("etc-xdg"));
        SetEnv("XDG_DATA_DIRS", Native("share"));
        UnsetEnv("XDG_CURRENT_DESKTOP");
        MakeDirs("etc-xdg");
        MakeDirs("share/applications");
        MakeDirs("home/.local/share/applications");
    }

    // Forgets every association written so far.
    void ClearAssociations() {
        for (const char* dir : {"etc-xdg", "share", "home/.config", "home/.local/share"}) {
            fs::remove_all(Native(dir));
            MakeDirs(dir);
        }
        MakeDirs("share/applications");
        MakeDirs("home/.local/share/applications");
    }

    void WriteExecutable(const std::string& relative, const std::string& content) {
        WriteFile(relative, content);
        fs::permissions(Native(relative),
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // A program that writes its argument count, each argument in brackets, its working
    // folder and $VMVAR into `record` (complete or not at all).
    void WriteRecorder(const std::string& relative, const std::string& record) {
        const std::string rec = ShellQuote(Native(record));
        WriteExecutable(relative,
                        "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do "
                        "printf '[%s]\\n' \"$a\"; done; printf 'cwd=%s\\nvar=%s\\n' "
                        "\"$(pwd)\" \"$VMVAR\"; } > " +
                            rec + ".part && mv " + rec + ".part " + rec + "\n");
    }

    void WriteEntry(const std::string& relative, const std::string& exec,
                    const std::string& extra = "") {
        WriteFile(relative,
                  "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + exec + "\n" + extra);
    }

    // The record a stand-in leaves, waited for; empty when none came within ten seconds.
    std::string WaitForRecord(const std::string& relative) {
        for (int i = 0; i < 1000 && !Exists(relative); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadFile(relative);
    }

    // For checks that something was NOT started: time enough for a started script to write.
    bool StaysAbsent(const std::string& relative) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return !Exists(relative);
    }

    std::string RecordOf(std::initializer_list<std::string> args, const std::string& cwd = "",
                         const std::string& var = "") {
        std::string r = std::to_string(args.size()) + "\n";
        for (const std::string& a : args) {
            r += "[" + a + "]\n";
        }
        return r + "cwd=" + (cwd.empty() ? fs::current_path().string() : cwd) + "\nvar=" + var +
               "\n";
    }

    // A default browser: bin/browser behind an entry named by text/html's default.
    void InstallBrowser() {
        WriteRecorder("bin/browser", "browser.rec");
        WriteEntry("home/.local/share/applications/vm-browser.desktop",
                   "\"" + Native("bin/browser") + "\" %u");
        WriteFile("home/.config/mimeapps.list",
                  "[Default Applications]\ntext/html=vm-browser.desktop\n");
    }

    std::string HtmlFile() const { return Module("tmp/page.html"); }

  private:
};

// ---------------------------------------------------------------- OpenWebPage

TEST_F(ShellTest, OpenWebPageStartsTheDefaultBrowserWithExactlyTheAddress) {
    InstallBrowser();
    // Shell characters in the address must reach the browser as they are, as one argument.
    const std::string address = "http://example.test/a b?x=1&y=$(touch pwned);z='q'\"`id`";
    OpenWebPage(address);
    EXPECT_EQ(WaitForRecord("browser.rec"), RecordOf({address}));
    EXPECT_FALSE(Exists("tmp/VelorinMenu.html"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ShellTest, OpenWebPageWithoutAnAssociationStartsNothingAndRemovesItsFile) {
    // The browser is installed, but for another type only.
    InstallBrowser();
    WriteFile("home/.config/mimeapps.list",
              "[Default Applications]\ntext/plain=vm-browser.desktop\n");
    WriteFile("tmp/page.html", "x");
    EXPECT_EQ(platform::FindExecutableA(HtmlFile().c_str(), "", nullptr), platform::SE_ERR_NOASSOC);
    OpenWebPage("http://example.test/");
    EXPECT_FALSE(Exists("tmp/VelorinMenu.html"));
    EXPECT_TRUE(StaysAbsent("browser.rec"));
}

TEST_F(ShellTest, OpenWebPageNeverWritesThroughALinkAtItsFileName) {
    InstallBrowser();
    struct Case {
        const char* what;
        bool targetExists;
    };
    for (const Case& c : {Case{"link to a file", true}, Case{"dangling link", false}}) {
        SCOPED_TRACE(c.what);
        fs::remove(Native("browser.rec"));
        fs::remove(Native("victim.txt"));
        if (c.targetExists) {
            WriteFile("victim.txt", "keep me");
        }
        fs::create_symlink(Native("victim.txt"), Native("tmp/VelorinMenu.html"));
        OpenWebPage("http://example.test/");
        EXPECT_EQ(WaitForRecord("browser.rec"), RecordOf({"http://example.test/"}));
        if (c.targetExists) {
            EXPECT_EQ(ReadFile("victim.txt"), "keep me");
        } else {
            EXPECT_FALSE(Exists("victim.txt"));
        }
        // The link itself is replaced by the page file and that is removed.
        EXPECT_FALSE(fs::is_symlink(Native("tmp/VelorinMenu.html")));
        EXPECT_FALSE(Exists("tmp/VelorinMenu.html"));
    }
}

TEST_F(ShellTest, OpenWebPageStartsAnEntryThatWrapsItsProgram) {
    // A wrapper and fixed options (as sandboxed browsers have): the whole command line runs.
    WriteRecorder("bin/browser", "browser.rec");
    WriteEntry("share/applications/wrapped.desktop",
               "env VMVAR=wrapped " + Native("bin/browser") + " --new-window %u");
    WriteFile("share/applications/mimeapps.list",
              "[Default Applications]\ntext/html=wrapped.desktop\n");
    OpenWebPage("https://example.test/page");
    EXPECT_EQ(WaitForRecord("browser.rec"),
              RecordOf({"--new-window", "https://example.test/page"}, "", "wrapped"));
}

// ---------------------------------------------------------------- FindExecutableA

TEST_F(ShellTest, FindExecutableFollowsTheDesktopsOrderOfAssociations) {
    const std::string apps = "home/.local/share/applications/";
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* expected;  // program under bin/
    };
    const std::vector<Case> cases = {
        {"the user's list beats the system's",
         [&] {
             WriteFile("home/.config/mimeapps.list",
                       "[Default Applications]\ntext/html=a.desktop\n");
             WriteFile("etc-xdg/mimeapps.list", "[Default Applications]\ntext/html=b.desktop\n");
         },
         "a"},
        {"the current desktop's list beats the general one",
         [&] {
             SetEnv("XDG_CURRENT_DESKTOP", "Other:VMTest");
             WriteFile("home/.config/mimeapps.list",
                       "[Default Applications]\ntext/html=a.desktop\n");
             WriteFile("home/.config/vmtest-mimeapps.list",
                       "[Default Applications]\ntext/html=b.desktop\n");
         },
         "b"},
        {"the first installed entry of a default list",
         [&] {
             WriteFile("etc-xdg/mimeapps.list",
                       "[Default Applications]\ntext/html=missing.desktop;hidden.desktop;"
                       "gone.desktop;../b.desktop;c.desktop;a.desktop\n");
         },
         "c"},
        {"a list in an applications folder",
         [&] {
             WriteFile("share/applications/mimeapps.list",
                       "[Default Applications]\ntext/html=b.desktop\n");
         },
         "b"},
        {"an added association when no default is set; a removal hides lower ones",
         [&] {
             WriteFile("home/.config/mimeapps.list",
                       "[Removed Associations]\ntext/html=a.desktop\n");
             WriteFile("etc-xdg/mimeapps.list",
                       "[Added Associations]\ntext/html=a.desktop;b.desktop\n");
         },
         "b"},
        {"an installed entry that declares the type",
         [&] {
             WriteFile("share/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=c.desktop;\n");
         },
         "c"},
        {"an ID that names an entry in a vendor folder",
         [&] {
             WriteEntry(apps + "vendor/d.desktop", Native("bin/d") + " %U");
             WriteFile("home/.config/mimeapps.list",
                       "[Default Applications]\ntext/html=vendor-d.desktop\n");
         },
         "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearAssociations();
        UnsetEnv("XDG_CURRENT_DESKTOP");
        for (const char* p : {"a", "b", "c", "d"}) {
            WriteRecorder(std::string("bin/") + p, "unused.rec");
            WriteEntry(apps + p + ".desktop", Native(std::string("bin/") + p) + " %u");
        }
        WriteEntry(apps + "hidden.desktop", Native("bin/a") + " %u", "Hidden=true\n");
        WriteEntry(apps + "gone.desktop", Native("bin/nothing-here") + " %u");
        WriteFile("tmp/page.html", "x");
        c.write();
        std::string result(platform::FindExecutableResultLength, ' ');
        result.push_back('\0');
        EXPECT_GT(platform::FindExecutableA(HtmlFile().c_str(), "", result.data()), 32);
        EXPECT_EQ(std::string(result.c_str()), Module(std::string("bin/") + c.expected));
    }
}

TEST_F(ShellTest, FindExecutableFailsForAMissingFileOrAnUnknownType) {
    InstallBrowser();
    char result[platform::FindExecutableResultLength + 1] = "untouched";
    EXPECT_EQ(platform::FindExecutableA(Module("tmp/none.html").c_str(), "", result),
              platform::SE_ERR_FNF);
    WriteFile("tmp/data.unknown-type", "x");
    EXPECT_EQ(platform::FindExecutableA(Module("tmp/data.unknown-type").c_str(), "", result),
              platform::SE_ERR_NOASSOC);
    EXPECT_STREQ(result, "untouched");
}

// ---------------------------------------------------------------- StartProgram

TEST_F(ShellTest, StartProgramRunsExactlyTheFileItsPathNamesInItsFolder) {
    // Every character a shell would act on, in the folder and in the file name.
    const std::string dir = "odd dir 'a' \"b\"; $(touch pwned) `touch pwned2` & x";
    const std::string program = dir + "/run me;$(id) *.sh";
    const std::string rec = ShellQuote(Native("program.rec"));
    WriteExecutable(program, "#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$#\" \"$0\" \"$(pwd)\" > " +
                                 rec + ".part && mv " + rec + ".part " + rec + "\n");
    ASSERT_TRUE(platform::StartProgram(Module(program)));
    // Its own folder is its working folder, not the menu's.
    EXPECT_EQ(WaitForRecord("program.rec"), "0\n" + Native(program) + "\n" + Native(dir) + "\n");
    EXPECT_FALSE(fs::exists("pwned") || fs::exists("pwned2"));
    EXPECT_FALSE(Exists("pwned") || Exists(dir + "/pwned"));
}

TEST_F(ShellTest, StartProgramReportsWhatCannotBeStarted) {
    WriteFile("plain.txt", "not a program");
    WriteFile("noshebang", "echo hi\n");
    fs::permissions(Native("noshebang"), fs::perms::owner_all);
    MakeDirs("folder");
    for (const char* path : {"missing", "plain.txt", "folder", "noshebang"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::StartProgram(Module(path)));
    }
    EXPECT_FALSE(platform::StartProgram(""));
}

TEST_F(ShellTest, RelativePathsNeverRunWhatTheCurrentFolderHolds) {
    // Programs of exactly the names a relative path gives, in the current folder only.
    WriteRecorder("cwd/run.sh", "run.rec");
    WriteRecorder("cwd/bin/tool", "tool.rec");
    const std::string old = fs::current_path().string();
    ASSERT_EQ(chdir(Native("cwd").c_str()), 0);
    for (const char* path : {"run.sh", "bin\\tool", ".\\run.sh"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::StartProgram(path));
        EXPECT_EQ(platform::ShellExecuteA(nullptr, "open", path, "", "", platform::SW_SHOWNORMAL),
                  platform::SE_ERR_FNF);
    }
    // A relative folder given for a relative file is no anchor either.
    EXPECT_EQ(platform::ShellExecuteA(nullptr, "open", "tool", "", "bin", platform::SW_SHOWNORMAL),
              platform::SE_ERR_FNF);
    ASSERT_EQ(chdir(old.c_str()), 0);
    EXPECT_TRUE(StaysAbsent("run.rec"));
    EXPECT_FALSE(Exists("tool.rec"));
}

TEST_F(ShellTest, AStartedProgramIsDetachedAndLeavesNoZombie) {
    const std::string pidFile = ShellQuote(Native("sleeper.pid"));
    WriteExecutable("bin/sleeper", "#!/bin/sh\necho $$ > " + pidFile + ".part && mv " + pidFile +
                                       ".part " + pidFile + "\nexec sleep 60\n");
    ASSERT_TRUE(platform::StartProgram(Module("bin/sleeper")));
    const std::string pidText = WaitForRecord("sleeper.pid");
    ASSERT_FALSE(pidText.empty());
    const pid_t pid = std::stoi(pidText);

    // /proc/PID/stat: pid (comm) state ppid pgrp session ...
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    char state = '?';
    long ppid = 0, pgrp = 0, session = 0;
    fields >> state >> ppid >> pgrp >> session;
    EXPECT_NE(state, 'Z');
    EXPECT_NE(ppid, static_cast<long>(getpid()));  // not our child: nothing of ours to reap
    // A new session (the middle process's; the program is no leader, so it can never take a
    // terminal): closing ours does not end it.
    EXPECT_NE(session, static_cast<long>(getsid(0)));
    // No child of this process is left, running or dead.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(kill(pid, 0), 0);  // still running after the start returned
    kill(pid, SIGKILL);
}

// ---------------------------------------------------------------- StartProgram under Wine

namespace {

class WineStart : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Not a prefix: never found, and never handed to wine.
        SetEnv("WINEPREFIX", Native("no prefix"));
        SetEnv("WINEDEBUG", "+all");
        SetEnv("PATH", Native("bin"));
        MakeDirs("bin");
    }

    // A stand-in wine that writes its arguments, working folder, WINEPREFIX and WINEDEBUG
    // into `record` (complete or not at all).
    void WriteWine(const std::string& relative, const std::string& record) {
        const std::string rec = ShellQuote(Native(record));
        WriteExecutable(relative,
                        "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do "
                        "printf '[%s]\\n' \"$a\"; done; printf 'cwd=%s\\nprefix=%s\\ndebug=%s\\n' "
                        "\"$(pwd)\" \"$WINEPREFIX\" \"$WINEDEBUG\"; } > " +
                            rec + ".part && /bin/mv " + rec + ".part " + rec + "\n");
    }

    std::string WineRecord(const std::string& exe, const std::string& prefix) {
        return "1\n[" + Native(exe) + "]\ncwd=" + Native(exe.substr(0, exe.rfind('/'))) +
               "\nprefix=" + Native(prefix) + "\ndebug=-all\n";
    }
};

}  // namespace

TEST_F(WineStart, AProgramInAPrefixIsStartedAsThatPrefixsWine) {
    WriteWine("bin/wine", "path-wine.rec");
    MakeWinePrefix(Native("home/.wine"), {}, {});
    WriteFile("home/.wine/drive_c/program files/stitch/app.exe", "MZ");
    // A bottle whose manager records the wine it runs it with.
    const std::string bottles = "home/.local/share/bottles";
    MakeWinePrefix(Native(bottles + "/bottles/Office"), {}, {});
    WriteFile(bottles + "/bottles/Office/bottle.yml", "Runner: soda-7.0-9\n");
    WriteWine(bottles + "/runners/soda-7.0-9/bin/wine", "bottle-wine.rec");
    WriteFile(bottles + "/bottles/Office/drive_c/Tools/Tool.exe", "MZ");
    // A PlayOnLinux prefix, run by the wine version its playonlinux.cfg names.
    const std::string pol = "home/.PlayOnLinux";
    MakeWinePrefix(Native(pol + "/wineprefix/Embird"), {}, {});
    WriteFile(pol + "/wineprefix/Embird/playonlinux.cfg", "ARCH=amd64\nVERSION=5.0.3\n");
    WriteWine(pol + "/wine/linux-amd64/5.0.3/bin/wine", "pol-wine.rec");
    WriteFile(pol + "/wineprefix/Embird/drive_c/Embird/Embird.exe", "MZ");
    struct Case {
        std::string program;  // as the menu names it, letter case as the registry had it
        std::string exe;      // the file on disk
        std::string prefix;
        const char* record;  // what the wine that should run leaves
        const char* other;   // what the other leaves, which must stay absent
    };
    const std::vector<Case> cases = {
        {"home/.wine/drive_c/Program Files/Stitch/APP.exe",
         "home/.wine/drive_c/program files/stitch/app.exe", "home/.wine", "path-wine.rec",
         "bottle-wine.rec"},
        {bottles + "/bottles/Office/drive_c/Tools/Tool.exe",
         bottles + "/bottles/Office/drive_c/Tools/Tool.exe", bottles + "/bottles/Office",
         "bottle-wine.rec", "path-wine.rec"},
        {pol + "/wineprefix/Embird/drive_c/Embird/Embird.exe",
         pol + "/wineprefix/Embird/drive_c/Embird/Embird.exe", pol + "/wineprefix/Embird",
         "pol-wine.rec", "path-wine.rec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(platform::StartProgram(Module(c.program)));
        EXPECT_EQ(WaitForRecord(c.record), WineRecord(c.exe, c.prefix));
        EXPECT_TRUE(StaysAbsent(c.other));
        fs::remove(Native(c.record));
    }
}

TEST_F(WineStart, AProgramInALinkedPrefixIsStartedThroughEitherName) {
    WriteWine("bin/wine", "wine.rec");
    // ~/.wine is the user's own link to a prefix kept elsewhere: the prefix is known by the
    // real folder, which wine is told, whichever name the program is given by.
    MakeWinePrefix(Native("disk/wine"), {}, {});
    WriteFile("disk/wine/drive_c/Stitch/app.exe", "MZ");
    MakeDirs("home");
    fs::create_symlink(Native("disk/wine"), Native("home/.wine"));
    for (const char* program :
         {"home/.wine/drive_c/STITCH/App.exe", "disk/wine/drive_c/Stitch/app.exe"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(platform::StartProgram(Module(program)));
        EXPECT_EQ(WaitForRecord("wine.rec"),
                  WineRecord("disk/wine/drive_c/Stitch/app.exe", "disk/wine"));
        fs::remove(Native("wine.rec"));
    }
}

TEST_F(WineStart, WhatCannotStartUnderWineFailsAndStartsNothing) {
    MakeWinePrefix(Native("home/.wine"), {}, {});
    WriteFile("home/.wine/drive_c/app.exe", "MZ");
    // A folder like a prefix that fails its checks (no registry header): never wine's.
    MakeDirs("fake/dosdevices");
    WriteFile("fake/system.reg", "not Wine's\n");
    WriteFile("fake/drive_c/app.exe", "MZ");
    // No wine on PATH.
    EXPECT_FALSE(platform::StartProgram(Module("home/.wine/drive_c/app.exe")));
    WriteWine("bin/wine", "wine.rec");
    for (const char* path :
         {"home/.wine/drive_c/missing.exe", "home/.wine/drive_c", "fake/drive_c/app.exe"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(platform::StartProgram(Module(path)));
    }
    EXPECT_TRUE(StaysAbsent("wine.rec"));
}

// ---------------------------------------------------------------- ShellExecuteA

TEST_F(ShellTest, OpeningADocumentStartsTheDefaultProgramForItsType) {
    WriteFile("home/.local/share/mime/globs2",
              "# comment\n50:text/plain:*.txt\n60:application/x-vm-setup:*.vmsetup\n"
              "broken line\n70:application/x-other:*.other\n");
    WriteRecorder("bin/installer", "installer.rec");
    WriteEntry("share/applications/installer.desktop", Native("bin/installer") + " %f");
    WriteFile("etc-xdg/mimeapps.list",
              "[Default Applications]\napplication/x-vm-setup=installer.desktop\n");
    // A downloaded setup: a document, not executable.
    const std::string setup = "home/.cache/VelorinMenu/Velorin Setup 1.03.VMSETUP";
    WriteFile(setup, "setup");
    EXPECT_GT(platform::ShellExecuteA(nullptr, "open", Module(setup).c_str(), "", "",
                                      platform::SW_SHOWNORMAL),
              32);
    EXPECT_EQ(WaitForRecord("installer.rec"), RecordOf({Native(setup)}));
}

TEST_F(ShellTest, OpeningAProgramPassesItsParametersAsOneArgumentInItsFolder) {
    WriteRecorder("bin/tool", "tool.rec");
    MakeDirs("work dir");
    const std::string params = "a b; $(touch pwned) \"c\"";
    EXPECT_GT(platform::ShellExecuteA(nullptr, "open", Module("bin/tool").c_str(), params.c_str(),
                                      Module("work dir").c_str(), platform::SW_SHOWNORMAL),
              32);
    EXPECT_EQ(WaitForRecord("tool.rec"), RecordOf({params}, Native("work dir")));
    EXPECT_FALSE(Exists("work dir/pwned"));
}

TEST_F(ShellTest, CommandLinesOfDesktopEntries) {
    WriteRecorder("bin dir/rec", "rec.rec");
    const std::string rec = Native("bin dir/rec");
    const std::string entry = Native("share/applications/rec.desktop");
    WriteFile("share/mime/globs2", "50:application/x-vm-doc:*.vmdoc\n");
    WriteFile("share/applications/mimeapps.list",
              "[Default Applications]\napplication/x-vm-doc=rec.desktop\n");
    WriteFile("doc.vmdoc", "d");
    const std::string doc = Native("doc.vmdoc");
    struct Case {
        std::string exec;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"\"" + rec + "\" %f", RecordOf({doc})},
        {"\"" + rec + "\" --opt %U", RecordOf({"--opt", doc})},
        {"\"" + rec + "\"", RecordOf({doc})},  // no field code: the file is appended
        {"\"" + rec + "\" \"a \\\\$HOME \\\\\"q\\\\\"\" %f", RecordOf({"a $HOME \"q\"", doc})},
        {"\"" + rec + "\" %i %c %k 100%% --url=%u %d",
         RecordOf({"--icon", "ic", "Stand-in", entry, "100%", "--url=" + doc})},
        {"env \"VMVAR=set by\\sentry\" \"" + rec + "\" %F", RecordOf({doc}, "", "set by entry")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        fs::remove(Native("rec.rec"));
        WriteEntry("share/applications/rec.desktop", c.exec, "Icon=ic\n");
        EXPECT_GT(platform::ShellExecuteA(nullptr, "open", Module("doc.vmdoc").c_str(), "", "",
                                          platform::SW_SHOWNORMAL),
                  32);
        EXPECT_EQ(WaitForRecord("rec.rec"), c.expected);
    }
    // An unterminated quote makes the entry unusable.
    WriteEntry("share/applications/rec.desktop", "\"" + rec + " %f");
    EXPECT_EQ(platform::ShellExecuteA(nullptr, "open", Module("doc.vmdoc").c_str(), "", "",
                                      platform::SW_SHOWNORMAL),
              platform::SE_ERR_NOASSOC);
}

TEST_F(ShellTest, ShellExecuteFailures) {
    WriteRecorder("bin/rec", "rec.rec");
    WriteFile("tmp/data.unknown-type", "x");
    // A desktop entry that arrived as a download is a document, never a launcher.
    WriteEntry("tmp/evil.desktop", Native("bin/rec") + " %u");
    struct Case {
        const char* what;
        const char* verb;
        std::string file;
        std::string directory;
        ShellResult expected;
    };
    const std::vector<Case> cases = {
        {"missing file", "open", Module("tmp/none"), "", platform::SE_ERR_FNF},
        {"unknown verb", "print", Module("bin/rec"), "", platform::SE_ERR_NOASSOC},
        {"missing folder", "open", Module("bin/rec"), Module("no such dir"), platform::SE_ERR_PNF},
        {"type without a program", "open", Module("tmp/data.unknown-type"), "",
         platform::SE_ERR_NOASSOC},
        {"downloaded entry", "open", Module("tmp/evil.desktop"), "", platform::SE_ERR_NOASSOC},
        {"empty file name", "open", "", "", platform::SE_ERR_FNF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::ShellExecuteA(nullptr, c.verb, c.file.c_str(), "", c.directory.c_str(),
                                          platform::SW_SHOWNORMAL),
                  c.expected);
    }
    EXPECT_TRUE(StaysAbsent("rec.rec"));
}

TEST_F(ShellTest, CreateNewFileNeverReusesAName) {
    EXPECT_TRUE(platform::CreateNewFile(Module("tmp/new.html"), "line\r\n"));
    EXPECT_EQ(ReadFile("tmp/new.html"), "line\r\n");
    EXPECT_FALSE(platform::CreateNewFile(Module("tmp/new.html"), "other"));
    EXPECT_EQ(ReadFile("tmp/new.html"), "line\r\n");
    fs::create_symlink(Native("target"), Native("tmp/link.html"));
    EXPECT_FALSE(platform::CreateNewFile(Module("tmp/link.html"), "x"));
    EXPECT_FALSE(Exists("target"));
}

}  // namespace

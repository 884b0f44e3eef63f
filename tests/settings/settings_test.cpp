#include "app/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "misc/file_utils.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;

namespace {

const char* const kDefaultFile =
    "[Velorin Menu]\r\n"
    "$Version=1.02.00\r\n"
    "$AutoUpd=NO\r\n"
    "$AutoRun=NO\r\n"
    "\r\n"
    "'-=- Options -=-\r\n"
    "Language=\"English\"\r\n"
    "PlaySnds=YES\r\n"
    "WinOnTop=NO\r\n"
    "SkinMode=0\r\n"
    "Position=0\r\n"
    "\r\n"
    "'-=- End -=-\r\n";

bool SameSettings(const SettingsRecord& a, const SettingsRecord& b) {
    return a.AutoUpd == b.AutoUpd && a.AutoRun == b.AutoRun && a.Language == b.Language &&
           a.PlaySnds == b.PlaySnds && a.WinOnTop == b.WinOnTop && a.SkinMode == b.SkinMode &&
           a.Position == b.Position;
}

#ifndef _WIN32  // fork, rlimit
// Runs fn in a forked child and returns its wait status.
int InChild(const std::function<void()>& fn) {
    const pid_t child = fork();
    if (child == 0) {
        fn();
        _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

// A write killed by the kernel (SIGXFSZ) in the middle of writing a long settings file.
int WriteKilledPartWay() {
    Settings.Language = std::string(400, 'L');
    return InChild([] {
        const rlimit limit{40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        WriteSettings();
    });
}
#endif

}  // namespace

class SettingsFileTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        MakeDirs("settings");
        SettingsFolder = Module("settings");
        SettingsFile = SettingsFolder + "\\VelorinMenu.cfg";
    }

    // The settings after reading a file with this content over the defaults.
    SettingsRecord ReadFrom(const std::string& content) {
        WriteFile("settings/VelorinMenu.cfg", content);
        SetDefaultSettings();
        ReadSettings();
        return Settings;
    }

    std::string Written() { return ReadFile("settings/VelorinMenu.cfg"); }

    // Names in the settings folder, to see that nothing is left beside the file.
    std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Native("settings"))) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }
};

// ------------------------------------------------------------------ reading

TEST_F(SettingsFileTest, WithoutAFileTheDefaultsStay) {
    ReadSettings();
    EXPECT_TRUE(SameSettings(Settings, SettingsRecord{}));
    EXPECT_FALSE(Settings.AutoUpd);
    EXPECT_FALSE(Settings.AutoRun);
    EXPECT_EQ(Settings.Language, "English");
    EXPECT_TRUE(Settings.PlaySnds);
    EXPECT_FALSE(Settings.WinOnTop);
    EXPECT_EQ(Settings.SkinMode, 0);
    EXPECT_EQ(Settings.Position, 0);
    EXPECT_EQ(LastTestedPath, SettingsFile);
}

TEST_F(SettingsFileTest, FilesWithoutSettingsGiveTheDefaults) {
    for (const std::string& content : std::vector<std::string>{
             "", "[Velorin Menu]\r\n", "'-=- Options -=-\r\n'PlaySnds=NO\r\n\r\n",
             "no equals sign here\r\n", "\r\n\r\n\r\n", std::string("\0\0\0", 3)}) {
        EXPECT_TRUE(SameSettings(ReadFrom(content), SettingsRecord{})) << content;
    }
}

TEST_F(SettingsFileTest, AFolderInPlaceOfTheFileLeavesTheDefaults) {
    MakeDirs("settings/VelorinMenu.cfg");
    SetDefaultSettings();
    ReadSettings();
    EXPECT_TRUE(SameSettings(Settings, SettingsRecord{}));
}

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, AFileTheUserMayNotReadLeavesTheDefaults) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    WriteFile("settings/VelorinMenu.cfg", "SkinMode=3\r\nPlaySnds=NO\r\n");
    ASSERT_EQ(chmod(Native("settings/VelorinMenu.cfg").c_str(), 0600), 0);
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    const int status = InChild([] {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        SetDefaultSettings();
        ReadSettings();
        _exit(SameSettings(Settings, SettingsRecord{}) ? 0 : 4);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST_F(SettingsFileTest, ReadsWhatItWrote) {
    Settings = {true,
                true,
                "Fran\xC3\xA7"
                "ais",
                false,
                true,
                3,
                33};
    const SettingsRecord wrote = Settings;
    WriteSettings();
    SetDefaultSettings();
    ReadSettings();
    EXPECT_TRUE(SameSettings(Settings, wrote));
}

struct ValueCase {
    std::string line;  // one line of the file (CR LF is added)
    std::function<bool(const SettingsRecord&)> check;
    const char* what;
};

TEST_F(SettingsFileTest, ReadingRules) {
    using S = const SettingsRecord&;
    const ValueCase cases[] = {
        // The flag: "YES" in any letter case, spaces around it trimmed; nothing else.
        {"PlaySnds=NO", [](S s) { return !s.PlaySnds; }, "NO"},
        {"PlaySnds=no", [](S s) { return !s.PlaySnds; }, "no"},
        {"PlaySnds=1", [](S s) { return !s.PlaySnds; }, "1 is not yes"},
        {"PlaySnds=TRUE", [](S s) { return !s.PlaySnds; }, "TRUE is not yes"},
        {"PlaySnds=", [](S s) { return !s.PlaySnds; }, "empty"},
        {"PlaySnds=yess", [](S s) { return !s.PlaySnds; }, "yess"},
        {"WinOnTop=yEs", [](S s) { return s.WinOnTop; }, "yEs"},
        {"WinOnTop =   yes   ", [](S s) { return s.WinOnTop; }, "spaces"},
        {"  $AutoUpd=YES", [](S s) { return s.AutoUpd; }, "spaces before the key"},
        {"$AutoRun=Yes", [](S s) { return s.AutoRun; }, "$AutoRun"},
        {"WinOnTop=\tyes", [](S s) { return !s.WinOnTop; }, "only spaces are trimmed"},
        // SkinMode: the number limited to 0..4, halves to the even neighbour.
        {"SkinMode=7", [](S s) { return s.SkinMode == 4; }, "7"},
        {"SkinMode=-3", [](S s) { return s.SkinMode == 0; }, "-3"},
        {"SkinMode=2.5", [](S s) { return s.SkinMode == 2; }, "2.5"},
        {"SkinMode=3.5", [](S s) { return s.SkinMode == 4; }, "3.5"},
        {"SkinMode=1.5", [](S s) { return s.SkinMode == 2; }, "1.5"},
        {"SkinMode=2.51", [](S s) { return s.SkinMode == 3; }, "2.51"},
        {"SkinMode=abc", [](S s) { return s.SkinMode == 0; }, "abc"},
        {"SkinMode=3abc", [](S s) { return s.SkinMode == 3; }, "leading number"},
        {"SkinMode=+2", [](S s) { return s.SkinMode == 2; }, "plus sign"},
        {"SkinMode=.5e1", [](S s) { return s.SkinMode == 4; }, "fraction, exponent"},
        {"SkinMode=25E-1", [](S s) { return s.SkinMode == 2; }, "negative exponent"},
        {"SkinMode=3e", [](S s) { return s.SkinMode == 3; }, "exponent without digits"},
        {"SkinMode=1e999999999999", [](S s) { return s.SkinMode == 4; }, "huge"},
        {"SkinMode=-1e999999", [](S s) { return s.SkinMode == 0; }, "huge negative"},
        {"SkinMode=4e-999999", [](S s) { return s.SkinMode == 0; }, "tiny"},
        {"SkinMode=0x3", [](S s) { return s.SkinMode == 0; }, "no hexadecimal"},
        {"SkinMode=inf", [](S s) { return s.SkinMode == 0; }, "no infinity"},
        {"SkinMode=nan", [](S s) { return s.SkinMode == 0; }, "no NaN"},
        {"SkinMode=- 3", [](S s) { return s.SkinMode == 0; }, "sign apart"},
        // Position: vertical = number / 16, horizontal = low four bits, each limited to 0..2.
        {"Position=3", [](S s) { return s.Position == 2; }, "3"},
        {"Position=255", [](S s) { return s.Position == 34; }, "255"},
        {"Position=-1", [](S s) { return s.Position == 2; }, "-1"},
        {"Position=20", [](S s) { return s.Position == 18; }, "20"},
        {"Position=17", [](S s) { return s.Position == 17; }, "17"},
        {"Position=-17", [](S s) { return s.Position == 2; }, "-17: -1 and low bits 15"},
        {"Position=32.5", [](S s) { return s.Position == 32; }, "32.5"},
        {"Position=99999", [](S s) { return s.Position == 34; }, "limited to 32767 first"},
        {"Position=-99999", [](S s) { return s.Position == 0; }, "limited to -32768 first"},
        // Language: double quotes removed, value trimmed.
        {"Language=Deutsch", [](S s) { return s.Language == "Deutsch"; }, "unquoted"},
        {"Language=\"Deutsch\"", [](S s) { return s.Language == "Deutsch"; }, "quoted"},
        {"Language = \" Deutsch \" ", [](S s) { return s.Language == " Deutsch "; },
         "trimmed before the quotes go"},
        {"Language=De\"ut\"sch", [](S s) { return s.Language == "Deutsch"; }, "inner quotes"},
        {"Language=", [](S s) { return s.Language.empty(); }, "empty name"},
        {"Language=a=b", [](S s) { return s.Language == "a=b"; }, "split at the first ="},
        {"Language=Fran\xE7"
         "ais",
         [](S s) {
             return s.Language ==
                    "Fran\xC3\xA7"
                    "ais";
         },
         "Windows-1252 name"},
        // Keys: exact, case counts; comments and unknown keys change nothing.
        {"language=Deutsch", [](S s) { return s.Language == "English"; }, "lower-case key"},
        {"'Language=Deutsch", [](S s) { return s.Language == "English"; }, "comment"},
        {"$Version=9.99.99", [](S s) { return SameSettings(s, SettingsRecord{}); }, "$Version"},
        {"AutoUpd=YES", [](S s) { return !s.AutoUpd; }, "key without $"},
        // Commas end records; the part after a comma is a record of its own.
        {"Language=Deutsch,Italiano", [](S s) { return s.Language == "Deutsch"; },
         "comma ends the value"},
        {"PlaySnds=NO,WinOnTop=YES", [](S s) { return !s.PlaySnds && s.WinOnTop; },
         "two records on a line"},
        {"'PlaySnds=NO,WinOnTop=YES", [](S s) { return s.PlaySnds && s.WinOnTop; },
         "only the commented record is skipped"},
        {"SkinMode=2,5", [](S s) { return s.SkinMode == 2; }, "decimal comma is a record end"},
    };
    for (const ValueCase& c : cases) {
        EXPECT_TRUE(c.check(ReadFrom(c.line + "\r\n"))) << c.what << ": " << c.line;
    }
}

TEST_F(SettingsFileTest, LastOccurrenceWinsAndOrderDoesNotMatter) {
    const SettingsRecord s = ReadFrom(
        "Position=33\r\n"
        "[Other Section]\r\n"
        "SkinMode=1\r\n"
        "PlaySnds=NO\n"  // a bare line feed ends a line as well
        "SkinMode=3\r\n"
        "[Velorin Menu]\r\n"
        "Language=\"Dansk\"\r\n"
        "PlaySnds=YES\r\n"
        "PlaySnds=NO");  // a last line without its line end still counts
    EXPECT_EQ(s.Position, 33);
    EXPECT_EQ(s.SkinMode, 3);
    EXPECT_EQ(s.Language, "Dansk");
    EXPECT_FALSE(s.PlaySnds);
}

TEST_F(SettingsFileTest, SettingsMissingFromTheFileKeepWhatTheRecordHeld) {
    WriteFile("settings/VelorinMenu.cfg", "SkinMode=2\r\n");
    Settings.Language = "Deutsch";
    Settings.PlaySnds = false;
    ReadSettings();
    EXPECT_EQ(Settings.SkinMode, 2);
    EXPECT_EQ(Settings.Language, "Deutsch");
    EXPECT_FALSE(Settings.PlaySnds);
}

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, NumbersDoNotDependOnTheLocale) {
    // The window toolkit adopts the user's locale; with a decimal comma "3.5" must stay 3.5.
    // A German locale is compiled into the tree, so the test does not depend on the machine's.
    const std::string made = Native("locales/de_DE.UTF-8");
    const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
    MakeDirs("locales");
    const bool compiled = std::system(command.c_str()) == 0 || fs::exists(made);
    setenv("LOCPATH", Native("locales").c_str(), 1);
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    const bool switched = compiled && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                          std::string(std::localeconv()->decimal_point) == ",";
    const SettingsRecord s = ReadFrom("SkinMode=3.5\r\nPosition=16.5\r\n");
    std::setlocale(LC_NUMERIC, old.c_str());
    unsetenv("LOCPATH");
    if (!switched) {
        GTEST_SKIP() << "localedef could not make a German locale (package locales missing?)";
    }
    EXPECT_EQ(s.SkinMode, 4);
    EXPECT_EQ(s.Position, 16);
}
#endif

// ------------------------------------------------------------------ writing

TEST_F(SettingsFileTest, WritesTheThirteenLinesByteForByte) {
    WriteSettings();
    EXPECT_EQ(Written(), kDefaultFile);

    Settings = {true,
                false,
                "Fran\xC3\xA7"
                "ais",
                false,
                true,
                4,
                34};
    WriteSettings();
    EXPECT_EQ(Written(),
              "[Velorin Menu]\r\n"
              "$Version=1.02.00\r\n"
              "$AutoUpd=YES\r\n"
              "$AutoRun=NO\r\n"
              "\r\n"
              "'-=- Options -=-\r\n"
              "Language=\"Fran\xC3\xA7"
              "ais\"\r\n"
              "PlaySnds=NO\r\n"
              "WinOnTop=YES\r\n"
              "SkinMode=4\r\n"
              "Position=34\r\n"
              "\r\n"
              "'-=- End -=-\r\n");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"VelorinMenu.cfg"});
}

TEST_F(SettingsFileTest, WritingReplacesALongerFileWhole) {
    WriteFile("settings/VelorinMenu.cfg", std::string(5000, 'x'));
    WriteSettings();
    EXPECT_EQ(Written(), kDefaultFile);
}

TEST_F(SettingsFileTest, MissingFolderIsPassedOver) {
    SettingsFile = Module("nowhere/VelorinMenu.cfg");
    WriteSettings();
    EXPECT_FALSE(Exists("nowhere"));
    SettingsFile = "";
    WriteSettings();
}

// A write that fails part-way (the disk fills up, or the process dies while writing) must
// leave the previous file as it was.
#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, WriteThatFailsPartWayLeavesThePreviousFileWhole) {
    Settings = {true, true, "Deutsch", false, true, 2, 17};
    WriteSettings();
    const std::string previous = Written();

    Settings = {false, false, std::string(400, 'L'), true, false, 0, 0};
    // A file-size limit makes the write fail with EFBIG, as a full disk fails with ENOSPC.
    const int status = InChild([] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        WriteSettings();
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Written(), previous);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"VelorinMenu.cfg"});  // nothing left
}
#endif

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, ProcessKilledWhileWritingLeavesThePreviousFileWhole) {
    WriteSettings();
    const std::string previous = Written();
    const int status = WriteKilledPartWay();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Written(), previous);
    SetDefaultSettings();
    ReadSettings();
    EXPECT_EQ(Settings.Language, "English");
}
#endif

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, UnwritableFolderLeavesThePreviousFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    WriteSettings();
    const std::string previous = Written();
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    ASSERT_EQ(chmod(Native("settings").c_str(), 0755), 0);
    ASSERT_EQ(chmod(Native("settings/VelorinMenu.cfg").c_str(), 0666), 0);
    Settings.SkinMode = 3;
    // Another user may read the folder but not write in it; even the writable file itself
    // is not overwritten in place.
    const int status = InChild([] {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        SetDefaultSettings();
        ReadSettings();
        if (Settings.SkinMode != 0 || !Settings.PlaySnds) {
            _exit(4);
        }
        Settings.SkinMode = 3;
        WriteSettings();
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Written(), previous);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"VelorinMenu.cfg"});
}
#endif

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, FolderOwnedByAnotherUserIsNotWrittenTo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the folder away";
    }
    WriteSettings();
    const std::string previous = Written();
    ASSERT_EQ(chown(Native("settings").c_str(), 65534, 65534), 0);
    Settings.SkinMode = 3;
    WriteSettings();
    EXPECT_EQ(Written(), previous);
    // Reading from it is harmless and still works.
    SetDefaultSettings();
    ReadSettings();
    EXPECT_TRUE(SameSettings(Settings, SettingsRecord{}));
}
#endif

// ------------------------------------------------------- the file as people keep it

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, AFileLinkedInByADotfileManagerIsWrittenThroughItsLink) {
    // GNU stow keeps the file in the user's dotfiles and links exactly it into place.
    WriteFile("dotfiles/velorinmenu/VelorinMenu.cfg", "SkinMode=2\r\n");
    fs::create_symlink("../dotfiles/velorinmenu/VelorinMenu.cfg",
                       Native("settings/VelorinMenu.cfg"));
    SetDefaultSettings();
    ReadSettings();
    EXPECT_EQ(Settings.SkinMode, 2);
    Settings.SkinMode = 4;
    WriteSettings();
    EXPECT_TRUE(fs::is_symlink(Native("settings/VelorinMenu.cfg")));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"VelorinMenu.cfg"});
    SetDefaultSettings();
    ReadSettings();
    EXPECT_EQ(Settings.SkinMode, 4);

    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the link away";
    }
    // The same link made by another user is neither written nor followed.
    ASSERT_EQ(lchown(Native("settings/VelorinMenu.cfg").c_str(), 65534, 65534), 0);
    Settings.SkinMode = 1;
    WriteSettings();
    SetDefaultSettings();
    ReadSettings();
    EXPECT_EQ(Settings.SkinMode, 4);
}
#endif

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, AFileMadeReadOnlyIsLeftAsItIs) {
    Settings.SkinMode = 2;
    WriteSettings();
    const std::string pinned = Written();
    ASSERT_EQ(chmod(Native("settings/VelorinMenu.cfg").c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(stat(Native("settings/VelorinMenu.cfg").c_str(), &before), 0);
    Settings.SkinMode = 4;
    WriteSettings();
    struct stat after {};
    ASSERT_EQ(stat(Native("settings/VelorinMenu.cfg").c_str(), &after), 0);
    EXPECT_EQ(Written(), pinned);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by another file";
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"VelorinMenu.cfg"});
}
#endif

#ifndef _WIN32  // POSIX: users, modes, signals, links, locales
TEST_F(SettingsFileTest, TheNextWriteRemovesWhatKilledWritesLeft) {
    // A writer killed in the middle of its write leaves its new file behind.
    const int status = WriteKilledPartWay();
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(FolderNames().size(), 1u);
    ASSERT_EQ(FolderNames()[0].rfind("VelorinMenu.cfg.new-", 0), 0u);

    // Only the user's own regular files of exactly that name are leftovers: names that only
    // look alike, a folder, a link and the new file of a writer still at work all stay.
    WriteFile("keep", "keep");
    WriteFile("settings/VelorinMenu.cfg.new-abc", "short");
    WriteFile("settings/Other.cfg.new-abcdef", "other file's");
    MakeDirs("settings/VelorinMenu.cfg.new-folder");
    fs::create_symlink(Native("keep"), Native("settings/VelorinMenu.cfg.new-linked"));
    WriteFile("settings/VelorinMenu.cfg.new-inuse1", "being written");
    const int busy = open(Native("settings/VelorinMenu.cfg.new-inuse1").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);
    std::vector<std::string> kept = {"Other.cfg.new-abcdef",       "VelorinMenu.cfg",
                                     "VelorinMenu.cfg.new-abc",    "VelorinMenu.cfg.new-folder",
                                     "VelorinMenu.cfg.new-inuse1", "VelorinMenu.cfg.new-linked"};
    if (geteuid() == 0) {
        WriteFile("settings/VelorinMenu.cfg.new-theirs", "another user's");
        ASSERT_EQ(chown(Native("settings/VelorinMenu.cfg.new-theirs").c_str(), 65534, 65534), 0);
        kept.push_back("VelorinMenu.cfg.new-theirs");
    }

    SetDefaultSettings();
    WriteSettings();
    close(busy);
    EXPECT_EQ(Written(), kDefaultFile);
    std::vector<std::string> names = FolderNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, kept);
    EXPECT_EQ(ReadFile("keep"), "keep");
}
#endif

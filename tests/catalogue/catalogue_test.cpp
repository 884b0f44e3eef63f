// Program detection against hive files and executables that each test writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/program_buttons.h"
#include "platform/registry.h"
#include "tests/support/hive_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/wine_text.h"

namespace {

// Key prefixes that the rows' keys are built from. Each ends in a backslash, so a subkey name is
// simply appended.
constexpr const char* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr const char* kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* kProducts = "Software\\M&R Technologies, Inc.\\Products\\";

// How a test writes a folder value.
enum class Form { Plain, TrailingBackslash, Quoted, QuotedTrailingBackslash };

// Each test builds the machine and user hives in memory through Set, then writes them to the hive
// files in Detect, and then checks ProgramEntry.
class Catalogue : public TempTreeTest {
  protected:
    // A value under HKLM (or HKCU) that the hives will hold.
    void Set(const std::string& root, const std::string& key, const std::string& name,
             const std::string& value) {
        (root == "HKCU" ? cu_ : lm_).Key(key).Text(name, value);
    }
    // The folder p/<dir> in the given form, its executables written.
    std::string Folder(const std::string& dir, Form form,
                       std::initializer_list<const char*> executables) {
        // The executables are written first and the folder is made afterwards. An empty list
        // therefore still gives an existing folder, which the missing-executable cases need.
        for (const char* exe : executables) {
            WriteFile("p/" + dir + "/" + exe, "MZ");
        }
        MakeDirs("p/" + dir);
        // The folder is given in Module's form, with a backslash and quotes added per Form. PathIn
        // must give the same folder unadorned, so every Form has to resolve to it.
        std::string folder = Module("p/" + dir);
        if (form == Form::TrailingBackslash || form == Form::QuotedTrailingBackslash) {
            folder += "\\";
        }
        if (form == Form::Quoted || form == Form::QuotedTrailingBackslash) {
            folder = "\"" + folder + "\"";
        }
        return folder;
    }
    // Where an executable of Folder() lies, as detection should report it.
    std::string PathIn(const std::string& dir, const std::string& exe) {
        return Module("p/" + dir) + "\\" + exe;
    }
    // Writes the file and returns it in the form detection reports, so it can serve both as a
    // full-path value and as the expected result.
    std::string Executable(const std::string& rel) {
        WriteFile("p/" + rel, "MZ");
        return Module("p/" + rel);
    }
    // Both hives are written before any row is detected, so each call sees the current lm_ and
    // cu_. An empty list detects every row from 1 to ProgramCount; otherwise only the listed rows
    // are detected, in the order given.
    void Detect(std::initializer_list<std::int16_t> entries = {}) {
        WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), lm_.Str());
        WriteFile(HiveFile("HKEY_CURRENT_USER"), cu_.Str());
        if (entries.size() == 0) {
            for (std::int16_t n = 1; n <= ProgramCount; ++n) {
                DetectProgram(n);
            }
        }
        for (std::int16_t n : entries) {
            DetectProgram(n);
        }
    }

    // Reassigning these between cases starts that hive afresh; the file is rewritten only by the
    // next Detect.
    HiveText lm_{"HKEY_LOCAL_MACHINE"};
    HiveText cu_{"HKEY_CURRENT_USER"};
};

// Index 0 is empty so that kNames[n] lines up with row n, for n from 1 to ProgramCount.
const char* const kNames[ProgramCount + 1] = {
    "",
    "Velorin Viewer && Converter",
    "Velorin Floss Converter",
    "Velorin Calculator",
    "Velorin Pic",
    "PCStitch 7",
    "PCStitch 8",
    "PCStitch 9",
    "WinStitch",
    "WinStitch 2009 Symbol Editor",
    "PCStitch Pattern Viewer",
    "Easy Cross",
    "Turbo Cross",
    "Cross Stitch Professional",
    "Embird",
    "SewWhat-Pro",
    "BuzzEdit",
    "WinStitch 2009 Thread Editor",
};

}  // namespace

// With both hives empty, every row still receives its name, which shows that names do not depend
// on detection succeeding.
TEST_F(Catalogue, NothingInstalledLeavesEveryPathEmpty) {
    Detect();
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        EXPECT_EQ(ProgramEntry[n].Name, kNames[n]) << n;
        EXPECT_EQ(ProgramEntry[n].Path, "") << n;
    }
}

TEST_F(Catalogue, EveryRowIsFoundFromItsOwnRegistryEntry) {
    struct Row {
        std::int16_t n;
        const char* root;
        std::string key;
        const char* name;
        const char* exe;  // null: the value is the full path
        Form form;
    };
    // Rows with a null exe store the executable's full path; the others store a folder holding it.
    // The forms are mixed across rows, so plain, trailing-backslash, quoted and
    // quoted-with-backslash folders are each read at least once.
    const Row rows[] = {
        {1, "HKLM", std::string(kAppPaths) + "Velorin.exe", "", nullptr, Form::Plain},
        {2, "HKLM", std::string(kAppPaths) + "VelorinFloss.exe", "", nullptr, Form::Plain},
        {3, "HKLM", std::string(kAppPaths) + "VelorinCalc.exe", "", nullptr, Form::Plain},
        {4, "HKLM", std::string(kAppPaths) + "VelorinPic.exe", "", nullptr, Form::Plain},
        {5, "HKLM", std::string(kProducts) + "207", "TargetDir", "PCStitch7.exe", Form::Plain},
        {6, "HKLM", std::string(kProducts) + "208", "TargetDir", "PCStitch Pro.exe",
         Form::TrailingBackslash},
        {7, "HKLM", std::string(kUninstall) + "{DB32A38E-4D83-49F9-9E69-4D0929C5F175}",
         "InstallLocation", "PCStitch 9.exe", Form::Quoted},
        {8, "HKLM", "Software\\Ursa Software\\WinStitch", "Appdir", "WinStitch.exe",
         Form::QuotedTrailingBackslash},
        {9, "HKLM", "Software\\Ursa Software\\WinStitch2009", "Appdir", "SymbolEditor.exe",
         Form::Plain},
        {10, "HKLM", std::string(kProducts) + "9006", "TargetDir", "PatternViewer.exe",
         Form::TrailingBackslash},
        {11, "HKLM", std::string(kAppPaths) + "easyc.exe", "", nullptr, Form::Plain},
        {12, "HKLM", std::string(kAppPaths) + "turboc.exe", "", nullptr, Form::Plain},
        {13, "HKLM", std::string(kUninstall) + "Cross Stitch Professional Platinum_is1",
         "InstallLocation", "Xstitch.exe", Form::Quoted},
        {14, "HKLM", std::string(kUninstall) + "Embird 2010", "InstallLocation", "EMBIRD.EXE",
         Form::QuotedTrailingBackslash},
        {15, "HKCU", "Software\\S & S Computing\\SewWhat-Pro\\Path", "Startup", "SewWhat-Pro.exe",
         Form::TrailingBackslash},
        {16, "HKLM", std::string(kAppPaths) + "BuzzEdit.exe", "", nullptr, Form::Plain},
        {17, "HKLM", "Software\\Ursa Software\\WinStitch2009", "threads", "Threaditor.exe",
         Form::Plain},
    };
    // The array is indexed by row number, like ProgramEntry; index 0 stays unused.
    std::string expected[ProgramCount + 1];
    for (const Row& r : rows) {
        const std::string dir = "row" + std::to_string(r.n);
        if (r.exe == nullptr) {
            expected[r.n] = Executable(dir + "/prog " + std::to_string(r.n) + ".exe");
            Set(r.root, r.key, r.name, expected[r.n]);
        } else {
            // Row 9's and 17's folders differ, yet share the key.
            Set(r.root, r.key, r.name, Folder(dir, r.form, {r.exe}));
            expected[r.n] = PathIn(dir, r.exe);
        }
    }
    Detect();
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        EXPECT_EQ(ProgramEntry[n].Name, kNames[n]) << n;
        EXPECT_EQ(ProgramEntry[n].Path, expected[n]) << n;
    }
}

// Rows 5, 7, 8 and 14 fall back to another key only when the first value is empty or missing.
TEST_F(Catalogue, FallbacksAreTakenOnlyOnEmptyValues) {
    struct Fallback {
        std::int16_t n;
        std::string firstKey;
        const char* firstName;
        const char* firstExe;
        std::string fallbackKey;
        const char* fallbackName;
        const char* fallbackExe;
    };
    const Fallback rows[] = {
        {5, std::string(kProducts) + "207", "TargetDir", "PCStitch7.exe",
         std::string(kProducts) + "5007", "TargetDir", "PCSLite.exe"},
        {7, std::string(kUninstall) + "{DB32A38E-4D83-49F9-9E69-4D0929C5F175}", "InstallLocation",
         "PCStitch 9.exe", std::string(kProducts) + "209", "TargetDir", "PCStitch Pro.exe"},
        {8, "Software\\Ursa Software\\WinStitch", "Appdir", "WinStitch.exe",
         "Software\\Ursa Software\\WinStitch2009", "Appdir", "WinStitch2009.exe"},
        {14, std::string(kUninstall) + "Embird 2010", "InstallLocation", "EMBIRD.EXE",
         std::string(kUninstall) + "Embird 2008", "InstallLocation", "EMBIRD.EXE"},
    };
    // There are three first-value cases for each row. In the first two, the fallback's executable
    // must be found. When the first value names an existing folder lacking its executable, the row
    // is not installed, even though the fallback is present.
    enum class First { Missing, Empty, NamesFolderWithoutExe };
    for (const Fallback& r : rows) {
        for (First first : {First::Missing, First::Empty, First::NamesFolderWithoutExe}) {
            SCOPED_TRACE(testing::Message() << "row " << r.n << " case " << int(first));
            // The machine hive and the catalogue are reset on each pass, so a value or result from
            // the previous case cannot decide this one.
            lm_ = HiveText("HKEY_LOCAL_MACHINE");
            ResetCatalogueState();
            if (first == First::Empty) {
                Set("HKLM", r.firstKey, r.firstName, "");
            } else if (first == First::NamesFolderWithoutExe) {
                // A folder without its executable (even one holding the fallback's, where
                // that is another name) settles the candidate.
                const std::string dir = "first" + std::to_string(r.n);
                // Row 14's first and fallback executables share a name, so its folder is left
                // empty. For the other rows, the folder holds the fallback's executable, showing
                // that this file does not count for the first key.
                Set("HKLM", r.firstKey, r.firstName,
                    std::string(r.fallbackExe) == r.firstExe
                        ? Folder(dir, Form::Plain, {})
                        : Folder(dir, Form::Plain, {r.fallbackExe}));
            }
            const std::string dir = "fallback" + std::to_string(r.n);
            // The fallback folder is always quoted with a trailing backslash, so the fallback path
            // must strip both.
            Set("HKLM", r.fallbackKey, r.fallbackName,
                Folder(dir, Form::QuotedTrailingBackslash, {r.fallbackExe}));
            Detect({r.n});
            EXPECT_EQ(ProgramEntry[r.n].Path,
                      first == First::NamesFolderWithoutExe ? "" : PathIn(dir, r.fallbackExe));
        }
    }
    // A row without a fallback stays not installed on an empty value.
    lm_ = HiveText("HKEY_LOCAL_MACHINE");
    // Row 6 reads only the one key, so an empty value leaves the path empty while the name is
    // still set.
    Set("HKLM", std::string(kProducts) + "208", "TargetDir", "");
    Detect({6});
    EXPECT_EQ(ProgramEntry[6].Path, "");
    EXPECT_EQ(ProgramEntry[6].Name, "PCStitch 8");
}

TEST_F(Catalogue, SewWhatProChoosesBetweenItsTwoExecutables) {
    // The cases cover each executable alone, both together (where SewWhat-Pro.exe wins), and
    // neither.
    const struct {
        std::initializer_list<const char*> present;
        const char* found;  // null: not installed
    } cases[] = {
        {{"SewWhat-Pro.exe"}, "SewWhat-Pro.exe"},
        {{"SewWhat-ProXP.exe"}, "SewWhat-ProXP.exe"},
        {{"SewWhat-Pro.exe", "SewWhat-ProXP.exe"}, "SewWhat-Pro.exe"},
        {{}, nullptr},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i);
        // Each case uses its own folder (sew0, sew1 and so on), so executables written by an
        // earlier case never reach a later one.
        const std::string dir = "sew" + std::to_string(i++);
        cu_ = HiveText("HKEY_CURRENT_USER");
        Set("HKCU", "Software\\S & S Computing\\SewWhat-Pro\\Path", "Startup",
            Folder(dir, Form::Plain, c.present));
        Detect({15});
        EXPECT_EQ(ProgramEntry[15].Path, c.found == nullptr ? "" : PathIn(dir, c.found));
    }
    // Under HKLM the same key means nothing.
    cu_ = HiveText("HKEY_CURRENT_USER");
    // The same value is written under HKLM while the user hive is empty, so row 15 must be read
    // only from HKCU.
    Set("HKLM", "Software\\S & S Computing\\SewWhat-Pro\\Path", "Startup",
        Folder("sewlm", Form::Plain, {"SewWhat-Pro.exe"}));
    Detect({15});
    EXPECT_EQ(ProgramEntry[15].Path, "");
}

TEST_F(Catalogue, FullPathValuesAreUsedUnchanged) {
    const std::string exe = Executable("full/Velorin.exe");
    // The value is used exactly as stored: only a bare full path to an existing file counts, and a
    // quoted path, a path with arguments, a missing file and a folder all give an empty path.
    const struct {
        std::string value;
        std::string path;
    } cases[] = {
        {exe, exe},
        {"\"" + exe + "\"", ""},  // quotes are not removed
        {exe + " /arg", ""},      // nor are arguments
        {Module("p/full/Missing.exe"), ""},
        {Module("p/full"), ""},  // a folder is no executable
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        lm_ = HiveText("HKEY_LOCAL_MACHINE");
        Set("HKLM", std::string(kAppPaths) + "Velorin.exe", "", c.value);
        Detect({1});
        EXPECT_EQ(ProgramEntry[1].Path, c.path);
    }
}

TEST_F(Catalogue, RelativePathsNameNoInstalledProgramEvenWhenTheCurrentFolderHoldsOne) {
    // The menu's current folder holds executables of exactly the names a relative value
    // gives; only the full form of the same path counts.
    Executable("Velorin.exe");
    Folder("pcs", Form::Plain, {"PCStitch7.exe"});
    const std::string old = std::filesystem::current_path().string();
    // From here the current folder holds Velorin.exe and pcs/PCStitch7.exe, so a relative value
    // would resolve if detection followed it.
    ASSERT_EQ(chdir(Native("p").c_str()), 0);
    const struct {
        std::string value;
        std::string path;
    } cases[] = {
        {"Velorin.exe", ""},
        {".\\Velorin.exe", ""},
        {"pcs\\..\\Velorin.exe", ""},
        {"pcs/../Velorin.exe", ""},
        {Module("p/Velorin.exe"), Module("p/Velorin.exe")},
        {Native("p/Velorin.exe"), Native("p/Velorin.exe")},  // a full path in the host's form
    };
    // Each case also stores the relative folder "pcs" for row 5, which must stay empty every time,
    // alongside row 1's value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        lm_ = HiveText("HKEY_LOCAL_MACHINE");
        Set("HKLM", std::string(kAppPaths) + "Velorin.exe", "", c.value);
        Set("HKLM", std::string(kProducts) + "207", "TargetDir", "pcs");  // a relative folder
        Detect({1, 5});
        EXPECT_EQ(ProgramEntry[1].Path, c.path);
        EXPECT_EQ(ProgramEntry[5].Path, "");
    }
    // Restores the folder saved before the chdir, so later tests start where they expect.
    ASSERT_EQ(chdir(old.c_str()), 0);
}

TEST_F(Catalogue, OneWinStitch2009InstallationServesThreeRowsEachOnItsOwn) {
    const std::string folder =
        Folder("ws", Form::Plain, {"WinStitch2009.exe", "SymbolEditor.exe", "Threaditor.exe"});
    // Rows 8 and 9 share the Appdir value, and row 17 reads "threads". With no WinStitch key, row
    // 8 reaches WinStitch 2009's Appdir through its fallback.
    Set("HKLM", "Software\\Ursa Software\\WinStitch2009", "Appdir", folder);
    Set("HKLM", "Software\\Ursa Software\\WinStitch2009", "threads", folder);
    Detect({8, 9, 17});
    EXPECT_EQ(ProgramEntry[8].Path, PathIn("ws", "WinStitch2009.exe"));
    EXPECT_EQ(ProgramEntry[9].Path, PathIn("ws", "SymbolEditor.exe"));
    EXPECT_EQ(ProgramEntry[17].Path, PathIn("ws", "Threaditor.exe"));

    ResetCatalogueState();
    lm_ = HiveText("HKEY_LOCAL_MACHINE");
    // Only the symbol editor is present, so each row is decided by its own executable: rows 8 and
    // 17 come out empty although their values name an existing folder.
    const std::string only = Folder("ws2", Form::Plain, {"SymbolEditor.exe"});
    Set("HKLM", "Software\\Ursa Software\\WinStitch2009", "Appdir", only);
    Set("HKLM", "Software\\Ursa Software\\WinStitch2009", "threads", only);
    Detect({8, 9, 17});
    EXPECT_EQ(ProgramEntry[8].Path, "");
    EXPECT_EQ(ProgramEntry[9].Path, PathIn("ws2", "SymbolEditor.exe"));
    EXPECT_EQ(ProgramEntry[17].Path, "");
}

namespace {

// The window's side, as detection sees it: which face and which pointer each button got.
class RecordedButtons : public ProgramButtons {
  public:
    // Each call is recorded as one string in call order, so a test can check both the arguments
    // and the order of face and pointer calls.
    void CopyFace(std::int16_t strip, std::int32_t cellX, std::int16_t button) override {
        calls.push_back("face " + std::to_string(button) + " strip " + std::to_string(strip) +
                        " x " + std::to_string(cellX));
    }
    void SetPointer(std::int16_t button, std::int16_t style) override {
        calls.push_back("pointer " + std::to_string(button) + " " + std::to_string(style));
    }
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(Catalogue, EveryButtonGetsAFaceAndAPointerInstalledOrNot) {
    RecordedButtons buttons;
    AttachProgramButtons(&buttons);
    Set("HKLM", std::string(kAppPaths) + "VelorinCalc.exe", "", Executable("calc.exe"));
    Detect();
    // Two calls per row: 17 rows give 34 calls, made even for rows not installed.
    ASSERT_EQ(buttons.calls.size(), 2u * ProgramCount);
    // Row n's face comes first, at index 2(n-1), and its pointer follows. The x offset steps by
    // 32, so row 3 gets x 64 and strip 1, and its pointer style is 99. Rows not installed get
    // strip 0 and pointer style 12.
    for (int n = 1; n <= ProgramCount; ++n) {
        const bool installed = n == 3;
        EXPECT_EQ(buttons.calls[2 * (n - 1)], "face " + std::to_string(n) + " strip " +
                                                  (installed ? "1" : "0") + " x " +
                                                  std::to_string((n - 1) * 32));
        EXPECT_EQ(buttons.calls[2 * (n - 1) + 1],
                  "pointer " + std::to_string(n) + (installed ? " 99" : " 12"));
    }
    ResetCatalogueState();  // detaches: nothing further reaches the buttons
    // Row 3 is still detected and its path still filled, yet the call count stays at 34.
    DetectProgram(3);
    EXPECT_EQ(buttons.calls.size(), 2u * ProgramCount);
    EXPECT_FALSE(ProgramEntry[3].Path.empty());
}

// 0 and 18 lie just outside rows 1 to 17, and -1 lies below them. Not one of these calls fills any
// record, including ProgramEntry[0].
TEST_F(Catalogue, EntryNumbersOutsideTheCatalogueAreIgnored) {
    DetectProgram(0);
    DetectProgram(18);
    DetectProgram(-1);
    for (const ProgramRecord& r : ProgramEntry) {
        EXPECT_TRUE(r.Name.empty());
    }
}

// Programs installed under Wine: the rows' keys in a prefix's own registry file, as a
// 32-bit installer leaves them, the folders on disk in the letter case Wine gave them.
TEST_F(Catalogue, ProgramsInstalledInAWinePrefixAreFoundInThePrefix) {
    UnsetEnv("WINEPREFIX");  // the machine's own must not count
    const std::string prefix = Native("home/.wine");
    WineBody machine;
    // The machine keys lie under Wow6432Node, as a 32-bit installer writes them, and hold drive
    // paths. easyc.exe's key names a file that is never written, so row 11 stays not installed.
    machine.Key("Software\\Wow6432Node\\Ursa Software\\WinStitch")
        .Text("Appdir", "C:\\Program Files (x86)\\Ursa Software\\WinStitch\\")
        .Key("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Embird 2010")
        .Text("InstallLocation", "\"C:\\Embird10\"")
        .Key(std::string(kAppPaths) + "easyc.exe")  // installed, but its file is gone
        .Text("", "C:\\EasyCross\\easyc.exe");
    WineBody user;
    user.Key("Software\\S & S Computing\\SewWhat-Pro\\Path").Text("Startup", "c:\\SWP");
    MakeWinePrefix(prefix, machine, user);
    // The files on disk differ in letter case from the registry paths, yet the expected paths keep
    // the registry's folder spelling and the catalogue's executable names, such as WinStitch.exe
    // and EMBIRD.EXE.
    WriteFile("home/.wine/drive_c/program files (x86)/ursa software/winstitch/winstitch.exe", "MZ");
    WriteFile("home/.wine/drive_c/embird10/Embird.exe", "MZ");
    // Only the XP executable is present, so row 15 must choose it. The lower-case "c:" in the user
    // value still maps to drive_c.
    WriteFile("home/.wine/drive_c/SWP/SewWhat-ProXP.exe", "MZ");
    RecordedButtons buttons;
    AttachProgramButtons(&buttons);
    Detect();

    // Expected paths are built on the prefix's drive_c folder in Module's form, followed by the
    // drive path's remainder.
    const std::string drive = Module("home/.wine/drive_c");
    std::string expected[ProgramCount + 1];
    expected[8] = drive + "\\Program Files (x86)\\Ursa Software\\WinStitch\\WinStitch.exe";
    expected[14] = drive + "\\Embird10\\EMBIRD.EXE";
    expected[15] = drive + "\\SWP\\SewWhat-ProXP.exe";
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        const bool installed = !expected[n].empty();
        EXPECT_EQ(ProgramEntry[n].Path, expected[n]) << n;
        EXPECT_EQ(buttons.calls[2 * (n - 1)], "face " + std::to_string(n) + " strip " +
                                                  (installed ? "1" : "0") + " x " +
                                                  std::to_string((n - 1) * 32));
    }
    // Nothing was written into the prefix, nor into the menu's own registry.
    EXPECT_EQ(ReadFile("home/.wine/system.reg"), WineHeader("win64") + machine.Str());
}

// Every layer of the registry, the menu's own hive over each Wine prefix in turn, is looked at
// as a registry of its own: a value left behind by a removed program hides no installation in
// a later layer, and the first layer naming a program that is there wins. Row 8 reads
// WinStitch's folder and, where that is empty, WinStitch 2009's; row 1 reads a full path.
TEST_F(Catalogue, TheFirstLayerNamingAProgramThatIsThereWins) {
    // The menu's own hive, then the prefix $WINEPREFIX ("a"), then ~/.wine ("b"). A value
    // "p/..." is a host folder of the tree, "C:\..." a drive path of its prefix.
    struct Layer {
        // A null member leaves that value out of the layer. The two WinStitch values and the App
        // Paths value can each be set on their own.
        const char* winStitch;
        const char* winStitch2009;
        const char* appPath;  // row 1's full path
    };
    struct Case {
        const char* what;
        Layer own, a, b;
        std::vector<const char*> files;
        const char* row8;  // the file found, or null: not installed
        const char* row1;
    };
    // A layer with no values at all, used where a case leaves a prefix empty.
    const Layer none = {nullptr, nullptr, nullptr};
    // The fifth case shows that, within one layer, a non-empty first value naming a missing folder
    // blocks that layer's own fallback. The fourth case shows that the next layer is still
    // consulted.
    const std::vector<Case> cases = {
        {"stale in the own hive, good in a prefix",
         {"p/gone", nullptr, nullptr},
         none,
         {"C:\\WS", nullptr, nullptr},
         {"home/.wine/drive_c/WS/WinStitch.exe"},
         "home/.wine/drive_c/WS/WinStitch.exe",
         nullptr},
        {"stale in the first prefix, good in the second",
         none,
         {"C:\\WS", nullptr, "C:\\V\\Velorin.exe"},
         {"C:\\WS", nullptr, "C:\\V\\Velorin.exe"},
         {"home/.wine/drive_c/WS/WinStitch.exe", "home/.wine/drive_c/V/Velorin.exe"},
         "home/.wine/drive_c/WS/WinStitch.exe",
         "home/.wine/drive_c/V/Velorin.exe"},
        {"good in both prefixes: the first",
         none,
         {"C:\\WS", nullptr, nullptr},
         {"C:\\WS", nullptr, nullptr},
         {"a/drive_c/WS/WinStitch.exe", "home/.wine/drive_c/WS/WinStitch.exe"},
         "a/drive_c/WS/WinStitch.exe",
         nullptr},
        {"stale first value in one prefix, the fallback in the next",
         none,
         {"C:\\WS", nullptr, nullptr},
         {nullptr, "C:\\WS9", nullptr},
         {"home/.wine/drive_c/WS9/WinStitch2009.exe"},
         "home/.wine/drive_c/WS9/WinStitch2009.exe",
         nullptr},
        {"a layer's own fallback is not taken past its stale first value",
         {"p/gone", "p/ws9", nullptr},
         none,
         none,
         {"p/ws9/WinStitch2009.exe"},
         nullptr,
         nullptr},
        {"stale everywhere",
         {"p/gone", nullptr, nullptr},
         {"C:\\WS", nullptr, "C:\\V\\Velorin.exe"},
         {"C:\\WS", nullptr, "C:\\V\\Velorin.exe"},
         {},
         nullptr,
         nullptr},
    };
    namespace fs = std::filesystem;
    // Prefix a comes from WINEPREFIX, and the home/.wine prefix is read after it, which gives the
    // layer order the cases rely on.
    SetEnv("WINEPREFIX", Native("a"));
    for (const Case& c : cases) {
        // All three trees are removed first, so files and registry files of an earlier case cannot
        // make a later one pass.
        for (const char* dir : {"a", "home/.wine", "p"}) {
            fs::remove_all(Native(dir));
        }
        // The own hive drops "Wow6432Node\" from each key: substr(0, 9) keeps "Software\", and
        // substr(21) skips those 9 characters plus the 12 of "Wow6432Node\".
        HiveText own("HKEY_LOCAL_MACHINE");
        WineBody a, b;
        const auto fill = [&](const Layer& layer, const auto& key, const auto& text, bool host) {
            // Values in the own hive are host folders of the tree, so they go through Module;
            // prefix values stay drive paths.
            const auto value = [&](const char* v) { return host ? Module(v) : std::string(v); };
            if (layer.winStitch != nullptr) {
                key("Software\\Wow6432Node\\Ursa Software\\WinStitch");
                text("Appdir", value(layer.winStitch));
            }
            if (layer.winStitch2009 != nullptr) {
                key("Software\\Wow6432Node\\Ursa Software\\WinStitch2009");
                text("Appdir", value(layer.winStitch2009));
            }
            if (layer.appPath != nullptr) {
                // kAppPaths + 9 skips the 9 characters of "Software\", so the key becomes
                // Software\Wow6432Node\Microsoft\...\App Paths\Velorin.exe.
                key(std::string("Software\\Wow6432Node\\") + (kAppPaths + 9) + "Velorin.exe");
                text("", value(layer.appPath));
            }
        };
        // The own hive has no 32-bit view: its keys lie where the catalogue names them.
        fill(
            c.own, [&](const std::string& k) { own.Key(k.substr(0, 9) + k.substr(21)); },
            [&](const std::string& n, const std::string& v) { own.Text(n, v); }, true);
        fill(
            c.a, [&](const std::string& k) { a.Key(k); },
            [&](const std::string& n, const std::string& v) { a.Text(n, v); }, false);
        fill(
            c.b, [&](const std::string& k) { b.Key(k); },
            [&](const std::string& n, const std::string& v) { b.Text(n, v); }, false);
        // Both prefixes get an empty user hive, since rows 8 and 1 are read only from machine
        // keys.
        MakeWinePrefix(Native("a"), a, WineBody());
        MakeWinePrefix(Native("home/.wine"), b, WineBody());
        MakeDirs("p");
        for (const char* file : c.files) {
            WriteFile(file, "MZ");
        }
        // The own layer becomes the machine hive that Detect writes to its file.
        lm_ = own;
        platform::ForgetRegistryReads();
        // Only rows 8 and 1 are detected, so the other rows' results play no part in these cases.
        Detect({8, 1});
        EXPECT_EQ(ProgramEntry[8].Path, c.row8 == nullptr ? "" : Module(c.row8)) << c.what;
        EXPECT_EQ(ProgramEntry[1].Path, c.row1 == nullptr ? "" : Module(c.row1)) << c.what;
    }
}

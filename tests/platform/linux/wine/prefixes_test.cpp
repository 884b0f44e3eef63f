/*
 * Tests Wine prefix discovery against a fake home built in a temporary tree. FindWinePrefixes
 * gathers candidate folders from $WINEPREFIX, ~/.wine, the prefix managers' folders and record
 * files, and Wine's menu entries. It keeps those that IsWinePrefix accepts, drops repeats of the
 * same folder and stops at kMaxWinePrefixes. Each result carries its folder, the wine its manager
 * recorded when that wine is installed, and the names it was also reached by. YamlScalar, a lookup
 * of one YAML value, is tested on its own at the end.
 */
#include "platform/linux/wine/prefixes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/wine/yaml_scalar.h"
#include "tests/support/temp_tree.h"

namespace fs = std::filesystem;
using platform::linux_detail::FindWinePrefixes;
using platform::linux_detail::IsWinePrefix;
using platform::linux_detail::kMaxWinePrefixes;
using platform::linux_detail::YamlScalar;

namespace {

// The first line is the registry signature the prefix check reads; the tests accept "WINE REGISTRY
// Version 2" with LF, CRLF or no line end, and reject other versions, REGEDIT4 and an empty file.
const char kHeader[] =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n";

// Folder and wine of each prefix found, relative to the tree ("" for wine from PATH).
using Found = std::vector<std::pair<std::string, std::string>>;

class WinePrefixTree : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        // Without this, a prefix named by the machine's own $WINEPREFIX would join every result.
        UnsetEnv("WINEPREFIX");  // the machine's own must not count
    }

    // A prefix reduced to what discovery looks at.
    void MakePrefix(const std::string& relative) const {
        MakeDirs(relative + "/drive_c");
        MakeDirs(relative + "/dosdevices");
        WriteFile(relative + "/system.reg", kHeader);
        // Relative to dosdevices, so c: resolves to the prefix's own drive_c.
        fs::create_symlink("../drive_c", Native(relative + "/dosdevices/c:"));
        fs::create_symlink("/", Native(relative + "/dosdevices/z:"));
    }

    // A manager's own wine: an executable file in `install`/bin.
    void MakeWine(const std::string& install) const {
        WriteFile(install + "/bin/wine", "#!/bin/sh\n");
        // owner_all sets read, write and execute for the owner and clears everything else, so the
        // file is executable for the user running the tests.
        fs::permissions(Native(install + "/bin/wine"), fs::perms::owner_all);
    }

    std::string Relative(const std::string& native) const {
        const std::string root = Root() + "/";
        // rfind(root, 0) == 0 is a starts-with test: with root "/t/", "/t/home/.wine" becomes
        // "home/.wine", while "" (wine from PATH) and paths outside the tree stay as they are.
        return native.rfind(root, 0) == 0 ? native.substr(root.size()) : native;
    }

    Found FoundNow() const {
        Found out;
        for (const auto& prefix : FindWinePrefixes()) {
            out.emplace_back(Relative(prefix.folder), Relative(prefix.wine));
        }
        return out;
    }
};

bool RunningAsRoot() {
    return geteuid() == 0;
}

// The expected list gives the discovery order: $WINEPREFIX, ~/.wine, the wineprefixes folder in
// name order (a-tricks before b-tricks, though b-tricks is made first), bottles under share and
// then under .var/app, .PlayOnLinux, lutris game files, .cxoffice, and last the menu entries.
TEST_F(WinePrefixTree, EverySourceInDiscoveryOrder) {
    const std::string data = "home/.local/share";
    MakePrefix("elsewhere/env");
    // The trailing slash is dropped, so the result reads "elsewhere/env".
    SetEnv("WINEPREFIX", Native("elsewhere/env") + "/");
    MakePrefix("home/.wine");
    MakePrefix(data + "/wineprefixes/b-tricks");
    MakePrefix(data + "/wineprefixes/a-tricks");

    // Bottles: the runner a bottle records, when it is installed; "sys-" is the system's.
    MakePrefix(data + "/bottles/bottles/Office");
    WriteFile(data + "/bottles/bottles/Office/bottle.yml",
              "Arch: win64\nName: Office\nRunner: soda-7.0-9\nDXVK: dxvk-2.3\n");
    // Office's Runner names an installed runner, so its wine is runners/soda-7.0-9/bin/wine; the
    // extra DXVK line changes nothing.
    MakeWine(data + "/bottles/runners/soda-7.0-9");
    MakePrefix(data + "/bottles/bottles/System");
    // No runner folder is looked up for this one, so the result's wine stays empty.
    WriteFile(data + "/bottles/bottles/System/bottle.yml", "Runner: sys-wine-9.0\n");
    const std::string flatpak = "home/.var/app/com.usebottles.bottles/data/bottles";
    MakePrefix(flatpak + "/bottles/Games");
    // The single-quoted runner value is read without its quotes.
    WriteFile(flatpak + "/bottles/Games/bottle.yml", "Name: Games\nRunner: 'caffe-9.7'\n");
    MakeWine(flatpak + "/runners/caffe-9.7");

    MakePrefix("home/.PlayOnLinux/wineprefix/Embird");

    // Lutris: the prefix line of each game file, and the wine version it names.
    MakePrefix("home/Games/stitch");
    // The prefix is read from under game: and the wine from wine: version, which names
    // lutris/runners/wine/<version>/bin/wine under the data folder, even though the game file
    // itself sits under .config.
    WriteFile("home/.config/lutris/games/stitch-1700000000.yml",
              "game:\n  exe: " + Native("home/Games/stitch/drive_c/s.exe") + "\n  prefix: \"" +
                  Native("home/Games/stitch") +
                  "\"\n  arch: win64\nsystem: {}\nwine:\n  version: lutris-7.2-2-x86_64\n");
    MakeWine(data + "/lutris/runners/wine/lutris-7.2-2-x86_64");
    MakePrefix("home/Games/other");
    // "~" names the tree's home folder and the trailing comment is dropped; with no wine section,
    // the wine is "".
    WriteFile(data + "/lutris/games/other.yml", "game:\n  prefix: ~/Games/other # moved\n");
    // Only .yml game files are read, so home/Games/notes, although a valid prefix, is never found.
    WriteFile(data + "/lutris/games/notes.txt", "game:\n  prefix: ~/Games/notes\n");
    MakePrefix("home/Games/notes");

    MakePrefix("home/.cxoffice/Bottle");
    MakeWine("home/cxoffice");

    // Wine's menu entries, quoted (a space in the path) and not, in nested folders.
    MakePrefix("desk prefix");
    MakePrefix("desk2");
    WriteFile(data + "/applications/wine/Programs/Stitch/Stitch.desktop",
              "[Desktop Entry]\nName=Stitch\nExec=env WINEPREFIX=\"" + Native("desk prefix") +
                  "\" wine C:\\\\\\\\windows\\\\\\\\command\\\\\\\\start.exe /Unix x.lnk\n"
                  "Type=Application\n");
    // An unquoted value ends at the first space, and the CRLF line end does not become part of the
    // path.
    WriteFile(data + "/applications/wine/unquoted.desktop",
              "[Desktop Entry]\nExec=env WINEPREFIX=" + Native("desk2") + " wine x.exe\r\n");

    const Found expected = {
        {"elsewhere/env", ""},
        {"home/.wine", ""},
        {data + "/wineprefixes/a-tricks", ""},
        {data + "/wineprefixes/b-tricks", ""},
        {data + "/bottles/bottles/Office", data + "/bottles/runners/soda-7.0-9/bin/wine"},
        {data + "/bottles/bottles/System", ""},
        {flatpak + "/bottles/Games", flatpak + "/runners/caffe-9.7/bin/wine"},
        {"home/.PlayOnLinux/wineprefix/Embird", ""},
        {"home/Games/stitch", data + "/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine"},
        {"home/Games/other", ""},
        {"home/.cxoffice/Bottle", "home/cxoffice/bin/wine"},
        {"desk prefix", ""},
        {"desk2", ""},
    };
    EXPECT_EQ(FoundNow(), expected);
}

TEST_F(WinePrefixTree, OnlyWellFormedPrefixesAreAccepted) {
    MakePrefix("real");
    MakeDirs("elsewhere");
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;  // on a good prefix's folder
        bool accepted;
    };
    // Each case makes a good prefix under wineprefixes and spoils one part of it. The accepted
    // ones show that system.reg must be a regular file with a version 2 header, not a link, FIFO
    // or folder, and that dosdevices and the prefix itself must be real folders.
    const Case cases[] = {
        {"good", [](const std::string&) {}, true},
        {"crlf",
         [&](const std::string& p) { WriteFile(p + "/system.reg", "WINE REGISTRY Version 2\r\n"); },
         true},
        {"header-only",
         [&](const std::string& p) { WriteFile(p + "/system.reg", "WINE REGISTRY Version 2"); },
         true},
        {"regedit", [&](const std::string& p) { WriteFile(p + "/system.reg", "REGEDIT4\n"); },
         false},
        {"version-1",
         [&](const std::string& p) { WriteFile(p + "/system.reg", "WINE REGISTRY Version 1\n"); },
         false},
        {"version-23",
         [&](const std::string& p) { WriteFile(p + "/system.reg", "WINE REGISTRY Version 23\n"); },
         false},
        {"empty-reg", [&](const std::string& p) { WriteFile(p + "/system.reg", ""); }, false},
        {"no-reg", [&](const std::string& p) { fs::remove(Native(p + "/system.reg")); }, false},
        {"reg-folder",
         [&](const std::string& p) {
             fs::remove(Native(p + "/system.reg"));
             MakeDirs(p + "/system.reg");
         },
         false},
        {"reg-fifo",
         [&](const std::string& p) {
             fs::remove(Native(p + "/system.reg"));
             // FoundNow still returning with this FIFO in place shows that the check does not wait
             // on it.
             ASSERT_EQ(mkfifo(Native(p + "/system.reg").c_str(), 0600), 0);
         },
         false},
        {"reg-link",
         [&](const std::string& p) {
             fs::remove(Native(p + "/system.reg"));
             // The link ends at a good system.reg, yet the prefix is refused.
             fs::create_symlink(Native("real/system.reg"), Native(p + "/system.reg"));
         },
         false},
        {"no-dosdevices", [&](const std::string& p) { fs::remove_all(Native(p + "/dosdevices")); },
         false},
        {"dosdevices-file",
         [&](const std::string& p) {
             fs::remove_all(Native(p + "/dosdevices"));
             WriteFile(p + "/dosdevices", "");
         },
         false},
        {"dosdevices-link",
         [&](const std::string& p) {
             fs::remove_all(Native(p + "/dosdevices"));
             fs::create_symlink(Native("real/dosdevices"), Native(p + "/dosdevices"));
         },
         false},
        {"folder-file",
         [&](const std::string& p) {
             fs::remove_all(Native(p));
             WriteFile(p, kHeader);
         },
         false},
    };
    const std::string tricks = "home/.local/share/wineprefixes/";
    Found expected;
    for (const Case& c : cases) {
        MakePrefix(tricks + c.name);
        c.spoil(tricks + c.name);
        EXPECT_EQ(IsWinePrefix(Native(tricks + c.name)), c.accepted) << c.name;
    }
    for (const Case& c : cases) {  // in name order, as discovery lists a folder
        if (c.accepted) {
            expected.emplace_back(tricks + c.name, "");
        }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FoundNow(), expected);
    EXPECT_FALSE(IsWinePrefix(Native("missing")));
    EXPECT_FALSE(IsWinePrefix(""));
}

// The user's own link naming the user's own prefix is followed, and the prefix is known by
// the real folder; every other link is refused.
TEST_F(WinePrefixTree, OnlyTheUsersOwnLinkToTheUsersOwnPrefixIsFollowed) {
    if (RunningAsRoot()) {
        ASSERT_EQ(chmod(Root().c_str(), 0755), 0);  // lets another user see the tree
    }
    const std::string tricks = "home/.local/share/wineprefixes/";
    MakeDirs(tricks);
    MakeDirs("disk");
    const auto link = [&](const std::string& target, const std::string& name) {
        fs::create_symlink(target, Native(tricks + name));
    };
    struct Case {
        const char* name;
        std::function<void()> make;  // makes tricks + name
        const char* known;           // the folder found, relative; null: refused
        bool needsRoot;
    };
    const Case cases[] = {
        {"absolute",
         [&] {
             MakePrefix("disk/absolute");
             link(Native("disk/absolute"), "absolute");
         },
         "disk/absolute", false},
        {"relative",
         [&] {
             MakePrefix("disk/relative");
             // Resolved from the wineprefixes folder, the four ".." climb to the tree root, so
             // this names disk/relative.
             link("../../../../disk/relative", "relative");
         },
         "disk/relative", false},
        {"chain",
         [&] {
             MakePrefix("disk/chained");
             fs::create_symlink(Native("disk/chained"), Native("disk/hop"));
             // The link ends at a real prefix but passes through a second link, and only a single
             // hop is followed.
             link(Native("disk/hop"), "chain");
         },
         nullptr, false},
        {"dangling", [&] { link(Native("disk/missing"), "dangling"); }, nullptr, false},
        {"loop", [&] { link(Native(tricks + "loop"), "loop"); }, nullptr, false},
        {"loop-pair",
         [&] {
             fs::create_symlink(Native(tricks + "loop-pair"), Native("disk/pair"));
             link(Native("disk/pair"), "loop-pair");
         },
         nullptr, false},
        {"to-file",
         [&] {
             WriteFile("disk/file", kHeader);
             link(Native("disk/file"), "to-file");
         },
         nullptr, false},
        {"to-plain-folder",
         [&] {
             MakeDirs("disk/plain");
             link(Native("disk/plain"), "to-plain-folder");
         },
         nullptr, false},
        {"to-theirs",
         [&] {
             MakePrefix("disk/theirs");
             // The target belongs to another user, so it is refused even though it is well formed;
             // chown needs root, hence needsRoot.
             ASSERT_EQ(chown(Native("disk/theirs").c_str(), 65534, 65534), 0);
             link(Native("disk/theirs"), "to-theirs");
         },
         nullptr, true},
        {"their-link",
         [&] {
             MakePrefix("disk/mine");
             link(Native("disk/mine"), "their-link");
             // lchown changes the owner of the link itself and leaves the target the user's own;
             // the link is still refused.
             ASSERT_EQ(lchown(Native(tricks + "their-link").c_str(), 65534, 65534), 0);
         },
         nullptr, true},
    };
    Found expected;
    for (const Case& c : cases) {  // in name order, as discovery lists a folder
        if (c.needsRoot && !RunningAsRoot()) {
            continue;  // another user's files need root to make
        }
        c.make();
        EXPECT_EQ(IsWinePrefix(Native(tricks + c.name)), c.known != nullptr) << c.name;
        if (c.known != nullptr) {
            expected.emplace_back(c.known, "");
        }
    }
    std::sort(expected.begin(), expected.end());  // each target is named as its link
    EXPECT_EQ(FoundNow(), expected);
}

TEST_F(WinePrefixTree, ALinkedPrefixIsFoundOnceWithEachNameItWasFoundBy) {
    MakePrefix("disk/wine");
    fs::create_symlink(Native("disk/wine"), Native("home/.wine"));
    SetEnv("WINEPREFIX", Native("disk/wine"));
    fs::create_directories(Native("home/.local/share/wineprefixes"));
    // From the wineprefixes folder this reaches home/.wine, which is itself a link, so "again"
    // reaches the prefix only through a second link.
    fs::create_symlink("../../../.wine", Native("home/.local/share/wineprefixes/again"));
    const auto prefixes = FindWinePrefixes();
    ASSERT_EQ(prefixes.size(), 1u);
    // The prefix is known by its real folder; names holds home/.wine, the link it was found
    // through, but not $WINEPREFIX, which already is the real folder.
    EXPECT_EQ(prefixes[0].folder, Native("disk/wine"));
    const std::vector<std::string> names = {Native("home/.wine")};
    EXPECT_EQ(prefixes[0].names, names);  // the chained link is no name of it
}

TEST_F(WinePrefixTree, AnotherUsersPrefixIsNotAccepted) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    // Wine itself refuses a prefix someone else owns; so does discovery, from either side.
    ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
    MakePrefix("mine");
    MakePrefix("theirs");
    ASSERT_EQ(chown(Native("theirs").c_str(), 65534, 65534), 0);
    EXPECT_TRUE(IsWinePrefix(Native("mine")));
    EXPECT_FALSE(IsWinePrefix(Native("theirs")));
    // The child drops to the other user and checks both prefixes from that side, and its exit code
    // carries what went wrong as bits.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // setgid must come first, since changing the group is no longer allowed once setuid drops
        // root; exit code 10 marks a failed switch.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(10);
        }
        // 0 means the child accepted the prefix it owns and refused root's; accepting both gives 0
        // + 2 = 2, and refusing both gives 1 + 0 = 1.
        _exit((IsWinePrefix(Native("theirs")) ? 0 : 1) + (IsWinePrefix(Native("mine")) ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1 own prefix refused, 2 another's accepted";

    // Found as ~/.wine, another user's prefix is still refused, so nothing is found.
    fs::rename(Native("theirs"), Native("home/.wine"));
    EXPECT_EQ(FoundNow(), Found{});
}

TEST_F(WinePrefixTree, EachPrefixOnceUnderItsFirstNameWithItsManagersWine) {
    const std::string bottle = "home/.local/share/bottles/bottles/Office";
    MakePrefix("home/.wine");
    MakePrefix(bottle);
    WriteFile(bottle + "/bottle.yml", "Runner: soda-7.0-9\n");
    MakeWine("home/.local/share/bottles/runners/soda-7.0-9");
    // The same bottle through $WINEPREFIX, spelt another way; ~/.wine again through a menu
    // entry and through the user's own link to it.
    SetEnv("WINEPREFIX", Native("home/.local/share/bottles/./bottles//Office/"));
    WriteFile("home/.local/share/applications/wine/a.desktop",
              "Exec=env WINEPREFIX=" + Native("home/./.wine") + " wine a.exe\n");
    fs::create_directories(Native("home/.local/share/wineprefixes"));
    fs::create_symlink(Native("home/.wine"), Native("home/.local/share/wineprefixes/link"));
    // The bottle is reached first through $WINEPREFIX, so that spelling is kept, "./" and "//"
    // included but without the trailing slash, while its wine still comes from the runner in
    // bottle.yml; ~/.wine appears once despite its menu entry and link.
    const Found expected = {
        {"home/.local/share/bottles/./bottles//Office",
         "home/.local/share/bottles/runners/soda-7.0-9/bin/wine"},
        {"home/.wine", ""},
    };
    EXPECT_EQ(FoundNow(), expected);
}

TEST_F(WinePrefixTree, AtMostSixtyFourPrefixes) {
    char name[64];
    // Seventy prefixes, p00 to p69; the zero padding keeps name order equal to number order, so
    // the ones kept are p00 through p63.
    for (int i = 0; i < 70; ++i) {
        std::snprintf(name, sizeof name, "home/.local/share/wineprefixes/p%02d", i);
        MakePrefix(name);
    }
    const Found found = FoundNow();
    ASSERT_EQ(found.size(), kMaxWinePrefixes);
    EXPECT_EQ(found.front().first, "home/.local/share/wineprefixes/p00");
    EXPECT_EQ(found.back().first, "home/.local/share/wineprefixes/p63");
}

TEST_F(WinePrefixTree, BrokenOrHostileRecordsGiveNothingAndNeverStall) {
    const std::string data = "home/.local/share";
    // A runner or version that climbs out of the manager's folder names no wine.
    MakeWine("evil");
    MakeDirs(data + "/bottles/runners");
    MakeDirs(data + "/lutris/runners/wine");
    MakePrefix(data + "/bottles/bottles/Climb");
    WriteFile(data + "/bottles/bottles/Climb/bottle.yml", "Runner: ../../../../../evil\n");
    MakePrefix("home/Games/climb");
    WriteFile("home/.config/lutris/games/climb.yml",
              "game:\n  prefix: ~/Games/climb\nwine:\n  version: ../../../../../../evil\n");
    // A game file that is a FIFO, one past the size cap, a prefix only nested deeper.
    ASSERT_EQ(mkfifo(Native("home/.config/lutris/games/fifo.yml").c_str(), 0600), 0);
    MakePrefix("home/Games/huge");
    // The 300 << 10 = 307200 filler bytes put the file past the size cap, and the whole file is
    // skipped, prefix line included, so home/Games/huge is not found.
    WriteFile(data + "/lutris/games/huge.yml",
              "game:\n  prefix: ~/Games/huge\n" + std::string(300 << 10, '#') + "\n");
    MakePrefix("home/Games/deep");
    // A prefix key under options, deeper than game:, is not read.
    WriteFile(data + "/lutris/games/deep.yml", "game:\n  options:\n    prefix: ~/Games/deep\n");
    // Menu entries: an unclosed quote, a relative prefix, a loop of folder links.
    MakePrefix("home/rel");
    // Neither line names a usable prefix: the first quote never closes and the second path is
    // relative, so home/rel is not found.
    WriteFile(data + "/applications/wine/bad.desktop",
              "Exec=env WINEPREFIX=\"" + Native("home/rel") +
                  " wine a.exe\n"
                  "Exec=env WINEPREFIX=home/rel wine a.exe\n");
    fs::create_directories(Native(data + "/applications/wine/loop"));
    // "up" links back to its parent folder, making a loop that the folder walk must get through.
    fs::create_symlink("..", Native(data + "/applications/wine/loop/up"));
    // Entries eight folders down are read, nine are past the bound.
    MakePrefix("deep8");
    MakePrefix("deep9");
    WriteFile(data + "/applications/wine/1/2/3/4/5/6/7/8/e.desktop",
              "Exec=env WINEPREFIX=" + Native("deep8") + " wine a.exe\n");
    WriteFile(data + "/applications/wine/1/2/3/4/5/6/7/8/9/e.desktop",
              "Exec=env WINEPREFIX=" + Native("deep9") + " wine a.exe\n");
    // Only three prefixes are found, and none of them gets a wine.
    const Found expected = {
        {data + "/bottles/bottles/Climb", ""},
        {"home/Games/climb", ""},
        {"deep8", ""},
    };
    EXPECT_EQ(FoundNow(), expected);
}

TEST_F(WinePrefixTree, BottlesAtACustomPathAreFoundThroughTheirPlaceholder) {
    const std::string native = "home/.local/share/bottles";
    const std::string flatpak = "home/.var/app/com.usebottles.bottles/data/bottles";
    // Bottles keeps the prefix, bottle.yml included, at the chosen path, and in its own
    // folder only placeholder.yml, as yaml.dump writes {"Path": ...}.
    MakePrefix("disk/Bottles/Work");
    WriteFile("disk/Bottles/Work/bottle.yml",
              "Arch: win64\nCustom_Path: true\nName: Work\nPath: " + Native("disk/Bottles/Work") +
                  "\nRunner: soda-7.0-9\n");
    MakeWine(native + "/runners/soda-7.0-9");
    WriteFile(native + "/bottles/Work/placeholder.yml",
              "Path: " + Native("disk/Bottles/Work") + "\n");
    // A path yaml.dump has to quote, in the Flatpak folder, with the system's wine.
    MakePrefix("disk/a: b/Play");
    WriteFile("disk/a: b/Play/bottle.yml", "Custom_Path: true\nRunner: sys-wine-9.0\n");
    // The single quotes around a path containing ": " are removed.
    WriteFile(flatpak + "/bottles/Play/placeholder.yml",
              "Path: '" + Native("disk/a: b/Play") + "'\n");
    // An ordinary bottle beside them is read as before.
    MakePrefix(native + "/bottles/Plain");

    // Placeholders that name nothing usable: a relative path, no Path, a FIFO, one past the
    // size cap. Each leaves only its own folder, which is no prefix. The user's own link to
    // a prefix is usable, and the prefix is known by its real folder.
    MakePrefix("disk/target");
    fs::create_symlink(Native("disk/target"), Native("disk/link"));
    WriteFile(native + "/bottles/Relative/placeholder.yml", "Path: disk/target\n");
    WriteFile(native + "/bottles/Link/placeholder.yml", "Path: " + Native("disk/link") + "\n");
    WriteFile(native + "/bottles/NoPath/placeholder.yml", "Name: NoPath\n");
    MakeDirs(native + "/bottles/Fifo");
    ASSERT_EQ(mkfifo(Native(native + "/bottles/Fifo/placeholder.yml").c_str(), 0600), 0);
    WriteFile(native + "/bottles/Huge/placeholder.yml",
              "Path: " + Native("disk/target") + "\n" + std::string(300 << 10, '#') + "\n");

    // The order follows the bottles folder listed by name (Fifo, Huge, Link, NoPath, Plain,
    // Relative, Work), then Play in the Flatpak folder; only Link, Plain and Work yield prefixes
    // there.
    const Found expected = {
        {"disk/target", ""},
        {native + "/bottles/Plain", ""},
        {"disk/Bottles/Work", native + "/runners/soda-7.0-9/bin/wine"},
        {"disk/a: b/Play", ""},
    };
    // From the tree's root the relative path would name a prefix: it must not count.
    const std::string old = fs::current_path().string();
    // The working directory is put back right after discovery, before any check can end the test
    // early.
    ASSERT_EQ(chdir(Root().c_str()), 0);
    const Found found = FoundNow();
    ASSERT_EQ(chdir(old.c_str()), 0);
    EXPECT_EQ(found, expected);
}

TEST_F(WinePrefixTree, PlayOnLinuxPrefixesRunWithTheWineVersionTheyRecord) {
    const std::string pol = "home/.PlayOnLinux";
    // Each wine is installed under wine/linux-<arch>/<version>, and one version exists per arch.
    MakeWine(pol + "/wine/linux-amd64/5.0.3");
    MakeWine(pol + "/wine/linux-x86/4.0");
    MakeWine("evil");
    struct Case {
        const char* name;
        const char* record;  // playonlinux.cfg; nullptr: none
        const char* wine;    // under the PlayOnLinux folder; "": wine from PATH
    };
    // As PlayOnLinux writes them: ARCH when the prefix is made, then VERSION; other keys come
    // with later settings.
    const Case cases[] = {
        {"amd64", "ARCH=amd64\nVERSION=5.0.3\n", "/wine/linux-amd64/5.0.3/bin/wine"},
        {"x86", "ARCH=x86\nVERSION=4.0\nWINEDEBUG=-all\n", "/wine/linux-x86/4.0/bin/wine"},
        {"no-arch", "VERSION=4.0\n", "/wine/linux-x86/4.0/bin/wine"},
        {"first-counts", "ARCH=x86\nVERSION=4.0\nVERSION=5.0.3\n", "/wine/linux-x86/4.0/bin/wine"},
        {"system", "ARCH=amd64\n", ""},
        {"touched", "", ""},
        {"none", nullptr, ""},
        {"not-installed", "ARCH=amd64\nVERSION=9.9\n", ""},
        {"other-arch", "ARCH=amd64\nVERSION=4.0\n", ""},
        {"unknown-arch", "ARCH=x86_64\nVERSION=4.0\n", ""},
        {"climb", "ARCH=x86\nVERSION=../../../../evil\n", ""},
        {"dots", "ARCH=x86\nVERSION=..\n", ""},
        {"arch-climb", "ARCH=x86/../../../..\nVERSION=evil\n", ""},
        {"huge", nullptr, ""},
        {"fifo", nullptr, ""},
    };
    // The cases show that a missing ARCH reads as x86 and the first VERSION wins. No VERSION, or
    // an empty or missing record, means wine from PATH. A version not installed for that arch, an
    // unknown arch, or a value with ".." gives "". The prefix itself is listed in every case.
    Found expected;
    for (const Case& c : cases) {
        const std::string prefix = pol + "/wineprefix/" + c.name;
        MakePrefix(prefix);
        if (c.record != nullptr) {
            WriteFile(prefix + "/playonlinux.cfg", c.record);
        }
        // The expected wine is the tree-relative path under .PlayOnLinux, or "" for wine from
        // PATH.
        expected.emplace_back(prefix, *c.wine == '\0' ? "" : pol + c.wine);
    }
    // Written after the loop because these two cases have no record there; the filler puts the
    // file past the size cap, so the ARCH and VERSION at its start go unused.
    WriteFile(pol + "/wineprefix/huge/playonlinux.cfg",
              "ARCH=x86\nVERSION=4.0\n" + std::string(300 << 10, '#') + "\n");
    ASSERT_EQ(mkfifo(Native(pol + "/wineprefix/fifo/playonlinux.cfg").c_str(), 0600), 0);
    // The case table is not in name order, unlike discovery's listing of the wineprefix folder.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FoundNow(), expected);
}

// YamlScalar(text, section, key) reads one value. Section "" means top-level keys, and any other
// section means its direct children only, so the deeper options/prefix is passed over for game's
// own prefix.
TEST(YamlScalar, KeysOfABlockMapping) {
    const std::string text =
        "# a game\n"
        "name: Stitch # trailing\n"
        "game:\n"
        "  exe: 'it''s.exe'\n"
        "  options:\n"
        "    prefix: /deeper\n"
        "  prefix: \"/a \\\"b\\\"\"\n"
        "  list:\n"
        "  - x\n"
        "wine:\n"
        "  version: {}\n"
        "Runner: soda\r\n"
        "url:http://x\n";
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"", "name", "Stitch"},
        {"", "Runner", "soda"},
        {"game", "exe", "it's.exe"},
        {"game", "prefix", "/a \"b\""},
        {"game", "list", ""},
        {"wine", "version", ""},
        {"", "prefix", ""},
        {"game", "name", ""},
        {"", "url", ""},
        {"missing", "prefix", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(YamlScalar(text, c.section, c.key), c.value) << c.section << "/" << c.key;
    }
    // An unclosed quote gives "" rather than the rest of the line.
    EXPECT_EQ(YamlScalar("game:\n  prefix: '/unclosed\n", "game", "prefix"), "");
    EXPECT_EQ(YamlScalar("", "", "x"), "");
}

}  // namespace

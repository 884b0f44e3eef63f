// The real program as a screen reader finds it: its accessibility tree read over AT-SPI (the
// desktop's accessibility bus, started on a private D-Bus session bus) with the desktop's own
// reader library, on Xvfb with openbox: every control's kind, name, state and actions, in two
// languages, and presses done through the reader.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "internet/internet.h"
#include "tests/support/hive_text.h"
#include "tests/support/menu_on_x.h"
#include "tests/support/temp_tree.h"
#include "tests/support/x_session.h"

namespace {

XSession session;

// One object of the tree as the reader reports it.
struct Object {
    std::string role, name, description;
    std::set<std::string> states;
    std::string actions;  // their names, comma between
    bool Has(const char* state) const { return states.count(state) != 0; }
};

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) {
        parts.push_back(part);
    }
    if (!text.empty() && text.back() == by) {
        parts.emplace_back();
    }
    return parts;
}

std::string Printed(const std::vector<Object>& tree) {
    std::string all;
    for (const Object& o : tree) {
        all += o.role + " | " + o.name + " | " + o.description + " | " + o.actions + "\n";
    }
    return all;
}

// What a control should be to the reader.
struct Expected {
    const char* role;
    std::string name, description;
    bool enabled;
    int checked;  // -1: not a check box; else 0 or 1
    const char* actions;
};

class AccessibleX11Test : public TempTreeTest {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(session.Start()) << "Xvfb and openbox are needed"; }
    static void TearDownTestSuite() { session.Stop(); }
    void SetUp() override {
        TempTreeTest::SetUp();
        SuppressDbusLeakReports();
        SetEnv("PULSE_SERVER", "unix:" + Native("run/no-sound-server"));
        // A private session bus; the accessibility bus is started on it when Qt asks for it,
        // and ends with it.
        MakeDirs("run");
        const std::string address = "unix:path=" + Native("run/bus");
        bus_ = SpawnGroup({"dbus-daemon", "--session", "--nofork", "--address=" + address});
        ASSERT_GT(bus_, 0) << "dbus-daemon is needed";
        ASSERT_TRUE(Eventually([&] { return Exists("run/bus"); }));
        SetEnv("DBUS_SESSION_BUS_ADDRESS", address);
        // The accessibility bus announces itself on the display's root window too; an earlier
        // test's, gone now, must not be taken for this one's.
        RunProgram({"xprop", "-root", "-remove", "AT_SPI_BUS"});
        UnsetEnv("AT_SPI_BUS_ADDRESS");
        // Qt's bridge starts when the desktop says a reader runs; here it is told so directly.
        SetEnv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    void TearDown() override {
        menu_.Stop();
        EndGroup(bus_);
        TempTreeTest::TearDown();
    }

    // The desktop's own python with its AT-SPI library, not whatever python PATH finds.
    bool Reader(const std::vector<std::string>& args, std::string& output) {
        std::vector<std::string> command = {"/usr/bin/python3", VM_TREE_SCRIPT};
        command.insert(command.end(), args.begin(), args.end());
        return RunProgramOutput(command, output);
    }
    std::vector<Object> Tree() {
        std::string dump;
        EXPECT_TRUE(Reader({"dump", std::to_string(menu_.Pid())}, dump)) << "no tree read";
        std::vector<Object> tree;
        for (const std::string& line : Split(dump, '\n')) {
            const std::vector<std::string> f = Split(line, '\t');
            if (f.size() != 5) {
                continue;
            }
            const std::vector<std::string> states = Split(f[3], ',');
            tree.push_back({f[0], f[1], f[2], {states.begin(), states.end()}, f[4]});
        }
        return tree;
    }
    bool Press(const std::string& name) {
        std::string ignored;
        return Reader({"press", std::to_string(menu_.Pid()), name}, ignored);
    }
    static const Object* Find(const std::vector<Object>& tree, const std::string& name) {
        const auto at =
            std::find_if(tree.begin(), tree.end(), [&](const Object& o) { return o.name == name; });
        return at == tree.end() ? nullptr : &*at;
    }
    // Waits until the tree holds an object of that name; the tree then.
    std::vector<Object> TreeWith(const std::string& name) {
        std::vector<Object> tree;
        Eventually([&] { return Find(tree = Tree(), name) != nullptr; }, 10000);
        return tree;
    }
    static void Check(const std::vector<Object>& tree, const Expected& e) {
        SCOPED_TRACE(e.name);
        const Object* o = Find(tree, e.name);
        ASSERT_NE(o, nullptr) << "not in the tree:\n" << Printed(tree);
        EXPECT_EQ(o->role, e.role);
        EXPECT_EQ(o->description, e.description);
        EXPECT_TRUE(o->Has("showing"));
        EXPECT_EQ(o->Has("enabled"), e.enabled);
        if (e.checked >= 0) {
            EXPECT_EQ(o->Has("checked"), e.checked == 1);
        } else {
            EXPECT_FALSE(o->Has("checked"));
        }
        EXPECT_EQ(o->actions, e.actions);
    }

    pid_t bus_ = -1;
    MenuOnX menu_{session};
};

TEST_F(AccessibleX11Test, EveryControlHasItsKindNameStateAndActionInTheChosenLanguage) {
    // Program 1 is installed; the others are not.
    WriteFile("bin/Velorin.exe", "#!/bin/sh\n");
    HiveText machine("HKEY_LOCAL_MACHINE");
    machine.Key("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Velorin.exe")
        .Text("", Native("bin/Velorin.exe"));
    WriteFile(HiveFile("HKEY_LOCAL_MACHINE"), machine.Str());

    ASSERT_TRUE(menu_.Start({VM_MENU_BINARY})) << "the emblem did not appear";

    // Closed: the window named by the program, holding the emblem, a button that opens it.
    std::vector<Object> tree = TreeWith("Open the stitching menu");
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front().name, "VelorinMenu") << Printed(tree);
    Check(tree, {"push button", "Open the stitching menu", "", true, -1, "Press"});

    // Pressed through the reader, it opens like a click.
    ASSERT_TRUE(Press("Open the stitching menu"));
    platform::Point open;
    ASSERT_TRUE(menu_.MovedFrom(menu_.Closed(), open)) << "the panel did not open";

    const std::string contact = std::string("Questions or ideas? Write to us: ") + MakerContact;
    tree = TreeWith("Close the menu");
    const Expected english[] = {
        {"push button", "Close the menu", "", true, -1, "Press"},
        {"push button", "Quit VelorinMenu", "", true, -1, "Press"},
        {"push button", "Velorin Viewer & Converter", "Start «Velorin Viewer & Converter»", true,
         -1, "Press"},
        {"push button", "PCStitch 7", "«PCStitch 7» is not installed on this computer", false, -1,
         "Press"},
        {"check box", "Stays in front of other windows: off", "", true, 0, "Toggle"},
        {"check box", "Sounds: on", "", true, 1, "Toggle"},
        {"check box", "Starts when you log on: off", "", true, 0, "Toggle"},
        {"push button", "Click a square to choose where the menu sits", "", true, -1, "Press"},
        {"push button", "No update available", "", false, -1, "Press"},
        {"label", "Write to us", contact, true, -1, ""},
        {"label", "Happy stitching!", contact, true, -1, ""},
        {"list", "Choose your language", "", true, -1, ""},
    };
    for (const Expected& e : english) {
        Check(tree, e);
    }

    // Every control shown has a name and a kind: 17 programs, 9 vendors and 2 banners (links),
    // the language list's entries by their languages.
    int programs = 0, links = 0;
    for (const Object& o : tree) {
        if (!o.Has("showing")) {
            continue;
        }
        SCOPED_TRACE(o.role + " " + o.name);
        EXPECT_FALSE(o.name.empty()) << Printed(tree);
        EXPECT_NE(o.role, "filler");
        EXPECT_NE(o.role, "unknown");
        if (o.role == "link") {
            ++links;
            EXPECT_NE(o.name.find('.'), std::string::npos) << "a web address";
            EXPECT_EQ(o.actions, "Press");
        }
        programs += o.description.find("«") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(programs, 17);
    EXPECT_EQ(links, 11);
    const Object* englishEntry = Find(tree, "English");
    ASSERT_NE(englishEntry, nullptr) << Printed(tree);
    EXPECT_EQ(englishEntry->role, "list item");

    // A setting pressed through the reader changes, and says so.
    ASSERT_TRUE(Press("Sounds: on"));
    tree = TreeWith("Sounds: off");
    Check(tree, {"check box", "Sounds: off", "", true, 0, "Toggle"});

    // The user chooses another language in the list: every name follows it.
    std::string centre;
    ASSERT_TRUE(Reader({"centre", std::to_string(menu_.Pid()), "Deutsch"}, centre));
    int x = 0, y = 0;
    std::istringstream(centre) >> x >> y;
    ASSERT_TRUE(MenuOnX::ClickAt({x, y}));
    tree = TreeWith("VelorinMenu beenden");
    const std::string kontakt =
        std::string("Fragen oder Ideen? Schreiben Sie uns: ") + MakerContact;
    const Expected german[] = {
        {"push button", "Menü schließen", "", true, -1, "Press"},
        {"push button", "VelorinMenu beenden", "", true, -1, "Press"},
        {"push button", "Velorin Viewer & Converter", "«Velorin Viewer & Converter» starten", true,
         -1, "Press"},
        {"push button", "PCStitch 7", "«PCStitch 7» ist auf diesem Computer nicht installiert",
         false, -1, "Press"},
        {"check box", "Bleibt vor anderen Fenstern: aus", "", true, 0, "Toggle"},
        {"check box", "Töne: aus", "", true, 0, "Toggle"},
        {"check box", "Startet bei der Anmeldung: aus", "", true, 0, "Toggle"},
        {"push button", "Klicken Sie auf ein Feld, um den Platz des Menüs zu wählen", "", true, -1,
         "Press"},
        {"push button", "Kein Update verfügbar", "", false, -1, "Press"},
        {"label", "Schreiben Sie uns", kontakt, true, -1, ""},
        {"label", "Viel Freude beim Sticken!", kontakt, true, -1, ""},
        {"list", "Sprache wählen", "", true, -1, ""},
    };
    for (const Expected& e : german) {
        Check(tree, e);
    }
    EXPECT_EQ(Find(tree, "Quit VelorinMenu"), nullptr) << "an English name stayed";
}

}  // namespace

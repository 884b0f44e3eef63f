// The start-up on the real form under the offscreen platform, with the maker's test server
// behind the proxy variables: the order of its steps as far as their results show it.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/launch_handlers.h"
#include "app/main_window.h"
#include "app/program_state.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "app/startup.h"
#include "internet/internet.h"
#include "lang/lang_text.h"
#include "platform/form.h"
#include "platform/win_types.h"
#include "tests/internet/maker_server.h"
#include "tests/startup/startup_support.h"
#include "tests/support/temp_tree.h"
#include "window/main_form.h"
#include "window/window_state.h"

namespace {

namespace fs = std::filesystem;

// Created by the first SetUp and shared by every later test; only Environment::TearDown releases
// them, the application first.
std::unique_ptr<platform::FormApplication> application;
std::unique_ptr<MakerServer> server;

// The application and the server live to the end of the run; Qt does not survive the
// process's own teardown.
class Environment : public ::testing::Environment {
  public:
    void TearDown() override {
        application.reset();
        server.reset();
    }
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// The executable folder F:\BASIC32 in any letter case maps to F:\Crovane\VelorinMenu; a folder
// below it, another drive, another path or an empty text maps to itself.
TEST(ProgramFolderFor, TheBuildFolderInAnyCaseMeansTheDevelopmentLayout) {
    const struct {
        const char* executable;
        const char* program;
    } cases[] = {
        {"F:\\BASIC32", "F:\\Crovane\\VelorinMenu"},
        {"f:\\basic32", "F:\\Crovane\\VelorinMenu"},
        {"F:\\Basic32", "F:\\Crovane\\VelorinMenu"},
        {"F:\\BASIC32\\bin", "F:\\BASIC32\\bin"},
        {"C:\\BASIC32", "C:\\BASIC32"},
        {"\\usr\\lib\\velorinmenu", "\\usr\\lib\\velorinmenu"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramFolderFor(c.executable), c.program) << c.executable;
    }
}

TEST(IsInstallSwitch, TheWholeTextWithoutQuotesIsSlashI) {
    const struct {
        const char* text;
        bool install;
    } cases[] = {
        {"/I", true},     {"/i", true},   {"\"/I\"", true}, {"\"/i", true},
        {"/\"I\"", true}, {"/Ix", false}, {"/I /I", false}, {" /I", false},
        {"/I ", false},   {"-I", false},  {"I", false},     {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInstallSwitch(c.text), c.install) << c.text;
    }
}

class StartupFormTest : public TempTreeTest {
  protected:
    void SetUp() override {
        if (!application) {
            // The offscreen platform must be set before the application is created, which happens
            // once for the whole run.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // static, so argc and argv stay valid for the application kept across tests.
            static int argc = 1;
            static char name[] = "startup_form_test";
            static char* argv[] = {name, nullptr};
            application = platform::CreateFormApplication(argc, argv);
        }
        if (!server) {
            server = std::make_unique<MakerServer>();
            ASSERT_TRUE(server->Start());
        }
        // Runs after the shared objects exist; every test then starts from the same server state:
        // no behaviour, no recorded requests, "counted" for the run ping and an update list at
        // 10200.
        TempTreeTest::SetUp();
        server->SetBehaviour("");
        server->ClearRequests();
        server->Serve("/_menu-run", "counted\n");
        server->Serve("/_updates.dat", UpdateListAt(10200));
        // A fresh window for each test, destroyed in TearDown before the temporary tree goes.
        window_ = std::make_unique<MainWindow>(*application);
    }
    void TearDown() override {
        window_.reset();
        TempTreeTest::TearDown();
    }
    void WriteSettings(const std::string& language) const {
        // PlaySnds=NO keeps start-ups in these tests silent; lines end in CRLF.
        WriteFile("home/.config/VelorinMenu/VelorinMenu.cfg",
                  "[Velorin Menu]\r\nLanguage=\"" + language + "\"\r\nPlaySnds=NO\r\n");
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(StartupFormTest, TheWindowIsReadyBeforeAnyRequestAndThePingsShowNoProgress) {
    // The update list arrives empty, so only a ping bound to the label could write to it.
    server->SetBehaviour("/_updates.dat empty");
    const std::string before = Main->LblUpd->Text();
    ASSERT_TRUE(MainLoad());
    // MainLoad sends no request; StartupRequests then sends the run ping before asking for the
    // update list, and the ping's reply lands in tmp/VelorinMenu/_log.
    EXPECT_TRUE(GetPaths(*server).empty()) << "a request before the window appeared";
    EXPECT_TRUE(Main->Tim->Enabled());
    EXPECT_EQ(CurrentShape, 0);
    StartupRequests();
    EXPECT_EQ(GetPaths(*server), (std::vector<std::string>{"/_menu-run", "/_updates.dat"}));
    EXPECT_EQ(ReadFile("tmp/VelorinMenu/_log"), "counted\n");
    EXPECT_EQ(Main->LblUpd->Text(), before) << "a ping wrote its progress";

    // Bound by then: a later download shows its progress in the label (message 8).
    ASSERT_TRUE(DownloadFile(BaseUrl + "_menu-run", TempFolder + "\\_log"));
    EXPECT_EQ(Main->LblUpd->Text(), LangText(8, "", "8", "0", "", false));
}

TEST_F(StartupFormTest, FoldersSettingsLanguageAndItsSelection) {
    WriteSettings("Deutsch");
    ASSERT_TRUE(MainLoad());
    // The settings and temporary folders follow the tree's HOME and TMPDIR, and the languages and
    // sounds folders sit under ProgramFolder.
    EXPECT_EQ(SettingsFile, Module("home/.config/VelorinMenu/VelorinMenu.cfg"));
    EXPECT_EQ(TempFolder, Module("tmp/VelorinMenu"));
    EXPECT_EQ(LanguagesFolder, ProgramFolder + "\\Languages");
    EXPECT_EQ(SoundsFolder, ProgramFolder + "\\Sounds");
    EXPECT_FALSE(Settings.PlaySnds) << "the file was read over the defaults";
    EXPECT_EQ(Settings.Language, "Deutsch");
    ASSERT_GE(Main->Lng->SelectedIndex(), 0);
    // Language list entries carry a leading space, so the stored "Deutsch" appears as " Deutsch".
    EXPECT_EQ(Main->Lng->Item(Main->Lng->SelectedIndex()), " Deutsch");
    EXPECT_FALSE(SelectingLanguage);
    // The texts are the language's, applied after it was loaded.
    EXPECT_EQ(Main->Btn(0).ToolTip(), LangText(3, "", "", "", "", true));
    // Text 3 is supplied by the loaded language rather than the placeholder form.
    EXPECT_NE(LangText(3), "0003?");
    EXPECT_EQ(Main->picShape(0).ToolTip(), LangText(1, "", "", "", "", true));
}

TEST_F(StartupFormTest, AMissingLanguageFallsBackToEnglishAndSelectsIt) {
    WriteSettings("Klingon");
    ASSERT_TRUE(MainLoad());
    // An unknown language name is replaced by English in the settings as well as in the selection.
    EXPECT_EQ(Settings.Language, "English");
    ASSERT_GE(Main->Lng->SelectedIndex(), 0);
    EXPECT_EQ(Main->Lng->Item(Main->Lng->SelectedIndex()), " English");
    // Each entry is a space and a file's name, sorted.
    for (int i = 0; i + 1 < Main->Lng->Count(); ++i) {
        EXPECT_EQ(Main->Lng->Item(i)[0], ' ');
        // Each entry is checked against the next one, so the list is strictly ascending with no
        // duplicates.
        EXPECT_LT(Main->Lng->Item(i), Main->Lng->Item(i + 1));
    }
}

TEST_F(StartupFormTest, ANewerVersionListedMakesAnUpdateAvailableOnceTheListArrives) {
    // 10300 is listed above the 10200 the other tests serve.
    server->Serve("/_updates.dat", UpdateListAt(10300));
    ASSERT_TRUE(MainLoad());
    // Before the list arrives the button keeps tooltip 8192; after StartupRequests it shows 8193.
    EXPECT_FALSE(UpdateAvailable);
    EXPECT_EQ(Main->BtnUpd->ToolTip(), LangText(8192, "", "", "", "", true));
    StartupRequests();
    EXPECT_TRUE(UpdateAvailable);
    EXPECT_TRUE(Main->Tim->Enabled());
    EXPECT_EQ(Main->BtnUpd->ToolTip(), LangText(8193, "", "", "", "", true));
}

TEST_F(StartupFormTest, ThisVersionListedIsNoUpdate) {
    ASSERT_TRUE(MainLoad());
    StartupRequests();
    // With the default 10200 list nothing changes: no update and tooltip 8192.
    EXPECT_FALSE(UpdateAvailable);
    EXPECT_EQ(Main->BtnUpd->ToolTip(), LangText(8192, "", "", "", "", true));
}

TEST_F(StartupFormTest, TheWindowStartsClosedWithItsTimerRunning) {
    ASSERT_TRUE(MainLoad());
    EXPECT_EQ(CurrentShape, 0);
    EXPECT_TRUE(Main->picShape(0).Visible());
    EXPECT_FALSE(Main->picShape(1).Visible());
    EXPECT_FALSE(Main->Lng->Visible());
    EXPECT_TRUE(Main->Tim->Enabled());
    // The first toggle was silent, and the next one sounds.
    EXPECT_EQ(ToggleSound, 3);
}

TEST_F(StartupFormTest, NoServerChangesNothingButTheUpdateSignal) {
    // Every request goes through a proxy that refuses, so start-up runs with no server.
    setenv("https_proxy", MakerServer::RefusingProxy().c_str(), 1);
    const bool loaded = MainLoad();
    if (loaded) {
        StartupRequests();
    }
    // The proxy is restored before the first ASSERT, so a failure here does not leave later tests
    // without the server.
    setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(server->Port())).c_str(), 1);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(UpdateAvailable);
    // The temporary folder is still made, but no ping reply is written to it.
    EXPECT_FALSE(Exists("tmp/VelorinMenu/_log"));
    EXPECT_TRUE(Exists("tmp/VelorinMenu"));
    EXPECT_EQ(CurrentShape, 0);
}

TEST_F(StartupFormTest, WithoutAFolderOfItsOwnItSaysSoOnceAndGoesOnWithoutTheRoot) {
    std::string deep = "deep/";
    // Adds 51-character levels until the native path is more than 20 past MAX_PATH.
    while (Native(deep).size() < platform::MAX_PATH + 20) {
        deep += std::string(50, 'd') + "/";
    }
    MakeDirs(deep + "tmp");
    MakeDirs(deep + "home");
    WriteFile("Downloads/photo.jpg", "keep");
    // The root check only applies when /VelorinMenu did not already exist.
    const bool rootFolderBefore = fs::exists("/VelorinMenu");
    const struct {
        const char* what;
        std::function<void()> arrange;
        bool settings;
        bool temp;
        std::string line;
    } cases[] = {
        {"TMPDIR too long", [&] { SetEnv("TMPDIR", Native(deep + "tmp")); }, true, false,
         "VelorinMenu: no private temporary folder: updates are not downloaded"},
        {"HOME too long",
         [&] {
             // Without XDG_CONFIG_HOME the settings folder follows HOME into the deep path.
             UnsetEnv("XDG_CONFIG_HOME");
             SetEnv("HOME", Native(deep + "home"));
         },
         false, true, "VelorinMenu: no settings folder: settings are not saved"},
        {"both",
         [&] {
             SetEnv("TMPDIR", Native(deep + "tmp"));
             UnsetEnv("XDG_CONFIG_HOME");
             SetEnv("HOME", Native(deep + "home"));
         },
         false, false,
         "VelorinMenu: no settings folder and no private temporary folder: settings are not "
         "saved and updates are not downloaded"},
        {"the program's temporary folder is a link to Downloads",
         [&] { fs::create_directory_symlink(Native("Downloads"), Native("tmp/VelorinMenu")); },
         true, false, "VelorinMenu: no private temporary folder: updates are not downloaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over: window and program state dropped, the three variables pointed
        // back into the tree, and tmp/VelorinMenu (or the link a previous case made) removed.
        window_.reset();
        ResetProgramState();
        SetEnv("TMPDIR", Native("tmp"));
        SetEnv("HOME", Native("home"));
        SetEnv("XDG_CONFIG_HOME", Native("home/.config"));
        fs::remove(Native("tmp/VelorinMenu"));
        window_ = std::make_unique<MainWindow>(*application);
        server->ClearRequests();
        // The case's own change comes after the reset, so it alone differs from a normal start.
        c.arrange();

        // Only what MainLoad writes to standard error is captured, and only lines starting
        // "VelorinMenu:" are kept, so exactly one such line must appear.
        testing::internal::CaptureStderr();
        const bool loaded = MainLoad();
        std::istringstream said(testing::internal::GetCapturedStderr());
        ASSERT_TRUE(loaded);
        StartupRequests();
        std::vector<std::string> lines;
        for (std::string line; std::getline(said, line);) {
            if (line.rfind("VelorinMenu:", 0) == 0) {
                lines.push_back(line);
            }
        }
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        // An empty SettingsFile or TempFolder is how a folder that could not be used shows.
        EXPECT_EQ(SettingsFile.empty(), !c.settings) << SettingsFile;
        EXPECT_EQ(TempFolder.empty(), !c.temp) << TempFolder;
        // Start-up went on to its end: the run ping was sent, the window waits closed.
        ASSERT_FALSE(GetPaths(*server).empty());
        EXPECT_EQ(GetPaths(*server).front(), "/_menu-run");
        EXPECT_TRUE(Main->Tim->Enabled());
        // A button click after start-up must not write into Downloads through the link, nor create
        // a folder at the root.
        ButtonClick(0);
        EXPECT_EQ(ReadFile("Downloads/photo.jpg"), "keep");
        if (!rootFolderBefore) {
            EXPECT_FALSE(fs::exists("/VelorinMenu")) << "a folder at the root of the disk";
        }
    }
}

}  // namespace

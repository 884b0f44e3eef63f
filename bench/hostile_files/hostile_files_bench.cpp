// The start-up work that reads outside files, over hostile files beside ordinary ones of the
// same size: program detection (22 registry reads) over an HKLM hive, and loading a language
// plus the texts the window asks for at start-up.
//   hostile_files_bench [runs] [hostile hive MiB]
// Every case runs in a child process of its own, so that its peak resident size and its CPU
// time (from wait4) are its own; a child doing nothing gives the base that is subtracted from
// the peak. Prints the median wall time and CPU time and the largest peak of each case.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "app/settings.h"
#include "bench/bench_figures.h"
#include "bench/registry/wine_prefix_text.h"
#include "catalogue/catalogue.h"
#include "lang/lang_text.h"
#include "lang/load_language.h"
#include "lang/message_numbers.h"
#include "platform/paths.h"
#include "tests/support/hive_text.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct Sample {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the whole child
    long peakKiB = 0;
    bool ok = false;
};

// Runs work in a child; its wall time comes back through a pipe, its peak from wait4.
Sample InChild(const std::function<void()>& work) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(600);  // a landed build may take minutes over the hostile language
        const double t0 = Now();
        work();
        const double t = Now() - t0;
        (void)!write(fds[1], &t, sizeof t);
        _exit(0);
    }
    close(fds[1]);
    Sample s;
    const bool got = read(fds[0], &s.seconds, sizeof s.seconds) == sizeof s.seconds;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    s.peakKiB = usage.ru_maxrss;
    s.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    s.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return s;
}

void Detect() {
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        DetectProgram(n);
    }
}

// The language as start-up gives it to the window: every used number, and the tooltips of
// the seventeen program buttons (found or not) with their names.
void LoadAndLookUp(const std::string& language) {
    Settings.Language = language;
    LoadLanguage();
    std::size_t total = 0;
    for (const UsedMessage& used : UsedMessages) {
        total += LangText(used.Id, used.Placeholders >= 1 ? "3" : "",
                          used.Placeholders >= 2 ? "1 234" : "",
                          used.Placeholders >= 3 ? "5 678 901" : "", "", true)
                     .size();
    }
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        total += LangText(n % 2 ? 4 : 5, "\u00ABViewer\u00BB", "", "", "", true).size();
    }
    if (total == 0) {
        _exit(1);
    }
}

HiveText CatalogueHive(const fs::path& root) {
    HiveText lm("HKEY_LOCAL_MACHINE");
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        const CatalogueRow& row = ProgramCatalogue[n - 1];
        if (std::string(row.first.root) != "HKLM") {
            continue;
        }
        const fs::path dir = root / "programs" / std::to_string(n);
        const std::string exe = row.first.executable ? row.first.executable : "prog.exe";
        Write(dir / exe, "MZ");
        const std::string folder = platform::ToModulePath(dir.string());
        lm.Key(row.first.key)
            .Text(row.first.valueName, row.first.executable ? folder : folder + "\\" + exe);
    }
    return lm;
}

// Unrelated keys with two values each, as installers leave them.
std::string OrdinaryHive(const fs::path& root, std::size_t bytes) {
    HiveText lm = CatalogueHive(root);
    for (int i = 0; lm.Str().size() < bytes; ++i) {
        for (int k = 0; k < 1000; ++k, ++i) {
            lm.Key("Software\\Vendor " + std::to_string(i % 100) + "\\Product " + std::to_string(i))
                .Text("InstallLocation", "C:\\Program Files\\Product " + std::to_string(i))
                .Line("\"Flags\"=dword:00000001");
        }
    }
    return lm.Str();
}

// Sections of 500 levels, each level a new key of one character.
std::string HostileHive(const fs::path& root, std::size_t bytes) {
    std::string levels;
    for (int k = 0; k < 500; ++k) {
        levels += "\\a";
    }
    std::string text = CatalogueHive(root).Str();
    text.reserve(bytes + 2048);
    for (int i = 0; text.size() < bytes; ++i) {
        text += "[HKEY_LOCAL_MACHINE\\" + std::to_string(i) + levels + "]\r\n";
    }
    return text;
}

std::string LanguageHead() {
    std::string text;
    for (const UsedMessage& used : UsedMessages) {
        char id[8];
        std::snprintf(id, sizeof id, "%04X", static_cast<unsigned>(used.Id) & 0xFFFFu);
        text += std::string(id) + "\r\nText of message " + id + " %1 %2 %3\r\n";
    }
    return text + "FFFF\r\n";
}

// Many messages of plain text, each an id line and a line of text.
std::string OrdinaryLanguage(std::size_t bytes) {
    std::string text = "; ordinary\r\n";
    for (unsigned id = 0x3000; text.size() < bytes; ++id) {
        char line[8];
        std::snprintf(line, sizeof line, "%04X", id & 0x7FFFu);
        text += std::string(line) + "\r\nA message of ordinary length, with %1 in it.\r\n";
    }
    return text + LanguageHead();
}

// Messages 0004 and 0005 (given a placeholder at every start) made of distinct choice groups.
std::string HostileLanguage(std::size_t bytes) {
    std::string groups;
    for (int i = 0; groups.size() < bytes / 2; ++i) {
        groups += "@1(one" + std::to_string(i) + ",many" + std::to_string(i) + ")\r\n";
    }
    std::string text = "0004\r\n" + groups + "0005\r\n" + groups;
    return text + LanguageHead();
}

// Wine's system.reg of the catalogue with sections of 500 levels, each level a new key.
std::string HostileWineDeep(std::size_t bytes) {
    std::string levels;
    for (int k = 0; k < 500; ++k) {
        levels += "\\\\a";
    }
    std::string text = MakeWinePrefixText(CatalogueQueries(), 0).system;
    text.reserve(bytes + 2048);
    for (int i = 0; text.size() < bytes; ++i) {
        text += "[" + std::to_string(i) + levels + "] 1797177822\n";
    }
    return text;
}

// Wine's system.reg of the catalogue where one value line, in the first key looked up, is
// the whole file, and the 32-bit view is a link into a loop of 4096 links.
std::string HostileWineLine(std::size_t bytes) {
    std::string text = MakeWinePrefixText(CatalogueQueries(), 0).system;
    const std::string key =
        "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Velorin.exe]";
    const std::size_t at = text.find('\n', text.find(key)) + 1;
    std::string huge = "\"Huge\"=\"";
    huge.append(bytes > text.size() ? bytes - text.size() : 0, 'x');
    text.insert(at, huge + "\"\n");
    text +=
        WineKey("Software\\Wow6432Node", "") + WineLink("\\Registry\\Machine\\Software\\Loop\\L0");
    for (int i = 0; i < 4096; ++i) {
        text += WineKey("Software\\Loop\\L" + std::to_string(i), "") +
                WineLink("\\Registry\\Machine\\Software\\Loop\\L" + std::to_string((i + 1) % 4096));
    }
    return text;
}

struct Case {
    const char* name;
    std::function<void()> work;
    std::uintmax_t fileBytes;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::size_t bigMiB = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 60;

    std::string tmpl = (fs::temp_directory_path() / "hostile_files_bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        return 1;
    }
    const fs::path root = tmpl;
    setenv("HOME", (root / "home").c_str(), 1);
    const fs::path langs = root / "Languages";
    LanguagesFolder = platform::ToModulePath(langs.string());
    const auto hivePath = [&](const char* name) {
        return root / name / "VelorinMenu/registry/HKEY_LOCAL_MACHINE.reg";
    };
    // The files are made in a child, so that the memory that making them took is not left
    // resident in this process for every case's child to reuse unseen.
    const Sample made = InChild([&] {
        fs::create_directories(langs);
        fs::copy_file(fs::path(VM_SHIPPED_LANGUAGES) / "English.lng", langs / "English.lng");
        Write(langs / "Ordinary.lng", OrdinaryLanguage(690 << 10));
        Write(langs / "Hostile.lng", HostileLanguage(690 << 10));
        Write(hivePath("small"), CatalogueHive(root).Str());
        Write(hivePath("ordinary"), OrdinaryHive(root, 4 << 20));
        Write(hivePath("hostile"), HostileHive(root, 4 << 20));
        if (bigMiB > 0) {
            Write(hivePath("large"), HostileHive(root, bigMiB << 20));
        }
        const WinePrefixText wine = MakeWinePrefixText(CatalogueQueries(), 9000);
        Write(root / "wine-ordinary/system.reg", wine.system);
        Write(root / "wine-ordinary/user.reg", wine.user);
        Write(root / "wine-ordinary-4/system.reg",
              MakeWinePrefixText(CatalogueQueries(), 22000).system);
        Write(root / "wine-deep/system.reg", HostileWineDeep(4 << 20));
        Write(root / "wine-line/system.reg", HostileWineLine(4 << 20));
        if (bigMiB > 0) {
            Write(root / "wine-deep-large/system.reg", HostileWineDeep(bigMiB << 20));
            Write(root / "wine-line-large/system.reg", HostileWineLine(bigMiB << 20));
        }
    });
    if (!made.ok) {
        return 1;
    }
    // One data folder per hive, chosen in the child by XDG_DATA_HOME.
    const auto detectIn = [&](const char* name) {
        return [&root, name] {
            setenv("XDG_DATA_HOME", (root / name).c_str(), 1);
            Detect();
        };
    };
    const auto load = [](const char* language) { return [language] { LoadAndLookUp(language); }; };

    std::vector<Case> cases;
    cases.push_back({"nothing (base)", [] {}, 0});
    cases.push_back({"hive: catalogue only", detectIn("small"), fs::file_size(hivePath("small"))});
    cases.push_back(
        {"hive: ordinary 4 MiB", detectIn("ordinary"), fs::file_size(hivePath("ordinary"))});
    cases.push_back(
        {"hive: hostile 4 MiB", detectIn("hostile"), fs::file_size(hivePath("hostile"))});
    if (bigMiB > 0) {
        cases.push_back(
            {"hive: hostile large", detectIn("large"), fs::file_size(hivePath("large"))});
    }
    const auto wineIn = [&root](const char* name) {
        return [&root, name] { LookUpInWinePrefix(root / name, CatalogueQueries()); };
    };
    const auto wineSize = [&root](const char* name) {
        return fs::file_size(root / name / "system.reg");
    };
    for (const char* name : {"wine-ordinary", "wine-ordinary-4", "wine-deep", "wine-line",
                             "wine-deep-large", "wine-line-large"}) {
        if (fs::exists(root / name)) {
            cases.push_back({name, wineIn(name), wineSize(name)});
        }
    }
    cases.push_back(
        {"language: English.lng", load("English"), fs::file_size(langs / "English.lng")});
    cases.push_back(
        {"language: ordinary 690 KiB", load("Ordinary"), fs::file_size(langs / "Ordinary.lng")});
    cases.push_back(
        {"language: hostile 690 KiB", load("Hostile"), fs::file_size(langs / "Hostile.lng")});

    double load1 = 0;
    double load5 = 0;
    double load15 = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load1, &load5, &load15) != 3) {
            load1 = load5 = load15 = 0;
        }
        std::fclose(f);
    }
    std::printf("load average before: %.2f %.2f %.2f; %d runs a case\n", load1, load5, load15,
                runs);
    std::printf("%-28s %12s %12s %12s %14s %s\n", "case", "file bytes", "median ms", "CPU ms",
                "peak - base", "");
    long base = 0;
    for (const Case& c : cases) {
        std::vector<double> times;
        std::vector<double> cpu;
        long peak = 0;
        bool ok = true;
        for (int r = 0; r < runs; ++r) {
            const Sample s = InChild(c.work);
            ok = ok && s.ok;
            times.push_back(s.seconds);
            cpu.push_back(s.cpuSeconds);
            peak = std::max(peak, s.peakKiB);
        }
        std::sort(times.begin(), times.end());
        std::sort(cpu.begin(), cpu.end());
        if (base == 0) {
            base = peak;
        }
        std::printf("%-28s %12ju %12.2f %12.2f %10.1f MiB %s\n", c.name, c.fileBytes,
                    times[times.size() / 2] * 1e3, cpu[cpu.size() / 2] * 1e3,
                    static_cast<double>(peak - base) / 1024.0, ok ? "" : "(child failed)");
        std::fflush(stdout);
    }
    fs::remove_all(root);
    return 0;
}

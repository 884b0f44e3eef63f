// How long the language switch takes: LoadLanguage of English.lng and the lookup of every
// message number the program uses, as the window does after a click in the language list.
// The reference reads the same file with the standard library into a map, the least any
// loader has to do.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

#include "app/program_values.h"
#include "app/settings.h"
#include "lang/lang_text.h"
#include "lang/load_language.h"
#include "lang/message_numbers.h"
#include "platform/paths.h"

namespace {

void UseShippedLanguages() {
    LanguagesFolder = platform::ToModulePath(VM_SHIPPED_LANGUAGES);
    Settings.Language = "English";
}

std::size_t LookUpAll() {
    std::size_t total = 0;
    for (const UsedMessage& used : UsedMessages) {
        total += LangText(used.Id, used.Placeholders >= 1 ? "\u00ABViewer\u00BB" : "",
                          used.Placeholders >= 2 ? "1 234" : "",
                          used.Placeholders >= 3 ? "5 678 901" : "", "", true)
                     .size();
    }
    return total;
}

void BM_LoadLanguageAndLookUpAll(benchmark::State& state) {
    UseShippedLanguages();
    for (auto _ : state) {
        LoadLanguage();
        benchmark::DoNotOptimize(LookUpAll());
    }
}
BENCHMARK(BM_LoadLanguageAndLookUpAll)->Unit(benchmark::kMicrosecond);

void BM_LoadLanguage(benchmark::State& state) {
    UseShippedLanguages();
    for (auto _ : state) {
        LoadLanguage();
    }
}
BENCHMARK(BM_LoadLanguage)->Unit(benchmark::kMicrosecond);

void BM_LookUpAll(benchmark::State& state) {
    UseShippedLanguages();
    LoadLanguage();
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookUpAll());
    }
}
BENCHMARK(BM_LookUpAll)->Unit(benchmark::kMicrosecond);

void BM_ReferenceIfstreamIntoMap(benchmark::State& state) {
    const std::string path = std::string(VM_SHIPPED_LANGUAGES) + "/English.lng";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::map<int, std::string> table;
        std::string line;
        int id = -1;
        while (std::getline(in, line)) {
            if (line.size() == 5 && line.back() == '\r') {
                id = std::stoi(line.substr(0, 4), nullptr, 16);
            } else if (id >= 0 && !line.empty() && line[0] != ';') {
                table[id] += line;
            }
        }
        benchmark::DoNotOptimize(table.size());
    }
}
BENCHMARK(BM_ReferenceIfstreamIntoMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

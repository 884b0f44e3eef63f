// A language file of arbitrary bytes, loaded and looked up, and checked by the translators'
// checker: nothing may read outside its bytes, fail or hang. The input is the file, then
// optionally a NUL and up to four placeholder texts separated by character 1.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "app/program_values.h"
#include "app/settings.h"
#include "lang/lang_text.h"
#include "lang/load_language.h"
#include "lang/messages.h"
#include "platform/paths.h"
#include "tools/lngcheck/lng_check.h"

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/lang-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    folder = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view file = input.substr(0, nul);
    std::string given[4];
    if (nul != std::string_view::npos) {
        std::string_view rest = input.substr(nul + 1);
        for (int n = 0; n < 4 && !rest.empty(); ++n) {
            const std::size_t cut = rest.find('\1');
            given[n] = std::string(rest.substr(0, cut));
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        }
    }

    CheckLanguageText(file);

    {
        std::ofstream out(folder + "/Fuzz.lng", std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    LanguagesFolder = platform::ToModulePath(folder);
    Settings.Language = "Fuzz";
    LoadLanguage();
    if (Messages.size() != static_cast<std::size_t>(MessageCount) + 1) {
        __builtin_trap();
    }
    for (std::int32_t i = 1; i <= MessageCount; ++i) {
        const std::int16_t id = Messages[static_cast<std::size_t>(i)].Id;
        const std::int32_t found = FindMessage(id);
        if (found != 0 && Messages[static_cast<std::size_t>(found)].Id != id) {
            __builtin_trap();
        }
        LangText(id, given[0], given[1], given[2], given[3], i % 2 == 0);
    }
    if (LangText(0x7123) != "7123?" && FindMessage(0x7123) == 0) {
        __builtin_trap();
    }
    return 0;
}

// The language files that ship with the program, loaded from where the build puts them.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/program_values.h"
#include "app/settings.h"
#include "lang/lang_text.h"
#include "lang/load_language.h"
#include "lang/message_numbers.h"
#include "lang/messages.h"
#include "lang/sorted_text_list.h"
#include "platform/paths.h"
#include "tests/support/temp_tree.h"

namespace {

// The order ListLanguages gives with a " " prefix: accented initials sort among the plain letters.
const std::vector<std::string> kShipped = {" Deutsch",       " English",  " Espa\u00F1ol",
                                           " Fran\u00E7ais", " Italiano", " Nederlands"};

std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é"
        // counts as one.
        n += (c & 0xC0) != 0x80;
    }
    return n;
}

}  // namespace

class ShippedLanguagesTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        // Points loading and listing at the folder the build fills instead of the temporary tree.
        LanguagesFolder = platform::ToModulePath(VM_SHIPPED_LANGUAGES);
    }
};

TEST_F(ShippedLanguagesTest, AllSixAreListedInOrder) {
    SortedTextList list;
    ListLanguages(list, " ");
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) {
        items.push_back(list.Item(i));
    }
    EXPECT_EQ(items, kShipped);
}

TEST_F(ShippedLanguagesTest, EveryMessageIsThereAndFillsItsPlaceholders) {
    // Any %1 to %4 or @1( to @4( left in the text is a placeholder or choice group that was not
    // resolved.
    const std::regex leftover("%[1-4]|@[1-4]\\(");
    for (const std::string& entry : kShipped) {
        Settings.Language = entry.substr(1);
        LoadLanguage();
        ASSERT_EQ(Settings.Language, entry.substr(1));
        for (const UsedMessage& used : UsedMessages) {
            ASSERT_GT(FindMessage(used.Id), 0) << entry << " " << used.Id;
            // Big and small numbers: the choice groups must resolve either way.
            for (const char* number : {"1", "1 234 567"}) {
                const std::string value[4] = {"\u00ABViewer && Converter\u00BB", "2", number, ""};
                const std::string text = LangText(used.Id, used.Placeholders >= 1 ? value[0] : "",
                                                  used.Placeholders >= 2 ? value[1] : "",
                                                  used.Placeholders >= 3 ? value[2] : "", "", true);
                EXPECT_FALSE(std::regex_search(text, leftover)) << entry << ": " << text;
                if (used.Placeholders >= 1) {
                    EXPECT_NE(text.find("Viewer & Converter"), std::string::npos) << text;
                }
                // Short enough for a tooltip: no line beyond 64 characters.
                std::size_t start = 0;
                // Each pass takes the text up to the next line feed; once find gives npos, substr
                // takes the rest and the loop ends.
                for (std::size_t lf = text.find('\n');; lf = text.find('\n', start)) {
                    const std::string line = text.substr(start, lf - start);
                    EXPECT_LE(CodePoints(line), 64u) << entry << ": " << line;
                    if (lf == std::string::npos) {
                        break;
                    }
                    start = lf + 1;
                }
            }
        }
    }
}

#include <filesystem>
#include <string>
#include <vector>

#include "lang/lang_text.h"
#include "lang/messages.h"
#include "lang/sorted_text_list.h"
#include "platform/paths.h"
#include "tests/lang/lang_fixture.h"

namespace {

struct Record {
    int id;
    std::string text;
    bool operator==(const Record&) const = default;
};

std::vector<Record> Table() {
    std::vector<Record> out;
    for (std::int32_t i = 1; i <= MessageCount; ++i) {
        out.push_back(
            {Messages[static_cast<std::size_t>(i)].Id, Messages[static_cast<std::size_t>(i)].Text});
    }
    return out;
}

void PrintTo(const Record& r, std::ostream* os) {
    *os << "{" << r.id << ", \"" << r.text << "\"}";
}

}  // namespace

using LoadLanguageTest = LangTest;

TEST_F(LoadLanguageTest, ClassifiesEachKindOfLine) {
    Load("Test", CrLf({
                     "stray text before the first id is dropped",
                     "0001",
                     "  first line  ",  // spaces at both ends go
                     "second line",
                     "; a comment",
                     "     ",  // a line of spaces is blank
                     "0002",
                     "\\N",  // a line feed first: a blank line, then the text
                     "after blank",
                     "0003",
                     "a",
                     "\\n",  // either case of N
                     "b",
                     "0004",
                     "CAFE",   // four upper-case hex digits: an id line
                     "cafe",   // lower case: text
                     "00011",  // one character too many: text
                     "2010 ",  // trailing space stripped: an id line with no text
                     "7FFF",
                 }));
    EXPECT_EQ(Table(), (std::vector<Record>{
                           {0x0001, "first line\nsecond line"},
                           {0x0002, "\n\nafter blank"},
                           {0x0003, "a\n\nb"},
                           {0x0004, ""},
                           {0x2010, ""},
                           {static_cast<std::int16_t>(0xCAFE), "cafe\n00011"},
                       }));
}

TEST_F(LoadLanguageTest, SortsByNumberThenTextWithoutRegardToCase) {
    Load("Test", CrLf({"1000", "later", "0003", "beta", "0003", "Alpha", "000A", "ten", "0003",
                       "alpha", "0001", "one", "FFFF"}));
    EXPECT_EQ(
        Table(),
        (std::vector<Record>{
            {1, "one"}, {3, "Alpha"}, {3, "alpha"}, {3, "beta"}, {10, "ten"}, {0x1000, "later"}}));
    EXPECT_EQ(XFerLS.Count(), 0) << "the sorting list is empty outside the loader";
}

TEST_F(LoadLanguageTest, NumbersFrom8000AreNegativeAndBreakTheLookup) {
    Load("Test", CrLf({"8000", "high", "0001", "one", "0002", "two", "0000"}));
    // Sorted by their text, 8000 comes last, but as a number it is the smallest.
    EXPECT_EQ(Table(), (std::vector<Record>{{1, "one"}, {2, "two"}, {-32768, "high"}}));
    EXPECT_EQ(LangText(static_cast<std::int16_t>(0x8000)), "8000?");
    EXPECT_EQ(LangText(2), "two");
}

TEST_F(LoadLanguageTest, LastMessageWithoutClosingIdLineIsLost) {
    Load("Test", CrLf({"0001", "kept", "0009", "lost"}));
    EXPECT_EQ(Table(), (std::vector<Record>{{1, "kept"}}));
    EXPECT_EQ(LangText(9), "0009?");
}

TEST_F(LoadLanguageTest, LastLineWithoutCrLfIsNotRead) {
    // The closing id line lacks its line end, so the message before it stays open.
    Load("Test", CrLf({"0001", "one", "0002", "two"}) + "0003");
    EXPECT_EQ(Table(), (std::vector<Record>{{1, "one"}}));
}

TEST_F(LoadLanguageTest, LineFeedLineEndsLoseTheirLastCharacter) {
    Load("Test", "0001\none\n0002\ntwo\n0003\n");
    EXPECT_EQ(MessageCount, 0);
    EXPECT_EQ(LangText(1), "0001?");
}

TEST_F(LoadLanguageTest, OverlongLineComesBackInPieces) {
    // 256 bytes come back as one empty line; the rest of the line is a line of its own.
    const std::string longLine = std::string(256, 'x') + std::string(44, 'y');
    Load("Test", CrLf({"0001", longLine, "0002"}));
    EXPECT_EQ(Table(), (std::vector<Record>{{1, std::string(44, 'y')}}));
}

TEST_F(LoadLanguageTest, FileInWindows1252IsDecoded) {
    Load("Test", CrLf({"0001", "Men\xFC \x80", "0002"}));
    EXPECT_EQ(Table(), (std::vector<Record>{{1, "Men\u00FC \u20AC"}}));
}

TEST_F(LoadLanguageTest, FileWithoutMessagesGivesAnEmptyTable) {
    for (const std::string& content :
         {std::string(), CrLf({"; only a comment"}), CrLf({"0001"}), CrLf({"text", "more"})}) {
        Load("Test", content);
        EXPECT_EQ(MessageCount, 0);
        EXPECT_EQ(FindMessage(0), 0);
        EXPECT_EQ(LangText(0), "0000?");
        EXPECT_EQ(LangText(4103, "", "", "", "", true), " 1007? ");
    }
}

TEST_F(LoadLanguageTest, EveryLoadReplacesTheWholeTable) {
    WriteLanguage("English", CrLf({"0001", "one", "0002", "two", "0003"}));
    Load("Other", CrLf({"0002", "deux", "0003"}));
    EXPECT_EQ(Table(), (std::vector<Record>{{2, "deux"}}));
    Settings.Language = "English";
    LoadLanguage();
    EXPECT_EQ(Table(), (std::vector<Record>{{1, "one"}, {2, "two"}}));
}

TEST_F(LoadLanguageTest, MissingLanguageFallsBackToEnglish) {
    WriteLanguage("English", CrLf({"0001", "hello", "0002"}));
    Settings.Language = "Klingon";
    LoadLanguage();
    EXPECT_EQ(Settings.Language, "English");
    EXPECT_EQ(LangText(1), "hello");
}

TEST_F(LoadLanguageTest, LanguageDeletedAfterStartFallsBackToEnglish) {
    WriteLanguage("English", CrLf({"0001", "hello", "0002"}));
    Load("Deutsch", CrLf({"0001", "hallo", "0002"}));
    EXPECT_EQ(LangText(1), "hallo");
    std::filesystem::remove(Native("Languages/Deutsch.lng"));
    LoadLanguage();
    EXPECT_EQ(Settings.Language, "English");
    EXPECT_EQ(LangText(1), "hello");
}

TEST_F(LoadLanguageTest, NoLanguageAtAllGivesOneEmptyRecord) {
    Settings.Language = "Klingon";
    LoadLanguage();
    EXPECT_EQ(Settings.Language, "English");
    EXPECT_EQ(Table(), (std::vector<Record>{{0, ""}}));
    EXPECT_EQ(LangText(9), "0009?");
    EXPECT_EQ(LangText(1, "x"), "0001?");
}

TEST_F(LoadLanguageTest, FolderNamedLikeTheFileIsNoLanguage) {
    MakeDirs("Languages/English.lng");
    LoadLanguage();
    EXPECT_EQ(Table(), (std::vector<Record>{{0, ""}}));
}

TEST_F(LoadLanguageTest, ListsLanguagesSortedWithPrefix) {
    for (const char* name :
         {"Nederlands", "english", "Deutsch", "My.Lang", "Fran\u00E7ais", "\u00C9ire", "Zulu"}) {
        WriteLanguage(name, CrLf({"0001", name, "0002"}));
    }
    WriteFile("Languages/readme.txt", "not a language");
    WriteFile("Languages/Old.lng.bak", "not a language");
    MakeDirs("Languages/Folder.lng");

    SortedTextList list;
    list.Add("left over");
    list.Select(0);
    ListLanguages(list, " ");
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) {
        items.push_back(list.Item(i));
    }
    EXPECT_EQ(items,
              (std::vector<std::string>{" Deutsch", " \u00C9ire", " english", " Fran\u00E7ais",
                                        " My.Lang", " Nederlands", " Zulu"}));
    EXPECT_EQ(list.SelectedIndex(), -1);

    // The entry chosen from the list loads its file.
    Settings.Language = list.Item(4).substr(1);
    LoadLanguage();
    EXPECT_EQ(Settings.Language, "My.Lang");
    EXPECT_EQ(LangText(1), "My.Lang");
}

// A language is a file name inside Languages: a setting or a list entry that would reach a
// file elsewhere, or in a folder below, is a missing language and falls back to English.
TEST_F(LoadLanguageTest, ALanguageThatIsAPathFallsBackToEnglish) {
    WriteLanguage("English", CrLf({"0001", "hello", "0002"}));
    // Each of these names a real .lng file that its path would reach.
    WriteFile("x.lng", CrLf({"0001", "outside", "0002"}));
    WriteFile("Languages/a/b.lng", CrLf({"0001", "below", "0002"}));
#ifndef _WIN32  // names that no Windows folder can hold
    WriteFile("Languages/C:x.lng", CrLf({"0001", "drive", "0002"}));
    WriteFile("Languages/..\\x.lng", CrLf({"0001", "backslash", "0002"}));
#endif
    for (const char* name : {"..\\x", "../x", "a/b", "a\\b", "C:x", "..\\..\\Languages\\English"}) {
        Settings.Language = name;
        LoadLanguage();
        EXPECT_EQ(Settings.Language, "English") << name;
        EXPECT_EQ(LangText(1), "hello") << name;
    }

    SortedTextList list;
    ListLanguages(list, " ");
    ASSERT_EQ(list.Count(), 1);  // C:x and ..\x are no languages; a/ is a folder
    EXPECT_EQ(list.Item(0), " English");
}

// Files copied from Windows keep an upper-case extension; they are listed and loaded.
TEST_F(LoadLanguageTest, TheExtensionIsFoundInAnyCase) {
    WriteFile("Languages/Deutsch.LNG", CrLf({"0001", "hallo", "0002"}));
    WriteFile("Languages/Dansk.Lng", CrLf({"0001", "hej", "0002"}));
    WriteLanguage("English", CrLf({"0001", "hello", "0002"}));

    SortedTextList list;
    ListLanguages(list, " ");
    std::vector<std::string> items;
    for (int i = 0; i < list.Count(); ++i) {
        items.push_back(list.Item(i));
    }
    EXPECT_EQ(items, (std::vector<std::string>{" Dansk", " Deutsch", " English"}));

    for (const auto& [name, text] : {std::pair{"Deutsch", "hallo"}, std::pair{"Dansk", "hej"}}) {
        Settings.Language = name;
        LoadLanguage();
        EXPECT_EQ(Settings.Language, name);
        EXPECT_EQ(LangText(1), text);
    }
    // The name itself is matched as the host matches file names: in its case where they
    // keep it.
    Settings.Language = "deutsch";
    LoadLanguage();
    EXPECT_EQ(Settings.Language, platform::PathsAreCaseSensitive() ? "English" : "deutsch");
}

TEST_F(LoadLanguageTest, EmptyOrMissingFolderGivesEmptyList) {
    SortedTextList list;
    ListLanguages(list, " ");
    EXPECT_EQ(list.Count(), 0);
    LanguagesFolder = Module("no such folder");
    list.Add("x");
    ListLanguages(list, " ");
    EXPECT_EQ(list.Count(), 0);
}

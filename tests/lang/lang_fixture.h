// Language files written into a private Languages folder.
#pragma once
#include <initializer_list>
#include <string>

#include "app/program_values.h"
#include "app/settings.h"
#include "lang/load_language.h"
#include "tests/support/temp_tree.h"

class LangTest : public TempTreeTest {
  protected:
    void SetUp() override {
        TempTreeTest::SetUp();
        MakeDirs("Languages");
        LanguagesFolder = Module("Languages");
    }

    // Each line followed by CR LF, as the program's files are written.
    static std::string CrLf(std::initializer_list<std::string> lines) {
        std::string out;
        for (const std::string& line : lines) {
            out += line + "\r\n";
        }
        return out;
    }

    void WriteLanguage(const std::string& name, const std::string& content) const {
        WriteFile("Languages/" + name + ".lng", content);
    }

    // Writes the file of the named language and loads it.
    void Load(const std::string& name, const std::string& content) {
        WriteLanguage(name, content);
        Settings.Language = name;
        LoadLanguage();
    }
};

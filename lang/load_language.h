// Language files in LanguagesFolder and the list of languages found.
#pragma once
#include <string>

#include "platform/text_list.h"

// Reads the file of Settings.Language into Messages; falls back to "English" (and sets
// Language so) when that file is missing or the name is not a plain file name (a separator,
// "..", a drive), and to a table of one empty record when English is missing too. The
// extension ".lng" is found in any case.
void LoadLanguage();

// Empties list and adds prefix plus the name without extension of every "*.lng" file of
// LanguagesFolder (the extension in any case) whose name is a language's name.
void ListLanguages(platform::TextList& list, const std::string& prefix);

// An empty message table and an empty sorting list.
void ResetLangState();

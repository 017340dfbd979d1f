// The program's texts in the user's language: its own texts are the source, and a translation
// built into the program, when one matches the user's language, replaces them through Qt's
// translator, one context per window.
#pragma once

#include <string>
#include <vector>

// Loads the translation `name`_<language> built into the program for the first of the user's
// languages that has one, as Qt reads them from LANGUAGE, LC_ALL, LC_MESSAGES and LANG (glibc
// need not know the locale). The C and POSIX locales, and every language without a translation,
// keep the program's own texts. Replaces the translation loaded before; true when one is loaded.
// Call it before the windows are made: before the application object too, so that the command
// line speaks the user's language.
bool LoadTranslation(const std::string& name);
// The same for the locale named as LANG names it ("en_US.UTF-8", "C") instead of the user's.
bool LoadTranslation(const std::string& name, const std::string& localeName);
// Drops the loaded translation: windows made from here on show the program's own texts.
void UnloadTranslation();

// The text `source` (UTF-8) of the window `context` in the loaded language; `source` itself when
// the translation has none. Both are literals, so that lupdate (told that Translate is its
// translate) finds every text in the sources.
std::string Translate(const char* context, const char* source);

// `text` with each marker %1 to %99 replaced by the argument of that number, in one pass, so that
// a translation may order them its own way and an argument holding "%2" stays as it is. Markers
// without an argument stay too. Used around a translated text:
// WithArgs(Translate("TForm2", "Copyright © %1 ..."), {year}).
std::string WithArgs(const std::string& text, const std::vector<std::string>& args);

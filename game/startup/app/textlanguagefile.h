// startup/app/textlanguagefile.h
#pragma once
#include <cstdint>

class TextDB;

// Reads the text file set `fileName` ("t/0001": no extension; the file layer tries the
// language variant "t/0001-l044" first) into the database: the base file with the copies of
// extensions applied (none with `skipExtensions`), every "t" text converted into its
// variants. Texts of a page already present are replaced, new ones added; within one page
// element the first of two equal text ids wins. A fallback file (`isFallback`) is read only
// when the database uses fallback texts. Failures are logged; the database keeps what was
// imported before. Main thread, during the client's start.
void XMLImportTextLanguage(TextDB& db, const char* fileName, bool skipExtensions, bool isFallback);

namespace Vesk {

struct ClientOptions;

// Client start, once the file layer is up: creates the text database in `language` and
// reads the base game's "t/0002".
void CreateTextDatabase(int32_t language);
// Client start, after the extensions and the configuration: the fallback options of the
// configuration and command line, then "t/0001" and, with fallback texts on, "t/0000".
void LoadLanguageTexts(const ClientOptions& options);

}  // namespace Vesk

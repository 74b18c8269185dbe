// data/gamelibraries.cpp
#include "data/gamelibraries.h"

#include <string>

#include "data/gamedatabases.h"
#include "tables/componentxmltable.h"
#include "universe/defaultsource.h"
#include "universe/macro.h"
#include "universe/macrodb.h"
#include "universe/templatecomponent.h"
#include "zynlib/io/fileio.h"

namespace GameLibraries {
namespace {

std::string IndexPath(const char* name) { return std::string(U::kIndexFolder) + name; }

// Each hinted macro is looked up once, which loads it (and its file) now. A missing file or
// another root is no error: the hints are an optimisation.
void LoadMacroHints() {
    if (!ZynLib::FileIO::FindFile("libraries/macrohints", "xml.gz xml", 0, false, true, true).found)
        return;
    U::ComponentXMLDoc doc;
    doc.Load(kMacroHintsFile);
    const U::ComponentXMLNode* root = doc.GetRoot();
    if (!doc.GetErrorText().empty() || !root || root->key != U::ComponentKey::Macros)
        return;
    for (const U::ComponentXMLNode& element : root->FindChildren(U::ComponentKey::Macro))
        U::Macro::Find(U::ReadComponentLower(element, U::ComponentKey::Name));
}

}  // namespace

bool Import(const U::GameStart* gameStart, uint64_t seed) {
    // The game start and the seed go to the faction, universe generator and job imports,
    // which join the sequence with their databases.
    static_cast<void>(gameStart);
    static_cast<void>(seed);
    const bool result = true;

    // Templates before macros: every macro names its template.
    U::TemplateDB* templates = U::TemplateDB::Create();
    templates->Clear();
    templates->ImportIndex(IndexPath("components").c_str());

    U::MacroDB* macros = U::MacroDB::Create();
    macros->Clear();
    macros->ImportIndex(IndexPath("macros").c_str());
    LoadMacroHints();
    return result;
}

}  // namespace GameLibraries

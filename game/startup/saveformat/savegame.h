// startup/saveformat/savegame.h
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "startup/saveformat/savegamedocument.h"

// How saves are written: from the configuration ("compresssaves", "saveindentation") and
// the command line ("nocompress", "saveindentation", "nosavemultithreading").
struct SaveSettings {
    bool compressed = true;     // ".xml.gz", else ".xml"
    bool indent = false;        // two spaces per level
    bool asyncWriting = true;   // a worker job turns the sections into text while the export goes on
    // A worker job parses ahead of a load's passes. Off: measured slower and larger than
    // reading on the loading thread, as the job also builds the sections a pass skips.
    bool asyncReading = false;
};

// Writes the content of one section. A streamed section arrives with its start tag written
// and writes its pieces through the document (WriteTree per piece); any other section
// fills the element, which the writer then writes whole. False abandons the save.
using SavegameSectionWriter = std::function<bool(U::SaveXMLDoc& doc, ZynLib::XMLNode& section)>;

// The writers of the sections after "info", registered by the systems that own their
// content (universe export, economy log, statistics, logbooks, scripts, mission director,
// ...). A section without a writer, whose system is not part of the game yet, is written
// as an empty element, so the document keeps its layout.
class SavegameSections {
public:
    // False for a name that is not a section of the document (or is "info").
    bool Set(std::string_view section, SavegameSectionWriter writer);
    const SavegameSectionWriter& Get(size_t index) const { return writers_[index]; }

private:
    std::array<SavegameSectionWriter, std::size(U::SaveGameSections)> writers_;
};

// Writes saved games: the document goes to "temp_save" in the save folder and only a
// complete, finished document replaces the save, so an interrupted save (a failure, or
// the process killed at any moment) leaves the previous save whole.
class SavegameWriter {
public:
    // Points of a save at which the test hook is called.
    enum class Step {
        Opened,          // the temporary document is open, nothing of it written
        SectionWritten,  // after each section (the hook sees it once per section)
        Finished,        // "temp_save" is complete and closed
        InPlace,         // the save stands under its final name; the other extension not yet removed
    };
    using StepHook = void (*)(Step step);
    // Called on the saving thread at each step; null removes it. For tests that interrupt a save.
    static void SetStepHook(StepHook hook);

    // Writes `info` and the sections under `saveName` in the save folder of the personal
    // folder. The document is signed with the XML manager's signing key; without one the
    // signature cannot be made and the save fails. Returns true when the complete document
    // stands under its final name; the file with the other extension is then gone. On
    // false the previous save is untouched (a "temp_save" may be left for the next save
    // to delete).
    static bool Write(const std::string& saveName, const SavegameInfo& info, const SavegameSections& sections,
                      const SaveSettings& settings);
    // The path of a save below the personal folder: "save/" + name + extension.
    static std::string SavePath(std::string_view saveName, bool compressed);
};

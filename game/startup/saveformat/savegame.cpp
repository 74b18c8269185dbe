// startup/saveformat/savegame.cpp
#include "startup/saveformat/savegame.h"

#include <atomic>

#include "zynlib/core/debuglog.h"
#include "zynlib/io/fileio.h"

using ZynLib::XMLNode;

namespace {

// Retry budgets of the file operations, in milliseconds.
constexpr uint32_t kTempRemoveBudget = 500;
constexpr uint32_t kOldRemoveBudget = 2500;
constexpr uint32_t kRenameBudget = 10000;

// The file layer takes "/" paths; the document's folder name "save\" turns into this one.
constexpr const char* kSaveFolder = "save";

std::atomic<SavegameWriter::StepHook> g_stepHook{nullptr};

void ReachStep(SavegameWriter::Step step) {
    if (SavegameWriter::StepHook hook = g_stepHook.load(std::memory_order_acquire))
        hook(step);
}

bool WriteSections(U::SaveXMLDoc& doc, const SavegameInfo& info, const SavegameSections& sections,
                   const SaveKeys& keys) {
    for (size_t index = 0; index < std::size(U::SaveGameSections); ++index) {
        const U::SaveGameSection& section = U::SaveGameSections[index];
        XMLNode node(U::SaveXMLFormat::FormatFlags, U::SaveXMLTable::FindName(section.name));
        bool written = true;
        if (index == 0) {
            node.key = keys.info;
            info.WriteToXML(node);
        } else if (section.streamed) {
            written = doc.StartStreamed(node);
            if (written && sections.Get(index))
                written = sections.Get(index)(doc, node);
        } else if (sections.Get(index)) {
            written = sections.Get(index)(doc, node);
        }
        if (!written || !doc.WriteTree(node)) {
            Debug::Error("SavegameWriter::Write(): Failed to write the section '%s'", section.name);
            return false;
        }
        ReachStep(SavegameWriter::Step::SectionWritten);
    }
    return true;
}

}  // namespace

bool SavegameSections::Set(std::string_view section, SavegameSectionWriter writer) {
    for (size_t index = 1; index < std::size(U::SaveGameSections); ++index) {
        if (section == U::SaveGameSections[index].name) {
            writers_[index] = std::move(writer);
            return true;
        }
    }
    return false;
}

void SavegameWriter::SetStepHook(StepHook hook) { g_stepHook.store(hook, std::memory_order_release); }

std::string SavegameWriter::SavePath(std::string_view saveName, bool compressed) {
    return std::string(kSaveFolder) + "/" + std::string(saveName) + SavegameFile::Extension(compressed);
}

bool SavegameWriter::Write(const std::string& saveName, const SavegameInfo& info, const SavegameSections& sections,
                           const SaveSettings& settings) {
    ZynLib::FileIO* files = ZynLib::FileIO::Get();
    const SaveKeys& keys = GetSaveKeys();
    if (!files || !files->IsInitialised() || !keys.complete) {
        Debug::Error("SavegameWriter::Write(): Cannot save '%s' before the file layer and the savegame keys exist",
                     saveName.c_str());
        return false;
    }
    // A save name is a file name in the save folder, never a path out of it.
    if (saveName.empty() || saveName.find_first_of("/\\") != std::string::npos || saveName == "." ||
        saveName == "..") {
        Debug::Error("SavegameWriter::Write(): Invalid save name '%s'", saveName.c_str());
        return false;
    }
    if (!files->MakeDir(kSaveFolder, true))
        return false;
    const std::string tempPath = SavePath(SavegameFile::TempName, settings.compressed);
    if (!files->RemoveFile(tempPath, true, kTempRemoveBudget))
        return false;

    bool written = false;
    {
        U::SaveXMLDoc doc;
        const std::string tempName = std::string(kSaveFolder) + "/" + SavegameFile::TempName;
        if (!U::StartSaveGameStream(doc, tempName.c_str(), true, settings.compressed, settings.indent)) {
            Debug::Error("SavegameWriter::Write(): Failed to open '%s' for writing", tempPath.c_str());
            doc.FinishWriting();
            return false;
        }
        // Without the worker pool the text is produced on this thread; both give the same file.
        if (settings.asyncWriting)
            (void)doc.StartAsyncWrite();  // not started: this thread writes it
        ReachStep(Step::Opened);
        written = WriteSections(doc, info, sections, keys);
        // The end closes the file either way; an abandoned document is never put in place.
        const bool finished = written ? U::EndSaveGameStream(doc) : doc.FinishWriting();
        if (written && !finished)
            Debug::Error("SavegameWriter::Write(): Failed to finish '%s'", tempPath.c_str());
        written = written && finished;
    }
    if (!written)
        return false;
    ReachStep(Step::Finished);

    // A rename over the old save replaces it in one step: at no moment is there no save
    // under the final name, so a crash here keeps either the old save or the new one.
    const std::string finalPath = SavePath(saveName, settings.compressed);
    if (!files->RenameFile(tempPath, finalPath, true, kRenameBudget))
        return false;
    ReachStep(Step::InPlace);
    // The save stands; a stale save of the other extension would shadow or confuse the load.
    return files->RemoveFile(SavePath(saveName, !settings.compressed), true, kOldRemoveBudget);
}

// startup/config/personalxmlfile.cpp
#include "startup/config/personalxmlfile.h"

#include <string>

#include "zynlib/core/debuglog.h"

namespace {

constexpr std::string_view kCompressed = "xml.gz";
constexpr std::string_view kPlain = "xml";

}  // namespace

ZynLib::FileInfo PersonalXMLFile::Find(std::string_view name, const char* owner) {
    ZynLib::FileInfo compressed = ZynLib::FileIO::FindFile(name, kCompressed, 0, true, true, false);
    ZynLib::FileInfo plain = ZynLib::FileIO::FindFile(name, kPlain, 0, true, true, false);
    if (!compressed.found || !plain.found)
        return compressed.found ? compressed : plain;
    ZynLib::FileInfo& newer = plain.time > compressed.time ? plain : compressed;
    const std::string text(name);
    Debug::Print(Debug::Cat::General, Debug::LevelWarning,
                 "%s: both '%s.xml.gz' and '%s.xml' exist, reading the newer '%s.%s'", owner, text.c_str(),
                 text.c_str(), text.c_str(), newer.extension.c_str());
    return newer;
}

void PersonalXMLFile::RemoveStaleVariant(std::string_view name) {
    if (const ZynLib::FileIO* fileIO = ZynLib::FileIO::Get())
        // A stale variant that stays is only shadowed by the file just written.
        (void)fileIO->RemoveFile(std::string(name) + "." + std::string(kCompressed), true, 0);
}

// zynlib/xml/savegamexml.cpp
#include "zynlib/xml/savegamexml.h"

#include <string>

#include "zynlib/core/debuglog.h"
#include "zynlib/xml/xmlmanager.h"

namespace U {

bool StartSaveGameStream(SaveXMLDoc& doc, const char* fileName, bool personal, bool compressed, bool indent) {
    std::string path = std::string(fileName ? fileName : "") + (compressed ? ".xml.gz" : ".xml");
    const std::string masked = XMLManager::MaskFilename(path, "", personal, 0, 3, true);
    return doc.StartWritingFile(masked, indent) && doc.StartStreamedRoot(SaveXMLTable::LookupName("savegame"));
}

bool EndSaveGameStream(SaveXMLDoc& doc) {
    SaveXMLNode* root = doc.GetRoot();
    bool written = root && root->IsStreamed();
    if (written) {
        // The writer flushes before this element, so the signing output meets "<signature/>"
        // in a chunk of its own and signs exactly the bytes before it.
        SaveXMLNode signature(SaveXMLFormat::FormatFlags, SaveXMLTable::LookupName("signature"));
        written = doc.WriteTree(signature) && doc.WriteTree(*root);
    }
    const bool finished = doc.FinishWriting();
    return written && finished;
}

}  // namespace U

// A file tree with the file layer, the crypto session and the XML manager up, for tests that
// load XML libraries; torn down in the reverse order of start-up.
#pragma once
#include "fileiotree.h"
#include "zynlib/io/cryptosession.h"
#include "zynlib/xml/xmlmanager.h"

namespace TestFiles {

class XMLGameFolder {
public:
    XMLGameFolder() {
        CryptoSession::Create();
        tree.Start();
        XMLManager::Create();
    }
    ~XMLGameFolder() {
        XMLManager::Destroy();
        ZynLib::FileIO::Destroy();
        CryptoSession::Destroy();
    }
    XMLGameFolder(const XMLGameFolder&) = delete;
    XMLGameFolder& operator=(const XMLGameFolder&) = delete;

    Tree tree;
};

}  // namespace TestFiles

// universe/macrodb.h
#pragma once
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tables/componentxmltable.h"

#include "zynlib/containers/hashstring.h"
#include "zynlib/xml/index.h"
#include "zynlib/core/singleton.h"

namespace U {

class Macro;

// The macro index ("index/macros") and the macros read through it, keyed by the hash of
// their lower-case name. Macros and templates are loaded on the game thread only.
class MacroDB : public ZynLib::Singleton<MacroDB> {
public:
    static constexpr const char* kIndexFile = "index/macros";

    MacroDB();
    ~MacroDB();

    // Destroys every macro and forgets the index. No component may outlive this: components
    // point to their macros.
    void Clear();
    // Reads the index in place of the current one; when it cannot be read: the end of the
    // program under OnFailure::Exit, else false (logged) and the old index stays.
    bool ImportIndex(const char* fileName = kIndexFile, Index::OnFailure onFailure = Index::OnFailure::Log);

    Index& GetIndex() { return index_; }
    // The registered macro of that name: the key finds it, the text confirms it. The
    // HashString form takes its key as computed already.
    Macro* FindRegistered(std::string_view name) const { return FindRegistered(ZynLib::FNV1Hash32(name), name); }
    Macro* FindRegistered(const ZynLib::HashString& name) const {
        return FindRegistered(name.GetHash(), name.GetText());
    }
    // Takes the macro; false (and the macro is destroyed) when its name is registered, so the
    // first definition of a name wins, or when another name holds its key (logged).
    bool Register(std::unique_ptr<Macro> macro);
    size_t GetMacroCount() const { return macros_.size(); }

    // A macro file whose macros are being created. A lookup of a name that the file defines
    // further down creates that macro at once (a macro may name a later one of its file);
    // a lookup of a macro that is itself being created is a circular reference and fails,
    // instead of loading the file again without end.
    struct LoadingFile {
        std::string file;
        const ComponentXMLNode* root;
        uint32_t extensionID;
        std::set<const ComponentXMLNode*> started;   // elements created or being created
    };

private:
    friend class Macro;

    Index index_;
    Macro* FindRegistered(uint64_t key, std::string_view name) const;

    // Keys are hashes already: they are their own bucket hash.
    struct KeyHash {
        size_t operator()(uint64_t key) const { return size_t(key); }
    };
    // The name beside the macro, so that confirming a hit reads no further than the text.
    struct Registered {
        std::unique_ptr<Macro> macro;
        std::string_view name;   // the macro's own name
    };
    std::unordered_map<uint64_t, Registered, KeyHash> macros_;
    // Files whose macros are being created, innermost last.
    std::vector<LoadingFile*> loading_;
    // Files whose macros were all created: never read again.
    std::set<std::string> loadedFiles_;
};

}  // namespace U

// data/keyedlibraries.h
#pragma once
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "data/keyedlibrary.h"
#include "zynlib/core/singleton.h"

namespace U {

// The game libraries that the keyed importer reads, one database each, created at client
// start and refilled by the load sequence. A library that gets a database class of its own
// leaves this list and keeps its row's names and messages.
class KeyedLibraries : public ZynLib::Singleton<KeyedLibraries> {
public:
    KeyedLibraries();
    ~KeyedLibraries();

    // The database of a library by its file name ("wares"), or null.
    KeyedLibrary* Find(std::string_view library) const;
    // Every library, in the order of the list.
    std::span<const std::unique_ptr<KeyedLibrary>> GetAll() const { return libraries_; }
    // Empties every database; each reads as not loaded.
    void EmptyAll();

private:
    std::vector<std::unique_ptr<KeyedLibrary>> libraries_;
};

}  // namespace U

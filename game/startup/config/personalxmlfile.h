// startup/config/personalxmlfile.h
#pragma once
#include <string_view>

#include "zynlib/io/fileio.h"

// The personal XML files the game rewrites itself (the settings stores, "progressbar"):
// read as "<name>.xml.gz" or "<name>.xml", always written as "<name>.xml". A compressed copy
// left beside a plain one (put there by hand or by an older version) would otherwise shadow
// every later save, so reads take the newer of the two and a good save removes the other.
class PersonalXMLFile {
public:
    // The variant to read: the only one found, or of both the one changed last (the
    // compressed one when both carry the same time), which is logged under `owner`
    // ("Class::Operation()"). Not found when neither exists.
    static ZynLib::FileInfo Find(std::string_view name, const char* owner);
    // After "<name>.xml" was written: removes "<name>.xml.gz" so that it cannot shadow it.
    // A failed removal is logged by the file layer.
    static void RemoveStaleVariant(std::string_view name);
};

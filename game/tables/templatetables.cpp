// tables/templatetables.cpp
#include "tables/templatetables.h"

namespace U {

namespace {

#define VESK_TEMPLATE_COMPATIBILITY_ROW(key, name) Tables::Row(name, TemplateCompatibility::key),
constexpr ZynLib::LookupKeySource kTemplateCompatibilityRows[] = {
    VESK_TEMPLATE_COMPATIBILITIES(VESK_TEMPLATE_COMPATIBILITY_ROW)
    {"", int32_t(TemplateCompatibilityCount)},   // end record
};
#undef VESK_TEMPLATE_COMPATIBILITY_ROW

}  // namespace

const TemplateCompatibilityTable& GetTemplateCompatibilityTable() {
    // Function-local, so a caller in another file's static initialiser finds it built.
    static const TemplateCompatibilityTable table("TemplateCompatibility", TemplateCompatibility::Invalid, "",
                                                  kTemplateCompatibilityRows);
    return table;
}

void InitTemplateTables() { GetTemplateCompatibilityTable(); }

}  // namespace U

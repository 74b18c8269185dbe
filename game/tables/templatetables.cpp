// tables/templatetables.cpp
#include "tables/templatetables.h"

namespace U {

namespace {

VESK_TABLE_ENUM_SOURCE(kTemplateCompatibilityRows, TemplateCompatibility, VESK_TEMPLATE_COMPATIBILITIES)

}  // namespace

const TemplateCompatibilityTable& GetTemplateCompatibilityTable() {
    // Function-local, so a caller in another file's static initialiser finds it built.
    static const TemplateCompatibilityTable table("TemplateCompatibility", TemplateCompatibility::Invalid, "",
                                                  kTemplateCompatibilityRows);
    return table;
}

void InitTemplateTables() { GetTemplateCompatibilityTable(); }

}  // namespace U

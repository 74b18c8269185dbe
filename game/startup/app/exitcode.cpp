// startup/app/exitcode.cpp
#include "startup/app/exitcode.h"

namespace Vesk {

ProcessExit DecideProcessExit(int32_t code) {
    switch (code) {
    case ExitCode::Success:
    case 51:
        return {code, false};
    case ExitCode::CatalogsVerified:
        return {ExitCode::Success, false};
    case ExitCode::CatalogSignatureFailed:
    case ExitCode::VentureSyncCancelled:
        return {code, false};
    default:
        return {code, true};
    }
}

}  // namespace Vesk

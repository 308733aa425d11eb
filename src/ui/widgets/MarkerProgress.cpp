/*
 * Turns the saved marker counts into one translated line, choosing the text by whether pictures
 * are still being fetched.
 */
#include "ui/widgets/MarkerProgress.h"

#include "data/SavedData.h"
#include "localisation/LocalisationManager.h"

#include <fmt/format.h>

namespace Zentrel::Framework::UI {

using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::SavedData;

namespace {
const char* Missing(bool brief) {
    return brief ? "MARKERS-MISSING-SHORT" : "MARKERS-MISSING";
}
} // namespace

std::string MarkerProgress::Text(bool brief) {
    const int missing = SavedData::MarkersMissing();
    if (missing == 0) return {};
    const int total = static_cast<int>(SavedData::ProductImages().size());
    try {
        // With 40 products and 3 missing, the arriving text gets 37 and 40, while the missing text
        // gets just 3.
        if (SavedData::MarkersFetching() > 0)
            return fmt::format(fmt::runtime(LocalisationManager::T("MARKERS-ARRIVING")), total - missing,
                               total);
        // The translated pattern is known only at run time, so a mismatch with its arguments
        // throws here instead of failing to compile.
        return fmt::format(fmt::runtime(LocalisationManager::T(Missing(brief))), missing);
    } catch (const fmt::format_error&) {
        // A dictionary whose text has other fields still says something.
        return LocalisationManager::T(SavedData::MarkersFetching() > 0 ? "MARKERS-ARRIVING" : Missing(brief));
    }
}

} // namespace Zentrel::Framework::UI

#include "ui/widgets/MarkerProgress.h"

#include "data/SavedData.h"
#include "localisation/LocalisationManager.h"

#include <fmt/format.h>

namespace Zentrel::Framework::UI {

using Vextan::Localisation::LocalisationManager;
using Zentrel::Framework::Data::SavedData;

std::string MarkerProgress::Text() {
    const int missing = SavedData::MarkersMissing();
    if (missing == 0) return {};
    const int total = static_cast<int>(SavedData::ProductImages().size());
    try {
        if (SavedData::MarkersFetching() > 0)
            return fmt::format(fmt::runtime(LocalisationManager::T("MARKERS-ARRIVING")), total - missing, total);
        return fmt::format(fmt::runtime(LocalisationManager::T("MARKERS-MISSING")), missing);
    } catch (const fmt::format_error&) {
        return LocalisationManager::T("MARKERS-MISSING");
    }
}

} // namespace Zentrel::Framework::UI

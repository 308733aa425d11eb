#pragma once

#include "engine/tracking/ReferenceFeatures.h"

#include <optional>
#include <string>

namespace Engine {

// The features of one reference picture kept in a file, so that a picture seen in an earlier run
// is searchable again without being decoded and described anew. `extraction` names the settings
// the features were made with; a file made with others (or damaged) reads as nothing.
class ReferenceFeaturesFile {
public:
    static bool Write(const std::string& path, const ReferenceFeatures& features,
                      const std::string& extraction);
    static std::optional<ReferenceFeatures> Read(const std::string& path, const std::string& extraction);
};

} // namespace Engine

#pragma once

#include "data/JsonManager.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace Vextan::WebServices {

// Reads answers of the web services by exact member names.
class WebServiceResponseController {
public:
    // A new T from the text; throws std::runtime_error with the reason when it does not decode.
    template <typename T> T CreateResponseObject(const std::string& text) const {
        std::string why;
        auto value = Vextan::Utils::JsonManager::DeserializedJson<T>(text, &why);
        if (!value) throw std::runtime_error("The answer could not be read: " + why);
        return std::move(*value);
    }
};

} // namespace Vextan::WebServices

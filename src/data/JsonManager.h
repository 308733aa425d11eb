#pragma once

#include "data/ExactJsonReader.h"
#include "data/JsonWriter.h"

#include <optional>
#include <string>
#include <string_view>

namespace Vextan::Utils {

// The exact-key reader's entry. Failures come back as nothing, with the reason in `error`:
// malformed or empty text, a top level that is not an object, or any member that does not fit.
// A failed decoding never hands out a partly filled record.
class JsonManager {
public:
    template <JsonRecord T>
    static std::optional<T> DeserializedJson(std::string_view jsonContents, std::string* error = nullptr) {
        return DeserializedJson<T>(T{}, jsonContents, error);
    }

    // Fills a copy of `deserializedObject`: members whose keys are absent keep its values.
    template <JsonRecord T>
    static std::optional<T> DeserializedJson(const T& deserializedObject, std::string_view jsonContents,
                                             std::string* error = nullptr) {
        auto root = ExactJsonReader::Json::parse(jsonContents, nullptr, false);
        if (root.is_discarded()) {
            if (error)
                *error = jsonContents.empty() ? "The JSON text is empty" : "The JSON text is malformed";
            return std::nullopt;
        }
        T filled = deserializedObject;
        std::string why;
        if (!ExactJsonReader::ReadRecord(root, filled, why)) {
            if (error) *error = why;
            return std::nullopt;
        }
        return filled;
    }

    template <JsonRecord T>
    static std::optional<std::string> SerializedObject(const T& objectToSerialize,
                                                       std::string* error = nullptr) {
        try {
            return JsonWriter::Write(objectToSerialize).dump();
        } catch (const std::exception& e) {
            // Text that is not valid UTF-8 cannot be written as JSON.
            if (error) *error = e.what();
            return std::nullopt;
        }
    }
};

} // namespace Vextan::Utils

/*
 * Turns a record into JSON by recursion. Write walks the record's member list, and WriteValue
 * picks the JSON form from each member's type at compile time. Lists, optionals and maps unwrap to
 * their items, and a nested record goes back to Write.
 */
#pragma once

#include "data/EnumNames.h"
#include "data/JsonMember.h"
#include "data/JsonValueKind.h"

#include <nlohmann/json.hpp>

#include <string>
#include <tuple>

namespace Vextan::Utils {

// Writes a record with its member names as keys, in the order of its member list, so what it
// writes reads back through the exact-key reader.
class JsonWriter {
public:
    using Json = nlohmann::ordered_json;

    template <JsonRecord T> static Json Write(const T& record) {
        Json object = Json::object();
        // The comma fold runs left to right, which gives the keys their list order.
        std::apply(
            [&](const auto&... member) { ((object[member.name] = WriteValue(record.*(member.field))), ...); },
            T::JsonMembers());
        return object;
    }

    template <typename M> static Json WriteValue(const M& value) {
        if constexpr (std::is_same_v<M, bool> || std::is_integral_v<M> || std::is_same_v<M, std::string>) {
            return Json(value);
        } else if constexpr (JsonEnum<M>) {
            // Written by number, not by name.
            return Json(static_cast<long long>(value));
        } else if constexpr (JsonValueKind::IsVector<M>::value) {
            Json list = Json::array();
            for (const auto& item : value)
                list.push_back(WriteValue(item));
            return list;
        } else if constexpr (JsonValueKind::IsOptional<M>::value) {
            // An empty optional keeps its key and writes null.
            return value ? WriteValue(*value) : Json(nullptr);
        } else if constexpr (JsonValueKind::IsTextMap<M>::value) {
            Json object = Json::object();
            for (const auto& [key, item] : value)
                object[key] = WriteValue(item);
            return object;
        } else {
            // Checked only for types no branch above took, so a `double` member stops the build.
            static_assert(JsonRecord<M>, "no JSON writing for this member type");
            return Write(value);
        }
    }
};

} // namespace Vextan::Utils

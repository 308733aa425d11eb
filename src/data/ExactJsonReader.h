/*
 * Fills records from already parsed JSON, without converting between kinds of value. ReadRecord
 * walks the record's JsonMembers, ReadMember looks up each key, and ReadValue chooses the check by
 * the field's C++ type, calling itself or ReadRecord for nested data. The first mismatch ends the
 * reading and is returned as text with the path of the value. Parsing the text is left to the
 * caller.
 */
#pragma once

#include "data/EnumNames.h"
#include "data/JsonMember.h"
#include "data/JsonValueKind.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Vextan::Utils {

// Keys must equal member names exactly. Any value of the wrong kind fails the whole decoding;
// null resets a member to its default; enumerations take their exact name or their number.
class ExactJsonReader {
public:
    using Json = nlohmann::ordered_json;

    // Fills `out` from a JSON object; on failure `out` may be partly written, so callers fill
    // a copy.
    template <JsonRecord T>
    static bool ReadRecord(const Json& object, T& out, std::string& error, const std::string& path = {}) {
        if (!object.is_object()) {
            error = JsonValueKind::At(path) + "expected an object, found " + JsonValueKind::Name(object);
            return false;
        }
        bool ok = true;
        // The fold runs in JsonMembers order and stops reading after the first failure, so `error`
        // describes that one.
        std::apply(
            [&](const auto&... member) { ((ok = ok && ReadMember(object, out, member, error, path)), ...); },
            T::JsonMembers());
        return ok;
    }

    template <typename M>
    static bool ReadValue(const Json& v, M& out, std::string& error, const std::string& path) {
        // Handled before the type is looked at, so null is accepted for every kind of field. The
        // result is the type's own empty value, not the initializer written in the record: a
        // number becomes 0, and a DataType becomes the enumerator numbered 0, Image.
        if (v.is_null()) {
            out = M{};
            return true;
        }
        // Has to come before the integral branch, because bool is an integral type too and would
        // be read as a number.
        if constexpr (std::is_same_v<M, bool>) {
            if (!v.is_boolean()) return JsonValueKind::Mismatch(v, "a boolean", error, path);
            out = v.template get<bool>();
            return true;
        } else if constexpr (std::is_integral_v<M>) {
            if (!v.is_number()) return JsonValueKind::Mismatch(v, "a whole number", error, path);
            // The kind was checked above, so a failure here means a number that does not fit the
            // field, and gets its own message.
            auto n = JsonValueKind::WholeNumber<M>(v);
            if (!n) return JsonValueKind::Mismatch(v, "a whole number in range", error, path);
            out = *n;
            return true;
        } else if constexpr (std::is_same_v<M, std::string>) {
            if (!v.is_string()) return JsonValueKind::Mismatch(v, "a string", error, path);
            out = v.template get<std::string>();
            return true;
        } else if constexpr (JsonEnum<M>) {
            return ReadEnum(v, out, error, path);
        } else if constexpr (JsonValueKind::IsVector<M>::value) {
            return ReadList(v, out, error, path);
        } else if constexpr (JsonValueKind::IsOptional<M>::value) {
            // Null has already returned with an empty optional, so from here on a success means
            // the optional holds a value.
            typename M::value_type inner{};
            if (!ReadValue(v, inner, error, path)) return false;
            out = std::move(inner);
            return true;
        } else if constexpr (JsonValueKind::IsTextMap<M>::value) {
            if (!v.is_object()) return JsonValueKind::Mismatch(v, "an object", error, path);
            M map;
            // Ordered JSON is walked in document order, so of several bad entries the earliest in
            // the text is reported.
            for (auto it = v.begin(); it != v.end(); ++it) {
                typename M::mapped_type item{};
                if (!ReadValue(it.value(), item, error, path + "." + it.key())) return false;
                map[it.key()] = std::move(item);
            }
            out = std::move(map);
            return true;
        } else {
            static_assert(JsonRecord<M>, "no JSON reading for this member type");
            M record{};
            if (!ReadRecord(v, record, error, path)) return false;
            out = std::move(record);
            return true;
        }
    }

private:
    template <typename T, typename Member>
    static bool ReadMember(const Json& object, T& out, const Member& member, std::string& error,
                           const std::string& path) {
        auto it = object.find(member.name);
        // An absent key is no error and leaves the field as it was, so reading into a filled
        // record changes just the members the JSON names.
        if (it == object.end()) return true;
        return ReadValue(*it, out.*(member.field), error,
                         path.empty() ? member.name : path + "." + member.name);
    }

    // Takes a name in its exact letter case, or a number. For DataType, "Video" and 1 both give
    // Video, while "video" and "1" fail.
    template <typename E>
    static bool ReadEnum(const Json& v, E& out, std::string& error, const std::string& path) {
        if (v.is_string()) {
            const auto& text = v.template get_ref<const std::string&>();
            for (const auto& [name, value] : EnumNames<E>::values) {
                if (text == name) {
                    out = value;
                    return true;
                }
            }
            error = JsonValueKind::At(path) + "'" + text + "' is not a value of the enumeration";
            return false;
        }
        if (v.is_number()) {
            auto n = JsonValueKind::WholeNumber<std::int64_t>(v);
            // A number that is not whole has no `n` and ends in the same mismatch as a number the
            // enumeration does not accept.
            if (auto value = n ? JsonValueKind::EnumByNumber<E>(*n) : std::nullopt) {
                out = *value;
                return true;
            }
            return JsonValueKind::Mismatch(v, "a value of the enumeration", error, path);
        }
        return JsonValueKind::Mismatch(v, "an enumeration name or number", error, path);
    }

    // Replaces the whole list, and only after each element was read. A null element becomes the
    // element type's empty value and keeps its place: [1, null, 3] read as numbers gives 1, 0, 3.
    template <typename X>
    static bool ReadList(const Json& v, std::vector<X>& out, std::string& error, const std::string& path) {
        if (!v.is_array()) return JsonValueKind::Mismatch(v, "an array", error, path);
        std::vector<X> list;
        list.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            X item{};
            if (!ReadValue(v[i], item, error, path + "[" + std::to_string(i) + "]")) return false;
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    }
};

} // namespace Vextan::Utils

/*
 * Decodes JSON text into records while tolerating loose spelling and typing. Decode and DecodeList
 * parse the text and pass each object to ReadRecord, which walks the record's JsonMembers;
 * ReadMember finds the key and ReadValue picks the conversion from the field's C++ type at compile
 * time. Nested lists, maps and records come back through ReadValue and ReadRecord. A path such as
 * "items[2].id" grows along the way, so an error names the value that failed. Nothing is kept
 * between calls.
 */
#pragma once

#include "data/EnumNames.h"
#include "data/JsonMember.h"
#include "data/JsonValueKind.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace Vextan::Utils {

// Keys match a member's JSON name exactly, or else in any letter case. Whole numbers written
// as strings fill number members, numbers fill text members as their decimal text, null
// empties a text or list but fails a number; anything else that does not fit fails the whole
// decoding.
class CaseInsensitiveJsonReader {
public:
    using Json = nlohmann::json;

    template <JsonRecord T>
    static std::optional<T> Decode(std::string_view text, std::string* error = nullptr) {
        std::string why;
        // With exceptions turned off, a syntax error gives a discarded value, which is tested
        // next.
        Json root = Json::parse(text, nullptr, false);
        if (root.is_discarded())
            return Fail<T>(error, text.empty() ? "The JSON text is empty" : "The JSON text is malformed");
        // Filled locally, so a failure halfway hands no partly read record to the caller.
        T record{};
        if (!ReadRecord(root, record, why, {})) return Fail<T>(error, why);
        return record;
    }

    // Reads an array of records, all or nothing: one bad element fails the whole list. Paths start
    // with the index, so a bad id in the third element is reported at "[2].id".
    template <JsonRecord T>
    static std::optional<std::vector<T>> DecodeList(std::string_view text, std::string* error = nullptr) {
        std::string why;
        Json root = Json::parse(text, nullptr, false);
        if (root.is_discarded())
            return Fail<std::vector<T>>(error, text.empty() ? "The JSON text is empty"
                                                            : "The JSON text is malformed");
        if (!root.is_array())
            return Fail<std::vector<T>>(error,
                                        std::string("expected an array, found ") + JsonValueKind::Name(root));
        std::vector<T> list;
        list.reserve(root.size());
        for (std::size_t i = 0; i < root.size(); ++i) {
            T record{};
            if (!ReadRecord(root[i], record, why, "[" + std::to_string(i) + "]"))
                return Fail<std::vector<T>>(error, why);
            list.push_back(std::move(record));
        }
        return list;
    }

    template <JsonRecord T>
    static bool ReadRecord(const Json& object, T& out, std::string& error, const std::string& path) {
        if (!object.is_object()) {
            error = JsonValueKind::At(path) + "expected an object, found " + JsonValueKind::Name(object);
            return false;
        }
        bool ok = true;
        // Once a member fails, `ok &&` skips the rest, so `error` keeps the first problem. Members
        // read before it stay written in `out`, which is why callers pass a temporary record.
        std::apply(
            [&](const auto&... member) { ((ok = ok && ReadMember(object, out, member, error, path)), ...); },
            T::JsonMembers());
        return ok;
    }

    // Folds only the letters A to Z; other bytes, including those of accented UTF-8 letters, must
    // be equal as they are.
    static bool SameIgnoringCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
            if (x != y) return false;
        }
        return true;
    }

private:
    template <typename T> static std::optional<T> Fail(std::string* error, const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    }

    // An exact key wins over one that differs in case. Without an exact match the first in the
    // object's sorted key order is taken: for member "id", "ID" comes before "Id".
    static const Json* Find(const Json& object, const char* name) {
        auto exact = object.find(name);
        if (exact != object.end()) return &*exact;
        for (auto it = object.begin(); it != object.end(); ++it)
            if (SameIgnoringCase(it.key(), name)) return &it.value();
        return nullptr;
    }

    template <typename T, typename Member>
    static bool ReadMember(const Json& object, T& out, const Member& member, std::string& error,
                           const std::string& path) {
        const Json* v = Find(object, member.name);
        // A null pointer means the key is absent, which is no error: the field keeps its value. A
        // JSON null is a value and goes on to ReadValue.
        if (!v) return true;
        return ReadValue(*v, out.*(member.field), error,
                         path.empty() ? std::string(member.name) : path + "." + member.name);
    }

    // Reads a whole string as one decimal number that must fit the type. "42" and "+42" give 42;
    // an empty string, "+", " 42", "42x" and an overflowing number give nothing.
    template <typename I> static std::optional<I> ParseWhole(std::string_view s) {
        I value{};
        const char* first = s.data();
        // from_chars does not accept a leading plus, so it is stepped over.
        if (!s.empty() && s.front() == '+') ++first;
        auto [end, ec] = std::from_chars(first, s.data() + s.size(), value);
        // The end must be the end of the string, otherwise "42x" would pass as 42.
        if (ec != std::errc() || end != s.data() + s.size() || first == s.data() + s.size())
            return std::nullopt;
        return value;
    }

    // Converts one value according to the field's type. Branch order matters: bool counts as an
    // integral type in C++ and must be caught first. Lists, maps, optionals and records are built
    // in a local and moved to `out` on success, so a failure inside them leaves the field as it
    // was.
    template <typename M>
    static bool ReadValue(const Json& v, M& out, std::string& error, const std::string& path) {
        if constexpr (std::is_same_v<M, bool>) {
            if (v.is_boolean()) {
                out = v.template get<bool>();
                return true;
            }
            // Accepts "true" and "TRUE" alike, but neither a number such as 1 nor null.
            if (v.is_string()) {
                const auto& s = v.template get_ref<const std::string&>();
                if (SameIgnoringCase(s, "true") || SameIgnoringCase(s, "false")) {
                    out = SameIgnoringCase(s, "true");
                    return true;
                }
            }
            return JsonValueKind::Mismatch(v, "a boolean", error, path);
        } else if constexpr (std::is_integral_v<M>) {
            if (v.is_number()) {
                if (auto n = JsonValueKind::WholeNumber<M>(v)) {
                    out = *n;
                    return true;
                }
                return JsonValueKind::Mismatch(v, "a whole number in range", error, path);
            }
            if (v.is_string()) {
                if (auto n = ParseWhole<M>(v.template get_ref<const std::string&>())) {
                    out = *n;
                    return true;
                }
                error =
                    JsonValueKind::At(path) + "'" + v.template get<std::string>() + "' is not a whole number";
                return false;
            }
            // Reached by null, booleans, lists and objects; null is refused here although it
            // empties a text.
            return JsonValueKind::Mismatch(v, "a whole number", error, path);
        } else if constexpr (std::is_same_v<M, std::string>) {
            // Besides strings and numbers, this takes booleans, which become the text "true" or
            // "false".
            if (v.is_string())
                out = v.template get<std::string>();
            else if (v.is_null())
                out.clear();
            else if (v.is_number_integer())
                out = std::to_string(v.template get<std::int64_t>());
            else if (v.is_number_unsigned())
                out = std::to_string(v.template get<std::uint64_t>());
            else if (v.is_number_float() || v.is_boolean())
                out = v.dump();
            else
                return JsonValueKind::Mismatch(v, "a text", error, path);
            return true;
        } else if constexpr (JsonEnum<M>) {
            if (v.is_string()) {
                const auto& s = v.template get_ref<const std::string&>();
                // Names are tried before digits. For AssetType, "VIDEO" gives video by name, while
                // "1" matches no name and goes on as the number 1.
                for (const auto& [name, value] : EnumNames<M>::values) {
                    if (SameIgnoringCase(s, name)) {
                        out = value;
                        return true;
                    }
                }
                if (auto n = ParseWhole<std::int64_t>(s)) return EnumNumber(*n, v, out, error, path);
                error = JsonValueKind::At(path) + "'" + s + "' is not a value of the enumeration";
                return false;
            }
            // A number that is not whole drops out of this block to the mismatch below.
            if (v.is_number()) {
                if (auto n = JsonValueKind::WholeNumber<std::int64_t>(v))
                    return EnumNumber(*n, v, out, error, path);
            }
            return JsonValueKind::Mismatch(v, "an enumeration name or number", error, path);
        } else if constexpr (JsonValueKind::IsVector<M>::value) {
            if (v.is_null()) {
                out.clear();
                return true;
            }
            if (!v.is_array()) return JsonValueKind::Mismatch(v, "an array", error, path);
            M list;
            list.reserve(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                typename M::value_type item{};
                // Elements follow the same loose rules as fields, so a list of numbers takes [1,
                // "2"] but fails on a null element.
                if (!ReadValue(v[i], item, error, path + "[" + std::to_string(i) + "]")) return false;
                list.push_back(std::move(item));
            }
            out = std::move(list);
            return true;
        } else if constexpr (JsonValueKind::IsOptional<M>::value) {
            if (v.is_null()) {
                out.reset();
                return true;
            }
            // Null was dealt with above, so the inner type's own rule for null does not apply: an
            // optional number accepts null where a plain number fails.
            typename M::value_type inner{};
            if (!ReadValue(v, inner, error, path)) return false;
            out = std::move(inner);
            return true;
        } else if constexpr (JsonValueKind::IsTextMap<M>::value) {
            if (v.is_null()) {
                out.clear();
                return true;
            }
            if (!v.is_object()) return JsonValueKind::Mismatch(v, "an object", error, path);
            M map;
            // Map keys are data, not member names, so they are kept in their own letter case.
            for (auto it = v.begin(); it != v.end(); ++it) {
                typename M::mapped_type item{};
                if (!ReadValue(it.value(), item, error, path + "." + it.key())) return false;
                map[it.key()] = std::move(item);
            }
            out = std::move(map);
            return true;
        } else {
            // Turns a field type without a conversion into a compile error instead of a failure at
            // run time.
            static_assert(JsonRecord<M>, "no JSON reading for this member type");
            if (v.is_null()) {
                out = M{};
                return true;
            }
            M record{};
            if (!ReadRecord(v, record, error, path)) return false;
            out = std::move(record);
            return true;
        }
    }

    // Shared by numbers and by digits in a string; `v` is passed along only for the error message.
    // A number that EnumByNumber does not accept leaves `out` untouched.
    template <typename E>
    static bool EnumNumber(std::int64_t n, const Json& v, E& out, std::string& error,
                           const std::string& path) {
        if (auto value = JsonValueKind::EnumByNumber<E>(n)) {
            out = *value;
            return true;
        }
        return JsonValueKind::Mismatch(v, "a value of the enumeration", error, path);
    }
};

} // namespace Vextan::Utils

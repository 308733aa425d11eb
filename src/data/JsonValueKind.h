#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Vextan::Utils {

// Shared helpers of the readers: which member types are lists, optional lists, and
// text-keyed maps, and how a JSON value is named in an error.
class JsonValueKind {
public:
    template <typename T> struct IsVector : std::false_type {};
    template <typename X> struct IsVector<std::vector<X>> : std::true_type {};
    template <typename T> struct IsOptional : std::false_type {};
    template <typename X> struct IsOptional<std::optional<X>> : std::true_type {};
    template <typename T> struct IsTextMap : std::false_type {};
    template <typename V> struct IsTextMap<nlohmann::ordered_map<std::string, V>> : std::true_type {};

    template <typename Json> static const char* Name(const Json& v) {
        switch (v.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "an unreadable value";
        }
    }

    // A JSON number as a whole number of T, if it is one and fits.
    template <typename T, typename Json> static std::optional<T> WholeNumber(const Json& v) {
        if (v.is_number_unsigned()) {
            auto u = v.template get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
            return static_cast<T>(u);
        }
        if (v.is_number_integer()) {
            auto i = v.template get<std::int64_t>();
            if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return std::nullopt;
            return static_cast<T>(i);
        }
        if (v.is_number_float()) {
            double d = v.template get<double>();
            if (std::trunc(d) != d || d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d > static_cast<double>(std::numeric_limits<T>::max()))
                return std::nullopt;
            return static_cast<T>(d);
        }
        return std::nullopt;
    }
};

} // namespace Vextan::Utils

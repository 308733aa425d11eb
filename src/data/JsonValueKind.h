#pragma once

#include "data/EnumNames.h"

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
// text-keyed maps, how a JSON value is named in an error, and how an error says where it is.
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

    // Where in the document an error is ("'products[2].name': "); nothing at the top.
    static std::string At(const std::string& path) {
        return path.empty() ? std::string() : "'" + path + "': ";
    }

    // Sets `error` to what `path` should have held and what it held; always false.
    template <typename Json>
    static bool Mismatch(const Json& v, const char* expected, std::string& error, const std::string& path) {
        error = At(path) + "expected " + expected + ", found " + Name(v);
        return false;
    }

    // The value of enumeration E numbered `n`, if E has one.
    template <typename E> static std::optional<E> EnumByNumber(std::int64_t n) {
        for (const auto& [name, value] : EnumNames<E>::values)
            if (static_cast<std::int64_t>(value) == n) return value;
        return std::nullopt;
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
            // T's maximum rounds up when converted to a double (2^63 for 64 bits), so the bound is
            // the exact power of two above it, excluded; the minimum (0 or -2^digits) is exact.
            const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
            if (std::trunc(d) != d || d < static_cast<double>(std::numeric_limits<T>::min()) || d >= above)
                return std::nullopt;
            return static_cast<T>(d);
        }
        return std::nullopt;
    }
};

} // namespace Vextan::Utils

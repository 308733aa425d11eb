#include "rest/LogRedactor.h"

#include "engine/net/UrlEncoding.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace Vextan::Rest {
namespace {

std::function<std::vector<std::string>()>& Source() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

constexpr const char* kMask = "***";

void ReplaceLiteral(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), kMask);
}

std::string LowerHex(std::string escaped) {
    for (std::size_t i = 0; i + 2 < escaped.size(); ++i)
        if (escaped[i] == '%')
            for (std::size_t j = i + 1; j <= i + 2; ++j)
                escaped[j] = static_cast<char>(std::tolower(static_cast<unsigned char>(escaped[j])));
    return escaped;
}

// Only the whole groups: the last one or two characters depend on what follows the secret.
std::string Base64(const std::string& bytes) {
    const std::size_t whole = bytes.size() / 3 * 3;
    std::string out(sodium_base64_ENCODED_LEN(whole, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), whole,
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(whole / 3 * 4);
    return out;
}

// Every form in which a secret value may reach a log line: as typed, percent-encoded (either
// case of hex, a form's '+' for a space), escaped inside a JSON string (with or without \u
// escapes for what is not ASCII) and inside base64 (an authorisation header of "id:secret").
std::vector<std::string> Forms(const std::string& secret) {
    std::vector<std::string> forms{secret};
    const std::string escaped = Engine::UrlEncoding::Escape(secret);
    for (std::string percent : {escaped, LowerHex(escaped)}) {
        forms.push_back(percent);
        for (std::size_t at = percent.find("%20"); at != std::string::npos; at = percent.find("%20", at + 1))
            percent.replace(at, 3, "+");
        forms.push_back(percent);
    }
    for (bool ascii : {false, true}) {
        std::string json =
            nlohmann::json(secret).dump(-1, ' ', ascii, nlohmann::json::error_handler_t::replace);
        forms.push_back(json.substr(1, json.size() - 2));
    }
    // Shifted by the three positions a secret can take inside a base64 group.
    for (std::string prefix : {"", "x", "xx"}) {
        std::string encoded = Base64(prefix + secret);
        std::size_t skip = prefix.empty() ? 0 : 4; // the group holding the prefix is not the secret's
        if (encoded.size() >= skip + 4) forms.push_back(encoded.substr(skip));
    }
    std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size(); // the longest first, so a shorter form cannot split a longer one
    });
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

void ReplaceAll(std::string& text, const std::string& secret) {
    // Very short values would blank ordinary words and say nothing about the secret anyway.
    if (secret.size() < 3) return;
    for (const std::string& form : Forms(secret))
        if (form.size() >= 3) ReplaceLiteral(text, form);
}

bool IsFieldErrorMap(const std::string& key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "modelstate" || lower == "errors";
}

// Blanks the values held under keys that name a credential. A map of field errors ("modelState"
// and the like) is keyed by field names, so "password" there names the field a message is
// about, not a value; those messages stay readable, and a real password inside them is still
// caught by its value. Walked with a stack of its own: an answer's nesting is the server's choice.
bool Scrub(nlohmann::ordered_json& root) {
    bool changed = false;
    std::vector<std::pair<nlohmann::ordered_json*, bool>> pending{{&root, false}};
    while (!pending.empty()) {
        auto [value, fieldErrors] = pending.back();
        pending.pop_back();
        if (value->is_object()) {
            for (auto it = value->begin(); it != value->end(); ++it) {
                if (!fieldErrors && LogRedactor::IsSensitiveName(it.key()) && !it.value().is_null()) {
                    it.value() = kMask;
                    changed = true;
                } else {
                    pending.emplace_back(&it.value(), fieldErrors || IsFieldErrorMap(it.key()));
                }
            }
        } else if (value->is_array()) {
            for (auto& item : *value)
                pending.emplace_back(&item, fieldErrors);
        }
    }
    return changed;
}

// How deep brackets nest, outside strings. The JSON library writes a document out by recursion,
// so a text nested deeper than any real answer is not taken apart at all.
std::size_t Nesting(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

constexpr std::size_t kMaxNesting = 64;

} // namespace

bool LogRedactor::IsSensitiveName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("token") != std::string::npos || lower.find("password") != std::string::npos ||
           lower.find("secret") != std::string::npos || lower == "authorization";
}

void LogRedactor::SetSecretsSource(std::function<std::vector<std::string>()> source) {
    Source() = std::move(source);
}

std::string LogRedactor::Redact(std::string_view text, const std::vector<std::string>& extraSecrets) {
    std::string out;
    if (const std::size_t nesting = Nesting(text); nesting > kMaxNesting) {
        // Nothing of it can be shown without taking it apart; its size is all that is logged.
        // That summary still goes through the secrets below: a secret made of digits may be
        // spelt by the size, and no known secret is ever in what this returns.
        out = "(" + std::to_string(text.size()) + " bytes nested " + std::to_string(nesting) +
              " levels deep, not shown)";
    } else {
        out = text;
        if (out.find_first_of("{[") != std::string::npos) {
            auto parsed = nlohmann::ordered_json::parse(out, nullptr, false);
            if (!parsed.is_discarded() && Scrub(parsed)) out = parsed.dump();
        }
    }
    for (const auto& secret : extraSecrets)
        ReplaceAll(out, secret);
    if (Source()) {
        for (const auto& secret : Source()())
            ReplaceAll(out, secret);
    }
    return out;
}

} // namespace Vextan::Rest

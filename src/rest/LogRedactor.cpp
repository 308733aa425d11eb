#include "rest/LogRedactor.h"

#include "engine/net/UrlEncoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Vextan::Rest {
namespace {

std::function<std::vector<std::string>()>& Source() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

constexpr const char* kMask = "***";

void ReplaceLiteral(std::string& text, const std::string& secret) {
    for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), kMask);
}

void ReplaceAll(std::string& text, const std::string& secret) {
    // Very short values would blank ordinary words and say nothing about the secret anyway.
    if (secret.size() < 3) return;
    ReplaceLiteral(text, secret);
    if (std::string escaped = Engine::UrlEncoding::Escape(secret); escaped != secret)
        ReplaceLiteral(text, escaped);
}

bool Scrub(nlohmann::ordered_json& value) {
    bool changed = false;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (LogRedactor::IsSensitiveName(it.key()) && !it.value().is_null()) {
                it.value() = kMask;
                changed = true;
            } else {
                changed = Scrub(it.value()) || changed;
            }
        }
    } else if (value.is_array()) {
        for (auto& item : value)
            changed = Scrub(item) || changed;
    }
    return changed;
}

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
    std::string out(text);
    if (out.find_first_of("{[") != std::string::npos) {
        auto parsed = nlohmann::ordered_json::parse(out, nullptr, false);
        if (!parsed.is_discarded() && Scrub(parsed)) out = parsed.dump();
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

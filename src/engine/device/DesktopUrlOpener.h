#pragma once

#include "engine/device/UrlOpener.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {

// The OpenURI portal when the session has one; else `xdg-open`, started with an argument
// vector so that nothing in the link reaches a shell.
class DesktopUrlOpener : public UrlOpener {
public:
    // `fallback` is the command and its leading arguments; the link is appended as one more.
    explicit DesktopUrlOpener(std::vector<std::string> fallback = {"xdg-open"})
        : m_Fallback(std::move(fallback)) {}

    bool Open(const std::string& url) override;

private:
    // Nothing when no portal answered, else whether it opened the link.
    static std::optional<bool> OpenWithPortal(const std::string& url);
    bool OpenWithCommand(const std::string& url) const;

    std::vector<std::string> m_Fallback;
};

} // namespace Engine

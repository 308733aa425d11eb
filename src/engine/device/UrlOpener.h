#pragma once

#include <memory>
#include <string>

namespace Engine {

// Hands a link (a web page, "tel://...") to whatever the desktop opens it with.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when something took the link. Blocks while the desktop answers (a few seconds at
    // most), so callers run it in a job; it touches no scene object.
    virtual bool Open(const std::string& url) = 0;

    // The OpenURI portal on the session bus, else `xdg-open`.
    static std::unique_ptr<UrlOpener> CreateDesktop();
};

} // namespace Engine

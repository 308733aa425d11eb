#pragma once

#include "engine/device/FileChooser.h"

namespace Engine {

// `org.freedesktop.portal.FileChooser.OpenFile`: one file, pictures only.
class PortalFileChooser : public FileChooser {
public:
    Result PickPicture(const std::string& title, const std::function<bool()>& cancelled) override;

    // The local path of a "file://" URI, percent-decoded; empty for any other URI.
    static std::string PathOfFileUri(const std::string& uri);
};

} // namespace Engine

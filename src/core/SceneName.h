#pragma once

namespace Vextan::Framework {

// Scene names of the framework. The app's own scenes are named where they are asked for.
struct SceneName {
    static constexpr const char* Main = "1.Main";
    static constexpr const char* QRScanner = "2.QR Scanner";
    static constexpr const char* AR = "3.AR";
    static constexpr const char* PresetAR = "Preset-AR";
    static constexpr const char* PresetUI = "Preset-UI";
};

} // namespace Vextan::Framework

// A language dictionary as found among the resources: loaded whole or refused, keeping the texts
// that were loaded before.
#include "FuzzCheck.h"
#include "ScratchFile.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/Paths.h"
#include "localisation/LocalisationManager.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

using Vextan::Localisation::LocalisationManager;

// Each input starts from the same known texts, then tries its own bytes as a second dictionary.
// Either that one becomes current or the known texts must stand unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::Engine engine;
    static const bool ready = [] {
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        Engine::Paths::SetResourcesPath(ScratchFolder().string());
        const std::uint8_t known[] = R"({"HELLO":"Hello"})";
        // sizeof counts the literal's closing NUL, so one is taken off and the file holds just the
        // 17 characters of JSON.
        WriteScratch("known.json", known, sizeof known - 1);
        return LocalisationManager::LoadDicionary("", "known");
    }();
    FUZZ_CHECK(ready, "the known dictionary does not load");
    // Loaded again for each input, since the one before may have left its own dictionary current.
    LocalisationManager::LoadDicionary("", "known");
    // Plain auto takes a copy, so the load below cannot alter what it is compared with.
    const auto before = LocalisationManager::dictionary();
    WriteScratch("fuzz.json", data, size);
    if (LocalisationManager::LoadDicionary("", "fuzz")) {
        FUZZ_CHECK(LocalisationManager::CurrectLanguageCulture() == "fuzz",
                   "a loaded dictionary is not current");
        for (const auto& [key, text] : LocalisationManager::dictionary())
            LocalisationManager::T(key);
    } else {
        FUZZ_CHECK(LocalisationManager::dictionary() == before, "a refused dictionary changed the texts");
    }
    return 0;
}

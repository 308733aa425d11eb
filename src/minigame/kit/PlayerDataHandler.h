#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Paths.h"
#include "minigame/kit/SaveFileIO.h"

#include <memory>
#include <optional>
#include <string>

namespace TreskCasualGameKit {

// The one saved record of type T of the running engine, kept in "gameData.sv" in the user's
// data folder: each engine loads the file afresh on first use, and without a running engine
// `Instance()` throws `std::logic_error`. T supplies `static std::optional<T> Decode(const std::string&
// bytes, std::string* error)` and `std::string Encode() const`, and a default-constructed T is a new record.
template <typename T> class PlayerDataHandler {
public:
    static T& Instance() {
        if (!instance()) Create();
        return *instance();
    }

    static std::string FilePath() { return Engine::Paths::PersistentDataPath() + "/gameData.sv"; }

    // Loads the file, or starts a new record when there is none. A file that cannot be read as a
    // record is put aside as "gameData.sv.bad" so the player's data is not overwritten by the
    // next save, and the game starts with a new record. What a write killed half-way left beside
    // the file goes first. A record whose last save failed is newer than the file: it stays, and
    // is saved again now.
    static void Create() {
        const std::string path = FilePath();
        Engine::AtomicFile::RemoveStaleTemporaries(path);
        if (instance() && HasUnsavedChanges()) {
            instance()->SaveData();
            return;
        }
        std::string bytes, error;
        switch (SaveFileIO::ReadAll(path, bytes, error)) {
        case SaveFileIO::ReadResult::Missing:
            instance() = std::make_unique<T>();
            return;
        case SaveFileIO::ReadResult::Read:
            if (auto record = T::Decode(bytes, &error)) {
                instance() = std::make_unique<T>(std::move(*record));
                return;
            }
            break;
        case SaveFileIO::ReadResult::Failed:
            break;
        }
        Engine::Log::Warning("The saved progress in {} cannot be read ({}); it is kept as {}.bad and a new "
                             "record is used.",
                             path, error, path);
        SaveFileIO::KeepAsBad(path);
        instance() = std::make_unique<T>();
    }

    // Deletes the file and starts a new record, which is not written until the next save.
    static void Clear() {
        std::string error;
        if (!SaveFileIO::Remove(FilePath(), error)) Engine::Log::Error("Exception: {}", error);
        instance() = std::make_unique<T>();
        slot().unsaved = false;
    }

    // Returns false (with an error line) when the file could not be written; the record in
    // memory is unchanged either way, and the next save writes all of it again.
    bool SaveData() const {
        std::string error;
        const bool saved = SaveFileIO::Write(FilePath(), static_cast<const T*>(this)->Encode(), error);
        if (!saved)
            Engine::Log::Error("The saved progress could not be written to {}: {}", FilePath(), error);
        slot().unsaved = !saved;
        return saved;
    }

    // Whether the last save failed, so the file holds less than the record in memory.
    static bool HasUnsavedChanges() { return slot().unsaved; }

    // Drops the record in memory (the next `Instance()` loads the file again).
    static void Forget() {
        instance().reset();
        slot().unsaved = false;
    }

protected:
    static std::unique_ptr<T>& instance() { return slot().record; }

private:
    struct Slot {
        std::unique_ptr<T> record;
        bool unsaved = false;
    };
    static Slot& slot() { return Engine::Engine::RunningState<Slot>("PlayerDataHandler"); }
};

} // namespace TreskCasualGameKit

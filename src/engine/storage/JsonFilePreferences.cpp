/*
 * Holds all preferences in memory as one JSON object, which Load fills once at construction and
 * the getters read without touching the disk. Each setter changes the object and then has Save
 * rewrite the whole file through AtomicFile, returning whether that worked. When the write fails
 * the change stays in memory, so the next successful Save includes it. The getters give the
 * default for a missing key or a value of the wrong kind. There is no locking here, so calls from
 * several threads need their own.
 */
#include "engine/storage/JsonFilePreferences.h"

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Paths.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace Engine {

std::string Preferences::DefaultPath() {
    return (std::filesystem::path(Paths::ConfigPath()) / "preferences.json").string();
}

std::unique_ptr<Preferences> Preferences::CreateDesktop() {
    return std::make_unique<JsonFilePreferences>(DefaultPath());
}

JsonFilePreferences::JsonFilePreferences(std::string path) : m_Path(std::move(path)) {
    AtomicFile::RemoveStaleTemporaries(m_Path);
    Load();
}

void JsonFilePreferences::Load() {
    namespace fs = std::filesystem;
    // m_Values must be an object from here on, as the setters index it by key; each early return
    // below leaves it empty.
    m_Values = nlohmann::ordered_json::object();
    std::error_code ec;
    const auto type = fs::status(m_Path, ec).type();
    // Tested before `ec`, which a missing file may set too. A first run is no failure and logs
    // nothing.
    if (type == fs::file_type::not_found) return;
    if (ec) {
        Log::Warning("Preferences file {0} cannot be read ({1}); preferences last for this run only.", m_Path,
                     ec.message());
        return;
    }
    // A folder may open as a stream and read as empty text, which would then be taken for a
    // damaged file and renamed.
    if (type == fs::file_type::directory) {
        Log::Warning("Preferences file {0} is a folder, not a file; preferences last for this run only.",
                     m_Path);
        return;
    }
    // Opening a pipe can block until something writes to it, so such files are turned away before
    // the open.
    if (type != fs::file_type::regular) {
        Log::Warning("Preferences file {0} is not a regular file; preferences last for this run only.",
                     m_Path);
        return;
    }
    std::ifstream in(m_Path, std::ios::binary);
    if (!in) {
        Log::Warning("Preferences file {0} cannot be read ({1}); preferences last for this run only.", m_Path,
                     std::strerror(errno));
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        // An empty file fails to parse and so counts as damaged.
        auto parsed = nlohmann::ordered_json::parse(text.str());
        // Valid JSON of another shape, such as [1, 2], takes the same path as a syntax error.
        // m_Values is replaced only once both checks have passed.
        if (!parsed.is_object()) throw std::runtime_error("the file does not hold a JSON object");
        m_Values = std::move(parsed);
    } catch (const std::exception& e) {
        // Kept aside, not overwritten by the next change: whatever can still be read from it is the
        // user's.
        fs::rename(m_Path, m_Path + ".bad", ec);
        if (ec)
            Log::Warning(
                "Preferences file {0} is damaged and was ignored ({1}); it could not be kept aside: {2}",
                m_Path, e.what(), ec.message());
        else
            Log::Warning("Preferences file {0} is damaged and was kept as {0}.bad: {1}", m_Path, e.what());
        m_Values = nlohmann::ordered_json::object();
    }
}

bool JsonFilePreferences::Save() {
    // Text that is not valid UTF-8 is written with replacement characters rather than lost
    // together with every other key.
    const auto written = AtomicFile::Write(
        m_Path, m_Values.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    if (!written) {
        // A folder that refuses one write refuses the next few too: one line says it.
        if (!m_FailureLogged)
            Log::Error("Preferences could not be saved to {0}: {1}", m_Path, written.error());
        m_FailureLogged = true;
        return false;
    }
    // A success rearms the message, so a later run of failures is logged again.
    m_FailureLogged = false;
    return true;
}

// True even for a null or a value of another type, for which the getters still return the default.
bool JsonFilePreferences::HasKey(const std::string& key) {
    return m_Values.contains(key);
}

int JsonFilePreferences::GetInt(const std::string& key, int defaultValue) {
    auto it = m_Values.find(key);
    if (it == m_Values.end() || !it->is_number()) return defaultValue;
    // A number no int holds (hand-edited, or written by something else) reads as absent: casting
    // it would be undefined.
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() <= std::numeric_limits<int>::max() ? it->get<int>() : defaultValue;
    // Also true for unsigned numbers, which is why those are handled first. What reaches this
    // point is a signed value, such as a negative number from the file.
    if (it->is_number_integer()) {
        auto i = it->get<std::int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()
                   ? static_cast<int>(i)
                   : defaultValue;
    }
    double d = it->get<double>();
    // The cast drops the fraction, so the limits lie one beyond int's range, both excluded:
    // 2147483647.9 gives 2147483647, while 2147483648.0 gives the default. NaN fails both
    // comparisons and gives the default too.
    return d > std::numeric_limits<int>::min() - 1.0 && d < std::numeric_limits<int>::max() + 1.0
               ? static_cast<int>(d)
               : defaultValue;
}

float JsonFilePreferences::GetFloat(const std::string& key, float defaultValue) {
    auto it = m_Values.find(key);
    if (it == m_Values.end() || !it->is_number()) return defaultValue;
    // Whole numbers are accepted as well: a stored 3 reads as 3.0.
    return it->get<float>();
}

std::string JsonFilePreferences::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = m_Values.find(key);
    if (it == m_Values.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

bool JsonFilePreferences::SetInt(const std::string& key, int value) {
    m_Values[key] = value;
    return Save();
}

bool JsonFilePreferences::SetFloat(const std::string& key, float value) {
    // Stored as a double, which holds every float exactly. JSON has no NaN or infinity: those are
    // written as null, so after a reload GetFloat returns its default.
    m_Values[key] = value;
    return Save();
}

bool JsonFilePreferences::SetString(const std::string& key, const std::string& value) {
    m_Values[key] = value;
    return Save();
}

bool JsonFilePreferences::DeleteKey(const std::string& key) {
    // An absent key counts as success and causes no write, so deleting from an empty store does
    // not create the file.
    return m_Values.erase(key) == 0 || Save();
}

bool JsonFilePreferences::DeleteAll() {
    m_Values = nlohmann::ordered_json::object();
    return Save();
}

bool JsonFilePreferences::DeleteAllExcept(const std::vector<std::string>& kept) {
    auto left = nlohmann::ordered_json::object();
    // Kept keys that are not stored are skipped, a repeated one just sets the same value again,
    // and the result follows the order of `kept`.
    for (const auto& key : kept)
        if (auto it = m_Values.find(key); it != m_Values.end()) left[key] = *it;
    m_Values = std::move(left);
    // A single write for the whole change, so a crash leaves either all the old keys or just the
    // kept ones.
    return Save();
}

} // namespace Engine

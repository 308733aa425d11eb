/*
 * Stores a picture's features as a magic line, a checksum and a body, and reads them back. The
 * body holds the extraction string with its length, then width, height, one count and four arrays
 * of that many elements. Read takes the fields in the order Write puts them and gives nothing at
 * the first mismatch, so the two must change together. Values are raw memory in the machine's own
 * byte order and type layout.
 */
#include "engine/tracking/ReferenceFeaturesFile.h"

#include "engine/storage/DiskCache.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Engine {

namespace {

// Any change to this text makes Read turn away files written before it, which a change of layout
// needs.
constexpr std::string_view kMagic = "zentrel-features 1\n";

// Copies the object's bytes as they are, so T must be trivially copyable and hold no pointers.
template <typename T> void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <typename T> void PutAll(std::string& out, const std::vector<T>& values) {
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// Consumes a view from the front without owning it, so the text must outlive the reader. A failed
// read leaves both the position and the target unchanged.
class Reader {
public:
    explicit Reader(std::string_view text) : m_Text(text) {}
    template <typename T> bool Get(T& value) {
        if (m_Text.size() < sizeof value) return false;
        std::memcpy(&value, m_Text.data(), sizeof value);
        m_Text.remove_prefix(sizeof value);
        return true;
    }
    template <typename T> bool GetAll(std::vector<T>& values, std::size_t count) {
        // Dividing avoids the overflow that count * sizeof(T) could have, and testing before the
        // resize keeps a bad count from allocating. With 100 bytes left and 8-byte elements, 12
        // fit and 13 are refused.
        if (m_Text.size() / sizeof(T) < count) return false;
        values.resize(count);
        std::memcpy(values.data(), m_Text.data(), count * sizeof(T));
        m_Text.remove_prefix(count * sizeof(T));
        return true;
    }
    bool AtEnd() const { return m_Text.empty(); }

private:
    std::string_view m_Text;
};

std::uint64_t Checksum(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

} // namespace

bool ReferenceFeaturesFile::Write(const std::string& path, const ReferenceFeatures& f,
                                  const std::string& extraction) {
    const std::size_t count = f.points.size();
    // One count is stored for all four arrays, so unequal lengths could not be read back.
    if (f.descriptors.size() != count || f.angles.size() != count || f.octaves.size() != count) return false;
    std::string body;
    // The fixed-width casts must match the types Read uses.
    Put(body, static_cast<std::uint32_t>(extraction.size()));
    body += extraction;
    Put(body, static_cast<std::int32_t>(f.width));
    Put(body, static_cast<std::int32_t>(f.height));
    Put(body, static_cast<std::uint32_t>(count));
    PutAll(body, f.points);
    PutAll(body, f.descriptors);
    PutAll(body, f.angles);
    PutAll(body, f.octaves);
    std::string head(kMagic);
    Put(head, Checksum(body));
    return DiskCache::WriteReplacing(path, head, body).ok();
}

std::optional<ReferenceFeatures> ReferenceFeaturesFile::Read(const std::string& path,
                                                             const std::string& extraction) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!std::string_view(text).starts_with(kMagic)) return std::nullopt;
    Reader head(std::string_view(text).substr(kMagic.size()));
    std::uint64_t checksum = 0;
    if (!head.Get(checksum)) return std::nullopt;
    // The magic and checksum were both read, so this offset lies within the text.
    const std::string_view body = std::string_view(text).substr(kMagic.size() + sizeof checksum);
    if (Checksum(body) != checksum) return std::nullopt;
    Reader r(body);
    std::uint32_t nameSize = 0;
    if (!r.Get(nameSize)) return std::nullopt;
    std::vector<char> made;
    if (!r.GetAll(made, nameSize) || std::string(made.begin(), made.end()) != extraction) return std::nullopt;
    ReferenceFeatures f;
    std::int32_t width = 0, height = 0;
    std::uint32_t count = 0;
    // A count of 0 is accepted, but a size that is not positive is refused.
    if (!r.Get(width) || !r.Get(height) || !r.Get(count) || width <= 0 || height <= 0) return std::nullopt;
    f.width = width;
    f.height = height;
    if (!r.GetAll(f.points, count) || !r.GetAll(f.descriptors, count) || !r.GetAll(f.angles, count) ||
        !r.GetAll(f.octaves, count) || !r.AtEnd())
        return std::nullopt;
    return f;
}

} // namespace Engine

/*
 * Appends records of a save stream to one growing byte string, in the layout NrbfReader accepts. A
 * caller starts with Header, declares a library before a class that names it, follows each class
 * record with one value per member in declared order, and closes with MessageEnd. Neither that
 * order nor the reader's size limits are checked here.
 */
#include "minigame/kit/NrbfWriter.h"

#include <cstring>

namespace TreskCasualGameKit {

namespace {
constexpr std::uint8_t SerializedStreamHeader = 0;
constexpr std::uint8_t SystemClassWithMembersAndTypesRecord = 4;
constexpr std::uint8_t ClassWithMembersAndTypesRecord = 5;
constexpr std::uint8_t MemberReferenceRecord = 9;
constexpr std::uint8_t MessageEndRecord = 11;
constexpr std::uint8_t BinaryLibraryRecord = 12;
constexpr std::uint8_t ArraySinglePrimitiveRecord = 15;
} // namespace

// Shifting the unsigned value writes the lowest byte first on any host: 300 becomes 2C 01 00 00.
void NrbfWriter::Int32Value(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        Byte(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Stores the bit pattern, so 1.0 becomes 00 00 80 3F and reads back exactly.
void NrbfWriter::SingleValue(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    Int32Value(static_cast<std::int32_t>(u));
}

void NrbfWriter::BooleanValue(bool v) {
    Byte(v ? 1 : 0);
}

void NrbfWriter::String(std::string_view s) {
    // Length in 7-bit groups, lowest first, high bit set on every group but the last.
    auto n = static_cast<std::uint32_t>(s.size());
    // The test comes last so an empty string still writes its single zero length byte. A length of
    // 300 gives AC 02.
    do {
        std::uint8_t group = n & 0x7f;
        n >>= 7;
        Byte(n ? (group | 0x80) : group);
    } while (n);
    m_Bytes.append(s);
}

// rootId must be the id of an object written later. The reader accepts only version 1.0 and
// ignores the header id.
void NrbfWriter::Header(std::int32_t rootId) {
    Byte(SerializedStreamHeader);
    Int32Value(rootId);
    Int32Value(-1); // header id
    Int32Value(1);  // major version
    Int32Value(0);  // minor version
}

void NrbfWriter::Library(std::int32_t libraryId, std::string_view name) {
    Byte(BinaryLibraryRecord);
    Int32Value(libraryId);
    String(name);
}

void NrbfWriter::ClassInfo(std::int32_t objectId, std::string_view name,
                           const std::vector<MemberInfo>& members) {
    Int32Value(objectId);
    String(name);
    Int32Value(static_cast<std::int32_t>(members.size()));
    for (auto& m : members)
        String(m.name);
}

// Two passes, because the format puts all binary types before any extra information. An integer
// and a class member give 00 04, then 08, the class name and its library id.
void NrbfWriter::TypeInfo(const std::vector<MemberInfo>& members) {
    for (auto& m : members)
        Byte(m.type.binaryType);
    for (auto& m : members) {
        switch (m.type.binaryType) {
        case Primitive:
        case PrimitiveArray:
            Byte(m.type.primitiveType);
            break;
        case SystemClass:
            String(m.type.className);
            break;
        case Class:
            String(m.type.className);
            Int32Value(m.type.classLibraryId);
            break;
        default:
            break;
        }
    }
}

// Writes only the description; the values are the caller's next calls.
void NrbfWriter::ClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                          const std::vector<MemberInfo>& members, std::int32_t libraryId) {
    Byte(ClassWithMembersAndTypesRecord);
    ClassInfo(objectId, name, members);
    TypeInfo(members);
    Int32Value(libraryId);
}

// Without a library id, the first value follows the type information directly.
void NrbfWriter::SystemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                                const std::vector<MemberInfo>& members) {
    Byte(SystemClassWithMembersAndTypesRecord);
    ClassInfo(objectId, name, members);
    TypeInfo(members);
}

void NrbfWriter::MemberReference(std::int32_t idRef) {
    Byte(MemberReferenceRecord);
    Int32Value(idRef);
}

// Serves as a record of its own or as the inline value of an array member.
void NrbfWriter::Int32Array(std::int32_t objectId, const std::vector<std::int32_t>& values) {
    Byte(ArraySinglePrimitiveRecord);
    Int32Value(objectId);
    Int32Value(static_cast<std::int32_t>(values.size()));
    Byte(Int32);
    for (auto v : values)
        Int32Value(v);
}

void NrbfWriter::MessageEnd() {
    Byte(MessageEndRecord);
}

} // namespace TreskCasualGameKit

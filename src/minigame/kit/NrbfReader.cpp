/*
 * Parses the stream in one forward pass over a single cursor, m_Pos. Run checks the header and
 * hands each record to TopLevelRecord until MessageEnd. A class record reads its layout first and
 * its values second, and goes through ObjectValue back into ClassRecord when a member holds an
 * object inline. Finished objects enter m_Graph through NewObject, and library names enter
 * m_Libraries, where a class looks up the one it names. A refusal is a thrown Failure, which Read
 * turns into a reason string, so a half-built graph never gets out.
 */
#include "minigame/kit/NrbfReader.h"

#include <cstring>
#include <fmt/format.h>

namespace TreskCasualGameKit {

namespace {

constexpr std::uint8_t SerializedStreamHeader = 0;
constexpr std::uint8_t SystemClassWithMembersAndTypes = 4;
constexpr std::uint8_t ClassWithMembersAndTypes = 5;
constexpr std::uint8_t MemberReference = 9;
constexpr std::uint8_t MessageEnd = 11;
constexpr std::uint8_t BinaryLibrary = 12;
constexpr std::uint8_t ArraySinglePrimitive = 15;

// The binary type of a member decides what extra type information follows it and how its value is
// read later.
constexpr std::uint8_t BinaryPrimitive = 0;
constexpr std::uint8_t BinarySystemClass = 3;
constexpr std::uint8_t BinaryClass = 4;
constexpr std::uint8_t BinaryPrimitiveArray = 7;

constexpr std::uint8_t PrimBoolean = 1;
constexpr std::uint8_t PrimInt32 = 8;
constexpr std::uint8_t PrimSingle = 11;

// Bounds the recursion between ClassRecord and ObjectValue, so the input cannot choose how deep
// the stack goes. A top-level class has depth 0, so depth 8 is still read and depth 9 is refused.
constexpr int MaxNesting = 8;

// Does not derive from std::exception, so only a handler that names this type or catches
// everything will see it.
struct Failure {
    std::string reason;
};

// Good for one Run, which moves the graph out and leaves the cursor at the end.
class Parser {
public:
    explicit Parser(std::string_view bytes) : m_Bytes(bytes) {}

    NrbfGraph Run() {
        if (Byte() != SerializedStreamHeader)
            throw Failure{"the stream does not start with its header record"};
        m_Graph.rootId = Int32();
        Int32(); // header id: any
        std::int32_t major = Int32(), minor = Int32();
        if (major != 1 || minor != 0)
            throw Failure{fmt::format("unsupported format version {}.{}", major, minor)};
        for (;;) {
            std::uint8_t kind = Byte();
            if (kind == MessageEnd) break;
            TopLevelRecord(kind);
        }
        if (m_Pos != m_Bytes.size()) throw Failure{"bytes follow the MessageEnd record"};
        // A member is not moved implicitly on return; without std::move the graph would be copied.
        return std::move(m_Graph);
    }

private:
    // Compares n with the bytes left instead of adding it to m_Pos, so a large n cannot wrap
    // around. This relies on m_Pos never passing the end, so call Need before each advance.
    void Need(std::size_t n) {
        if (m_Bytes.size() - m_Pos < n)
            throw Failure{fmt::format("the stream ends early at byte {} of {}", m_Pos, m_Bytes.size())};
    }
    std::uint8_t Byte() {
        Need(1);
        return static_cast<std::uint8_t>(m_Bytes[m_Pos++]);
    }
    // Builds the value low byte first whatever the host's byte order: 2A 01 00 00 gives 0x12A, or
    // 298. The work is done unsigned so that the top byte can reach the sign bit; FF FF FF FF
    // becomes -1.
    std::int32_t Int32() {
        Need(4);
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_Bytes[m_Pos++])) << (8 * i);
        return static_cast<std::int32_t>(u);
    }
    // Copies the bit pattern unchanged, so 00 00 80 3F gives 1.0, and NaN or infinity is passed on
    // to the caller.
    float Single() {
        auto u = static_cast<std::uint32_t>(Int32());
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    bool Boolean() {
        std::uint8_t b = Byte();
        if (b > 1) throw Failure{fmt::format("a boolean holds {}", b)};
        return b == 1;
    }
    // The length comes in groups of seven bits, lowest first, and a set high bit means another
    // byte follows. AC 02 gives 0x2C + (2 << 7) = 300.
    std::string String() {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            // A sixth group would be shifted by 35, which is undefined for a 32-bit value.
            if (i == 5) throw Failure{"a string length runs past five bytes"};
            std::uint8_t group = Byte();
            length |= static_cast<std::uint32_t>(group & 0x7f) << (7 * i);
            if (!(group & 0x80)) break;
        }
        if (length > NrbfReader::MaxStringBytes) throw Failure{fmt::format("a string of {} bytes", length)};
        Need(length);
        std::string s(m_Bytes.substr(m_Pos, length));
        m_Pos += length;
        return s;
    }
    // Negative counts are refused too, so callers can cast the result to an unsigned size; max
    // itself is accepted.
    std::int32_t Count(std::int32_t max, const char* what) {
        std::int32_t n = Int32();
        if (n < 0 || n > max) throw Failure{fmt::format("{} count {} is out of range", what, n)};
        return n;
    }

    // Members name objects by id, so an id must belong to one object. Callers finish their object
    // first and fill the returned reference at once, before another object is added.
    NrbfObject& NewObject(std::int32_t id) {
        if (m_Graph.Find(id)) throw Failure{fmt::format("object id {} appears twice", id)};
        if (m_Graph.objects.size() >= NrbfReader::MaxObjects) throw Failure{"too many objects"};
        m_Graph.objects.emplace_back();
        m_Graph.objects.back().id = id;
        return m_Graph.objects.back();
    }

    // A MemberReference is refused here, because outside a member nothing would hold the id.
    void TopLevelRecord(std::uint8_t kind) {
        switch (kind) {
        case BinaryLibrary:
            LibraryRecord();
            return;
        case ClassWithMembersAndTypes:
        case SystemClassWithMembersAndTypes:
            ClassRecord(kind, 0);
            return;
        case ArraySinglePrimitive:
            ArrayRecord();
            return;
        default:
            throw Failure{fmt::format("record type {} is not part of this save format", kind)};
        }
    }

    // Each library is compared with the earlier ones, so their number is capped like the objects'.
    void LibraryRecord() {
        std::int32_t id = Int32();
        std::string name = String();
        if (m_Libraries.size() >= NrbfReader::MaxLibraries) throw Failure{"too many library records"};
        for (auto& [knownId, knownName] : m_Libraries)
            if (knownId == id) throw Failure{fmt::format("library id {} appears twice", id)};
        m_Libraries.emplace_back(id, std::move(name));
    }

    // Both vectors are indexed by member. A member without a primitive type still gets a 0 in
    // primitive, which keeps the indexes aligned.
    struct Types {
        std::vector<std::uint8_t> binary;
        std::vector<std::uint8_t> primitive;
    };

    // Returns the id of the object read; values that are objects may follow inline.
    std::int32_t ClassRecord(std::uint8_t kind, int depth) {
        if (depth > MaxNesting) throw Failure{"objects nest too deep"};
        std::int32_t id = Int32();
        std::string className = String();
        std::int32_t memberCount = Count(NrbfReader::MaxMembers, "member");
        // The layout is stored by column: all names, all binary types, then the extra type
        // information. The loops therefore cannot be merged, and the values start only after the
        // library id, if there is one.
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < memberCount; ++i)
            names.push_back(String());
        Types types;
        for (std::int32_t i = 0; i < memberCount; ++i)
            types.binary.push_back(Byte());
        for (std::int32_t i = 0; i < memberCount; ++i) {
            std::uint8_t prim = 0;
            switch (types.binary[i]) {
            case BinaryPrimitive:
            case BinaryPrimitiveArray:
                prim = Byte();
                // The element type of a primitive array passes here; ArrayRecord checks the one in
                // the array's own record.
                if (types.binary[i] == BinaryPrimitive && prim != PrimInt32 && prim != PrimSingle &&
                    prim != PrimBoolean)
                    throw Failure{fmt::format("member '{}' has primitive type {}", names[i], prim)};
                break;
            case BinarySystemClass:
                // Declared type names and library ids are read only to move the cursor past them.
                String();
                break;
            case BinaryClass:
                String();
                Int32();
                break;
            default:
                throw Failure{fmt::format("member '{}' has binary type {}", names[i], types.binary[i])};
            }
            types.primitive.push_back(prim);
        }
        std::string library;
        // Only this kind has a library id after its type information; for a system class the
        // library name stays empty.
        if (kind == ClassWithMembersAndTypes) {
            std::int32_t libraryId = Int32();
            bool found = false;
            for (auto& [knownId, knownName] : m_Libraries)
                if (knownId == libraryId) {
                    library = knownName;
                    found = true;
                }
            if (!found)
                throw Failure{
                    fmt::format("class '{}' names library {}, not declared before", className, libraryId)};
        }

        // Built locally because inline members add their own objects while this one is being read.
        // If object 1 holds object 2 inline, 2 is stored before 1.
        NrbfObject object;
        object.id = id;
        object.className = std::move(className);
        object.libraryName = std::move(library);
        for (std::int32_t i = 0; i < memberCount; ++i) {
            NrbfMember m;
            m.name = names[i];
            for (auto& earlier : object.members)
                if (earlier.name == m.name) throw Failure{fmt::format("member '{}' appears twice", m.name)};
            if (types.binary[i] == BinaryPrimitive) {
                switch (types.primitive[i]) {
                case PrimInt32:
                    m.kind = NrbfMember::Kind::Int32;
                    m.int32 = Int32();
                    break;
                case PrimSingle:
                    m.kind = NrbfMember::Kind::Single;
                    m.single = Single();
                    break;
                // The type loop above let only three primitive types through, so what remains is a
                // boolean.
                default:
                    m.kind = NrbfMember::Kind::Boolean;
                    m.boolean = Boolean();
                    break;
                }
            } else {
                m.kind = NrbfMember::Kind::Reference;
                // An inline object and a reference both come back as an id, so the member is
                // stored the same way.
                m.reference = ObjectValue(depth);
            }
            object.members.push_back(std::move(m));
        }
        // The assignment replaces the whole element, including the id NewObject set, which is why
        // object.id is filled in above.
        NrbfObject& stored = NewObject(id);
        stored = std::move(object);
        return id;
    }

    // A member that is an object: a reference to one defined elsewhere, or the object itself.
    std::int32_t ObjectValue(int depth) {
        std::uint8_t kind = Byte();
        // Libraries may come before the object they serve; read them in a loop, not by recursion.
        while (kind == BinaryLibrary) {
            LibraryRecord();
            kind = Byte();
        }
        switch (kind) {
        case MemberReference:
            // The target may be defined further on in the stream, so the id is returned without a
            // lookup.
            return Int32();
        case ClassWithMembersAndTypes:
        case SystemClassWithMembersAndTypes:
            return ClassRecord(kind, depth + 1);
        case ArraySinglePrimitive:
            return ArrayRecord();
        default:
            throw Failure{fmt::format("record type {} where an object was expected", kind)};
        }
    }

    std::int32_t ArrayRecord() {
        std::int32_t id = Int32();
        std::int32_t length = Count(NrbfReader::MaxArrayLength, "array");
        std::uint8_t prim = Byte();
        if (prim != PrimInt32) throw Failure{fmt::format("an array of primitive type {}", prim)};
        // Checked before the reserve, so a length of 65536 with too few bytes behind it fails
        // without allocating 256 KiB.
        Need(static_cast<std::size_t>(length) * 4);
        NrbfObject object;
        object.id = id;
        object.kind = NrbfObject::Kind::Int32Array;
        object.items.reserve(static_cast<std::size_t>(length));
        for (std::int32_t i = 0; i < length; ++i)
            object.items.push_back(Int32());
        NewObject(id) = std::move(object);
        return id;
    }

    // A view, not a copy: the caller's bytes must stay alive until Run returns.
    std::string_view m_Bytes;
    std::size_t m_Pos = 0;
    NrbfGraph m_Graph;
    std::vector<std::pair<std::int32_t, std::string>> m_Libraries;
};

} // namespace

std::optional<NrbfGraph> NrbfReader::Read(std::string_view bytes, std::string* error) {
    // Writes the reason only on failure; after a successful read the caller's string is unchanged.
    auto fail = [&](std::string reason) -> std::optional<NrbfGraph> {
        if (error) *error = std::move(reason);
        return std::nullopt;
    };
    if (bytes.size() > MaxStreamBytes) return fail(fmt::format("the stream is {} bytes long", bytes.size()));
    try {
        return Parser(bytes).Run();
    } catch (const Failure& f) {
        return fail(f.reason);
    }
}

} // namespace TreskCasualGameKit

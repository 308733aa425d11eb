#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TreskCasualGameKit {

// Builds an MS-NRBF stream record by record. The caller writes the records in the order the
// format wants; this class only knows how each one is laid out.
class NrbfWriter {
public:
    // Binary type and primitive type of one member, as the member type info records them.
    struct MemberType {
        std::uint8_t binaryType = 0;     // 0 primitive, 3 system class, 4 class, 7 primitive array
        std::uint8_t primitiveType = 0;  // for primitive and primitive-array members
        std::string className;           // for system-class and class members
        std::int32_t classLibraryId = 0; // for class members
    };
    struct MemberInfo {
        std::string name;
        MemberType type;
    };

    static constexpr std::uint8_t Primitive = 0;
    static constexpr std::uint8_t SystemClass = 3;
    static constexpr std::uint8_t Class = 4;
    static constexpr std::uint8_t PrimitiveArray = 7;
    static constexpr std::uint8_t Boolean = 1;
    static constexpr std::uint8_t Int32 = 8;
    static constexpr std::uint8_t Single = 11;

    void Header(std::int32_t rootId);
    void Library(std::int32_t libraryId, std::string_view name);
    void ClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                  const std::vector<MemberInfo>& members, std::int32_t libraryId);
    void SystemClassWithMembersAndTypes(std::int32_t objectId, std::string_view name,
                                        const std::vector<MemberInfo>& members);
    void Int32Value(std::int32_t v);
    void SingleValue(float v);
    void BooleanValue(bool v);
    void MemberReference(std::int32_t idRef);
    void Int32Array(std::int32_t objectId, const std::vector<std::int32_t>& values);
    void MessageEnd();

    const std::string& bytes() const { return m_Bytes; }

private:
    void Byte(std::uint8_t b) { m_Bytes.push_back(static_cast<char>(b)); }
    void String(std::string_view s);
    void ClassInfo(std::int32_t objectId, std::string_view name, const std::vector<MemberInfo>& members);
    void TypeInfo(const std::vector<MemberInfo>& members);

    std::string m_Bytes;
};

} // namespace TreskCasualGameKit

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TreskCasualGameKit {

// The objects of one MS-NRBF stream, as far as our save files use the format: classes whose
// members are 32-bit integers, 32-bit floats, booleans or references to other objects, and
// single arrays of 32-bit integers. Nothing here names a runtime type; callers match by name.
struct NrbfMember {
    enum class Kind { Int32, Single, Boolean, Reference };
    std::string name;
    Kind kind = Kind::Int32;
    std::int32_t int32 = 0;
    float single = 0;
    bool boolean = false;
    std::int32_t reference = 0; // object id
};

struct NrbfObject {
    enum class Kind { Class, Int32Array };
    std::int32_t id = 0;
    Kind kind = Kind::Class;
    std::string className;
    std::string libraryName; // empty for system classes
    std::vector<NrbfMember> members;
    std::vector<std::int32_t> items; // Int32Array

    const NrbfMember* Member(const std::string& memberName) const {
        for (auto& m : members)
            if (m.name == memberName) return &m;
        return nullptr;
    }
};

struct NrbfGraph {
    std::int32_t rootId = 0;
    std::vector<NrbfObject> objects;

    const NrbfObject* Find(std::int32_t id) const {
        for (auto& o : objects)
            if (o.id == id) return &o;
        return nullptr;
    }
    const NrbfObject* Root() const { return Find(rootId); }
};

} // namespace TreskCasualGameKit

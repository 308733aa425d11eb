#pragma once

#include "engine/core/Result.h"

#include <string>
#include <unordered_map>

namespace Engine {

// One linked GLSL ES 3.00 program. Uniform locations are looked up once and remembered.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // A failure with the compiler's or linker's reason.
    Result<void> Build(const char* vertexSource, const char* fragmentSource);
    unsigned handle() const { return m_Program; }
    int Uniform(const char* name);

private:
    unsigned m_Program = 0;
    std::unordered_map<std::string, int> m_Locations;
};

} // namespace Engine

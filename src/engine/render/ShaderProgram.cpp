/*
 * Compiles and links a vertex and a fragment shader into one GL program and hands out its uniform
 * locations. Build goes through Compile for each stage, and a failure carries the GL info log back
 * as text. GL calls act on the current context, so one must be current here, at destruction too.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

namespace Engine {

namespace {

// The compiled shader, or the compiler's log.
Result<unsigned> Compile(GLenum kind, const char* source) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        glDeleteShader(s);
        return Failure{buf};
    }
    return s;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    if (m_Program) glDeleteProgram(m_Program);
}

Result<void> ShaderProgram::Build(const char* vertexSource, const char* fragmentSource) {
    const auto vertex = Compile(GL_VERTEX_SHADER, vertexSource);
    if (!vertex) return Failure{"shader: " + vertex.error()};
    const auto fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment) {
        glDeleteShader(*vertex);
        return Failure{"shader: " + fragment.error()};
    }
    const unsigned vs = *vertex, fs = *fragment;
    m_Program = glCreateProgram();
    glAttachShader(m_Program, vs);
    glAttachShader(m_Program, fs);
    glLinkProgram(m_Program);
    // The shaders are still attached, so GL only marks them now and frees them along with the
    // program, whether or not linking worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetProgramInfoLog(m_Program, sizeof buf - 1, nullptr, buf);
        glDeleteProgram(m_Program);
        // Zero keeps the destructor from deleting the program a second time.
        m_Program = 0;
        return Failure{std::string("shader link: ") + buf};
    }
    return {};
}

int ShaderProgram::Uniform(const char* name) {
    auto it = m_Locations.find(name);
    if (it != m_Locations.end()) return it->second;
    // A name that is not an active uniform gives -1, which is remembered too.
    int location = glGetUniformLocation(m_Program, name);
    m_Locations.emplace(name, location);
    return location;
}

} // namespace Engine

/*
 * Compiles a vertex and a fragment shader, links them into one GL program and remembers uniform
 * locations by name. Build must succeed before Uniform is used, and a failed Build leaves no
 * shader or program behind. The GL context must be current for all of it, the destructor included.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace cw {
namespace {
// Returns 0 on failure, with the driver's message in *log; on success *log is left as it was.
GLuint Compile(GLenum type, const char* source, std::string* log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // At least one zeroed character, so data() is a valid empty string when the driver has no
        // log.
        std::vector<char> text(static_cast<size_t>(n > 0 ? n : 1));
        glGetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
        *log = text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource, std::string* error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, &log);
    if (!vs) {
        *error = name + " vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, &log);
    if (!fs) {
        glDeleteShader(vs);
        *error = name + " fragment shader: " + log;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> text(static_cast<size_t>(n > 0 ? n : 1));
        glGetProgramInfoLog(id_, static_cast<GLsizei>(text.size()), nullptr, text.data());
        *error = name + " link: " + text.data();
        glDeleteProgram(id_);
        // Keeps the destructor from deleting the program a second time.
        id_ = 0;
        return false;
    }
    return true;
}

// A name the program lacks is cached as -1 too, which the glUniform calls silently ignore.
GLint GlProgram::Uniform(const char* uniformName) {
    auto it = uniforms_.find(uniformName);
    if (it != uniforms_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, uniformName);
    uniforms_.emplace(uniformName, loc);
    return loc;
}

}  // namespace cw

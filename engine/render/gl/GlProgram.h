#pragma once
// A linked GLSL ES 3.00 program with its uniform locations looked up once by name.
#include <GLES3/gl3.h>

#include <string>
#include <unordered_map>

namespace cw {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's log in *error (prefixed by `name`) on failure.
    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource, std::string* error);
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* uniformName);
    GLuint Id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace cw

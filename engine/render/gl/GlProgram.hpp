#pragma once
// A linked GLES shader program and its uniform locations. Only the GL renderer
// uses it; GL names are plain unsigned ints here so no GL header leaks out.
#include <functional>
#include <map>
#include <string>

namespace engine {

class GlProgram {
public:
    // Compiles and links; throws std::runtime_error with the driver's log when it fails.
    GlProgram(const char* vertexSource, const char* fragmentSource);
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    void Use() const;
    // The location of a uniform, -1 when the program has none of that name.
    int Uniform(const char* name);
    // Forgets the program without deleting it (its context is gone).
    void Abandon() { id_ = 0; }

private:
    unsigned id_ = 0;
    std::map<std::string, int, std::less<>> uniforms_; // found by const char* without a temporary string
};

} // namespace engine

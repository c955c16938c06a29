#pragma once
// The GL state the renderer's passes ask for (blending, the depth test and depth writes, face
// culling, the program, the vertex array, the array buffer), passed on to GL only when it changes.
// GL names are plain unsigned ints here, as in GlProgram, so no GL header leaks out.
#include <optional>

namespace engine {

class GlProgram;

// The switches a pass draws with.
struct DrawState {
    bool blend = false;
    bool depthTest = false;
    bool depthWrite = false;
    bool cull = false;
};

class GlRenderState {
public:
    // Forgets what was set, so that the next call of each kind reaches GL: at the start of a frame,
    // as anything may have used the context since the last one.
    void Forget();

    void Set(const DrawState& state);
    void DepthWrite(bool on);
    void Use(const GlProgram& program);
    void BindVertexArray(unsigned vao);
    void BindArrayBuffer(unsigned buffer);

private:
    std::optional<bool> blend_, depthTest_, depthWrite_, cull_;
    const GlProgram* program_ = nullptr;
    std::optional<unsigned> vao_, arrayBuffer_;
};

} // namespace engine

/*
 * Remembers the last value passed to GL for each piece of state and skips calls that would repeat
 * it. This holds only while changes to that state go through this object, or Forget follows them.
 */
#include "engine/render/gl/GlRenderState.hpp"

#include <GLES3/gl3.h>

#include "engine/render/gl/GlProgram.hpp"

namespace engine {

namespace {

// Sets a capability when it is unknown or different.
void Switch(std::optional<bool>& known, bool on, GLenum capability) {
    // An empty optional equals neither true nor false, so an unknown switch always reaches GL.
    if (known == on) return;
    known = on;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void GlRenderState::Forget() {
    *this = GlRenderState{};
}

void GlRenderState::Set(const DrawState& state) {
    Switch(blend_, state.blend, GL_BLEND);
    Switch(depthTest_, state.depthTest, GL_DEPTH_TEST);
    Switch(cull_, state.cull, GL_CULL_FACE);
    DepthWrite(state.depthWrite);
}

// Also usable alone, as glClear leaves the depth buffer untouched while depth writes are off.
void GlRenderState::DepthWrite(bool on) {
    if (depthWrite_ == on) return;
    depthWrite_ = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlRenderState::Use(const GlProgram& program) {
    // Programs are compared by address, not by GL name.
    if (program_ == &program) return;
    program_ = &program;
    program.Use();
}

void GlRenderState::BindVertexArray(unsigned vao) {
    if (vao_ == vao) return;
    vao_ = vao;
    glBindVertexArray(vao);
}

void GlRenderState::BindArrayBuffer(unsigned buffer) {
    if (arrayBuffer_ == buffer) return;
    arrayBuffer_ = buffer;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

} // namespace engine

#include "engine/render/gl/GlRenderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/render/RenderAssets.hpp"
#include "engine/render/RenderFrame.hpp"
#include "engine/render/gl/GlProgram.hpp"
#include "engine/render/gl/GlRenderState.hpp"
#include "engine/render/gl/GlShaders.hpp"

namespace engine {

namespace {

struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei count = 0;
};

// Per-instance data of a lit mesh, as the vertex shader reads it.
struct InstanceData {
    float model[16];
    float color[4];
    float uvTransform[4];
};

struct BlobData {
    float blob[4];
    float strength;
};

GLuint UploadTexture(int width, int height, const uint8_t* rows, bool singleChannel, bool flip) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int channels = singleChannel ? 1 : 4;
    std::vector<uint8_t> data(rows, rows + static_cast<size_t>(width) * height * channels);
    if (flip) // the image's top row is its top: v = 1 in GL
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(data.begin() + y * width * channels, data.begin() + (y + 1) * width * channels,
                             data.begin() + (height - 1 - y) * width * channels);
    if (singleChannel) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return t;
}

// Points attribute location at the bound array buffer: size floats at offset in records of stride bytes.
void Attribute(GLuint location, GLint size, size_t stride, size_t offset, bool perInstance = false) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(offset));
    if (perInstance) glVertexAttribDivisor(location, 1);
}

// A texture every texel of which is white, so the UNTEXTURED programs can skip reading it.
bool IsWhite(std::string_view texture) {
    return texture.empty() || texture == "white";
}

void SetColor(GLint location, const Color& c) {
    glUniform3f(location, c.r, c.g, c.b);
}

// The renderer's programs; each is built the first time a frame draws with it.
enum class Shader { Lit, LitWhite, Sky, Blob, Text, Particle, UiImage, UiWhite, UiText, Count };
constexpr size_t kShaders = static_cast<size_t>(Shader::Count);

struct ShaderSource {
    const char* const* vertex;
    const char* const* fragment;
    bool untextured; // the fragment source with UNTEXTURED defined
};

// By Shader.
constexpr ShaderSource kSources[kShaders] = {
    {&shaders::kLitVertex, &shaders::kLitFragment, false},
    {&shaders::kLitVertex, &shaders::kLitFragment, true},
    {&shaders::kSkyVertex, &shaders::kSkyFragment, false},
    {&shaders::kBlobVertex, &shaders::kBlobFragment, false},
    {&shaders::kQuadVertex, &shaders::kTextFragment, false},
    {&shaders::kQuadVertex, &shaders::kParticleFragment, false},
    {&shaders::kUiVertex, &shaders::kUiImageFragment, false},
    {&shaders::kUiVertex, &shaders::kUiImageFragment, true},
    {&shaders::kUiVertex, &shaders::kUiTextFragment, false},
};

std::unique_ptr<GlProgram> Build(Shader shader) {
    const ShaderSource& s = kSources[static_cast<size_t>(shader)];
    if (s.untextured) return std::make_unique<GlProgram>(*s.vertex, shaders::Untextured(*s.fragment).c_str());
    return std::make_unique<GlProgram>(*s.vertex, *s.fragment);
}

} // namespace

struct GlRenderer::Gpu {
    std::array<std::unique_ptr<GlProgram>, kShaders> programs;
    int builtThisFrame = 0; // programs a frame needed and found missing
    std::map<const MeshData*, GpuMesh> meshes;
    std::map<std::string, GLuint, std::less<>> textures;
    std::map<const FontAtlas*, GLuint> fonts;
    GLuint instanceBuffer = 0;
    GLuint blobVao = 0, blobCorners = 0, blobInstances = 0;
    GLuint quadVao = 0, quadVertices = 0, quadIndices = 0;
    size_t quadIndexCapacity = 0; // quads the index buffer covers
    GLuint uiVao = 0, uiVertices = 0;
    GLuint emptyVao = 0;
    GlRenderState state; // what the passes set; the uploads below bind through it too
    bool lost = false;   // the context is gone: nothing to delete

    ~Gpu() {
        if (lost) return;
        for (auto& [mesh, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vertices);
            glDeleteBuffers(1, &m.indices);
        }
        for (auto& [name, t] : textures) glDeleteTextures(1, &t);
        for (auto& [font, t] : fonts) glDeleteTextures(1, &t);
        GLuint buffers[] = {instanceBuffer, blobCorners, blobInstances,
                            quadVertices,   quadIndices, uiVertices};
        glDeleteBuffers(6, buffers);
        GLuint vaos[] = {blobVao, quadVao, uiVao, emptyVao};
        glDeleteVertexArrays(4, vaos);
    }

    void Create() {
        glGenBuffers(1, &instanceBuffer);
        glGenVertexArrays(1, &emptyVao);

        glGenVertexArrays(1, &blobVao);
        glBindVertexArray(blobVao);
        const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
        glGenBuffers(1, &blobCorners);
        glBindBuffer(GL_ARRAY_BUFFER, blobCorners);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        Attribute(0, 2, 2 * sizeof(float), 0);
        glGenBuffers(1, &blobInstances);
        glBindBuffer(GL_ARRAY_BUFFER, blobInstances);
        Attribute(1, 4, sizeof(BlobData), 0, true);
        Attribute(2, 1, sizeof(BlobData), offsetof(BlobData, strength), true);

        glGenVertexArrays(1, &quadVao);
        glBindVertexArray(quadVao);
        glGenBuffers(1, &quadVertices);
        glBindBuffer(GL_ARRAY_BUFFER, quadVertices);
        glGenBuffers(1, &quadIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
        Attribute(0, 3, sizeof(QuadVertex), offsetof(QuadVertex, position));
        Attribute(1, 2, sizeof(QuadVertex), offsetof(QuadVertex, uv));
        Attribute(2, 4, sizeof(QuadVertex), offsetof(QuadVertex, color));

        glGenVertexArrays(1, &uiVao);
        glBindVertexArray(uiVao);
        glGenBuffers(1, &uiVertices);
        glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
        Attribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position));
        Attribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv));
        Attribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color));
        glBindVertexArray(0);
    }

    // Forgets every name; the objects went with their context.
    void Abandon() {
        for (auto& p : programs)
            if (p) p->Abandon();
        meshes.clear();
        textures.clear();
        fonts.clear();
        instanceBuffer = blobVao = blobCorners = blobInstances = 0;
        quadVao = quadVertices = quadIndices = uiVao = uiVertices = emptyVao = 0;
        lost = true;
    }

    GlProgram& Program(Shader shader) {
        std::unique_ptr<GlProgram>& p = programs[static_cast<size_t>(shader)];
        if (!p) {
            p = Build(shader);
            ++builtThisFrame;
        }
        return *p;
    }

    // One program no frame has drawn with yet, built after a frame that needed none: so the scenes
    // after the first find theirs ready, and the first picture waits only for its own.
    void BuildOneAhead() {
        for (size_t i = 0; i < kShaders; ++i)
            if (!programs[i]) {
                programs[i] = Build(static_cast<Shader>(i));
                return;
            }
    }

    const GpuMesh& Mesh(const MeshData& data) {
        auto [it, added] = meshes.emplace(&data, GpuMesh{});
        GpuMesh& m = it->second;
        if (!added) return m;
        glGenVertexArrays(1, &m.vao);
        state.BindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        state.BindArrayBuffer(m.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        Attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
        Attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        Attribute(2, 2, sizeof(MeshVertex), offsetof(MeshVertex, uv));
        glGenBuffers(1, &m.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.count = static_cast<GLsizei>(data.indices.size());
        state.BindArrayBuffer(instanceBuffer);
        for (int i = 0; i < 6; ++i) {
            GLuint loc = 3 + static_cast<GLuint>(i);
            Attribute(loc, 4, sizeof(InstanceData), sizeof(float) * 4 * i, true);
        }
        state.BindVertexArray(0);
        return m;
    }

    GLuint Texture(TextureLibrary& library, const std::string& name) {
        auto it = textures.find(name);
        if (it != textures.end()) return it->second;
        const TextureImage& image = library.Get(name);
        GLuint t = UploadTexture(image.width, image.height, image.rgba.data(), false, true);
        textures.emplace(name, t);
        return t;
    }

    GLuint Font(const FontAtlas* font) {
        auto it = fonts.find(font);
        if (it != fonts.end()) return it->second;
        GLuint t = font->Pixels().empty()
                       ? UploadTexture(1, 1, std::vector<uint8_t>{0}.data(), true, false)
                       : UploadTexture(font->Width(), font->Height(), font->Pixels().data(), true, false);
        fonts.emplace(font, t);
        return t;
    }

    // Uploads quads (four corners each) and makes sure the shared index buffer covers them.
    void UploadQuads(const std::vector<QuadVertex>& quads) {
        state.BindVertexArray(quadVao);
        state.BindArrayBuffer(quadVertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(QuadVertex)),
                     quads.data(), GL_STREAM_DRAW);
        size_t need = quads.size() / 4;
        if (need > quadIndexCapacity) {
            quadIndexCapacity = std::max<size_t>(need, quadIndexCapacity * 2);
            std::vector<uint32_t> idx;
            idx.reserve(quadIndexCapacity * 6);
            for (uint32_t q = 0; q < quadIndexCapacity; ++q)
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                         idx.data(), GL_STATIC_DRAW);
        }
    }
};

namespace {

// The switches each pass draws with.
constexpr DrawState kOpaque{.blend = false, .depthTest = true, .depthWrite = true, .cull = true};
// A full-screen triangle at the far end of the depth range: no back to cull, nothing to write.
constexpr DrawState kSky{.depthTest = true};
// Shadow blobs lie on whatever is below them, from either side.
constexpr DrawState kShadows{.blend = true, .depthTest = true};
// Blended over the opaque scene: tested against it, written into it never.
constexpr DrawState kTransparent{.blend = true, .depthTest = true, .cull = true};
// Labels and particles face the camera from either side.
constexpr DrawState kWorldQuads{.blend = true, .depthTest = true};
// The UI and the particles drawn among its widgets: over everything, in the order painted.
constexpr DrawState kScreen{.blend = true};

// One frame's passes over the GPU objects, counting draw calls.
class FramePasses {
public:
    FramePasses(GlRenderer::Gpu& gpu, RenderAssets& assets, const RenderFrame& frame)
        : g_(gpu), state_(gpu.state), assets_(assets), frame_(frame),
          viewProjection_(frame.projection * frame.view) {
        state_.Forget();
    }

    int DrawCalls() const { return drawCalls_; }

    // The whole framebuffer to the sky colour and the far depth; the settings no pass changes.
    void Clear(int width, int height) {
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        state_.DepthWrite(true);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(frame_.skyColor.r, frame_.skyColor.g, frame_.skyColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LEQUAL);
        glCullFace(GL_BACK);
    }

    // A lit program in use, with the camera, the light and the fog set the first time this frame
    // draws with it.
    void UseLit(bool white) {
        const Shader shader = white ? Shader::LitWhite : Shader::Lit;
        GlProgram& p = g_.Program(shader);
        state_.Use(p);
        if (std::exchange(uniformsSet_[static_cast<size_t>(shader)], true)) return;
        glUniformMatrix4fv(p.Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection_[0][0]);
        Vec3Uniform(p.Uniform("u_lightDirection"), frame_.lightDirection);
        SetColor(p.Uniform("u_lightColor"), frame_.lightColor);
        SetColor(p.Uniform("u_sky"), frame_.skyColor);
        SetColor(p.Uniform("u_horizon"), frame_.horizonColor);
        Vec3Uniform(p.Uniform("u_camera"), frame_.cameraPosition);
        glUniform2f(p.Uniform("u_fog"), frame_.fogStart, frame_.fogEnd);
        glUniform1i(p.Uniform("u_texture"), 0);
    }

    // One instanced draw per batch.
    void Meshes(const std::vector<MeshBatch>& batches, const DrawState& switches) {
        state_.Set(switches);
        for (const MeshBatch& b : batches) {
            if (b.instances.empty()) continue;
            instances_.resize(b.instances.size());
            for (size_t i = 0; i < b.instances.size(); ++i) {
                const MeshInstance& in = b.instances[i];
                std::copy_n(&in.model[0][0], 16, instances_[i].model);
                float c[4] = {in.color.r, in.color.g, in.color.b, in.color.a};
                std::copy_n(c, 4, instances_[i].color);
                std::copy_n(&in.uvTransform[0], 4, instances_[i].uvTransform);
            }
            const GpuMesh& mesh = g_.Mesh(assets_.Meshes().Get(b.mesh));
            UseLit(IsWhite(b.texture));
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, g_.Texture(assets_.Textures(), b.texture));
            state_.BindVertexArray(mesh.vao);
            state_.BindArrayBuffer(g_.instanceBuffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData)),
                         instances_.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(instances_.size()));
            ++drawCalls_;
        }
    }

    // After the opaque meshes, so that only the pixels they left are shaded (on a software rasteriser
    // that saves much of a frame); before anything blended.
    void Sky() {
        state_.Set(kSky);
        GlProgram& sky = g_.Program(Shader::Sky);
        state_.Use(sky);
        glUniformMatrix4fv(sky.Uniform("u_inverseViewProjection"), 1, GL_FALSE,
                           &glm::inverse(viewProjection_)[0][0]);
        Vec3Uniform(sky.Uniform("u_camera"), frame_.cameraPosition);
        SetColor(sky.Uniform("u_sky"), frame_.skyColor);
        SetColor(sky.Uniform("u_horizon"), frame_.horizonColor);
        state_.BindVertexArray(g_.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;
    }

    // Every shadow blob in one instanced draw.
    void Shadows() {
        if (frame_.shadows.empty()) return;
        std::vector<BlobData> blobs;
        for (const ShadowSpot& s : frame_.shadows)
            blobs.push_back({{s.center.x, s.center.y, s.center.z, s.radius}, s.strength});
        state_.Set(kShadows);
        GlProgram& blob = g_.Program(Shader::Blob);
        state_.Use(blob);
        glUniformMatrix4fv(blob.Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection_[0][0]);
        state_.BindVertexArray(g_.blobVao);
        state_.BindArrayBuffer(g_.blobInstances);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(BlobData)), blobs.data(),
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(blobs.size()));
        ++drawCalls_;
    }

    // The labels in the world, one draw per font.
    void WorldText() {
        state_.Set(kWorldQuads);
        for (const TextBatch& t : frame_.worldText) {
            if (t.quads.empty()) continue;
            GlProgram& text = g_.Program(Shader::Text);
            state_.Use(text);
            glUniformMatrix4fv(text.Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection_[0][0]);
            glUniform1i(text.Uniform("u_font"), 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, g_.Font(t.font));
            g_.UploadQuads(t.quads);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(t.quads.size() / 4 * 6), GL_UNSIGNED_INT,
                           nullptr);
            ++drawCalls_;
        }
    }

    void Particles(const std::vector<QuadVertex>& quads, const DrawState& switches) {
        if (quads.empty()) return;
        state_.Set(switches);
        GlProgram& particle = g_.Program(Shader::Particle);
        state_.Use(particle);
        glUniformMatrix4fv(particle.Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection_[0][0]);
        g_.UploadQuads(quads);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }

    // A UI program in use, with the screen's size and the texture units set the first time this
    // frame draws with it.
    void UseUi(Shader shader) {
        GlProgram& p = g_.Program(shader);
        state_.Use(p);
        if (std::exchange(uniformsSet_[static_cast<size_t>(shader)], true)) return;
        glUniform2f(p.Uniform("u_screen"), frame_.screenWidth, frame_.screenHeight);
        glUniform1i(p.Uniform("u_texture"), 0);
        glUniform1i(p.Uniform("u_font"), 1);
    }

    // The UI batches from..to: each batch's runs of images and of text in turn, each with its own
    // program, so the order of what overlaps stays as painted.
    void Ui(size_t from, size_t to) {
        state_.Set(kScreen);
        for (size_t i = from; i < to; ++i) {
            const UiBatch& b = frame_.ui[i];
            if (b.triangles.empty()) continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, g_.Texture(assets_.Textures(), b.texture));
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, b.font ? g_.Font(b.font) : g_.Texture(assets_.Textures(), ""));
            state_.BindVertexArray(g_.uiVao);
            state_.BindArrayBuffer(g_.uiVertices);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.triangles.size() * sizeof(UiVertex)),
                         b.triangles.data(), GL_STREAM_DRAW);
            const bool white = IsWhite(b.texture);
            for (size_t start = 0; start < b.triangles.size();) {
                const bool text = b.triangles[start].text > 0.5f;
                size_t end = start;
                while (end < b.triangles.size() && (b.triangles[end].text > 0.5f) == text) end += 3;
                UseUi(text ? Shader::UiText : white ? Shader::UiWhite : Shader::UiImage);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(end - start));
                ++drawCalls_;
                start = end;
            }
        }
    }

    // Leaves no vertex array bound and the first texture unit active.
    void Finish() {
        state_.BindVertexArray(0);
        glActiveTexture(GL_TEXTURE0);
    }

private:
    static void Vec3Uniform(GLint location, const Vec3& v) { glUniform3f(location, v.x, v.y, v.z); }

    GlRenderer::Gpu& g_;
    GlRenderState& state_;
    RenderAssets& assets_;
    const RenderFrame& frame_;
    const Mat4 viewProjection_;
    std::vector<InstanceData> instances_; // kept across batches: one allocation a frame
    std::array<bool, kShaders> uniformsSet_{};
    int drawCalls_ = 0;
};

} // namespace

GlRenderer::GlRenderer(RenderAssets& assets) : assets_(assets) {}

GlRenderer::~GlRenderer() = default;

void GlRenderer::LoseContext() {
    if (gpu_) gpu_->Abandon();
    gpu_.reset();
}

void GlRenderer::Render(const RenderFrame& frame, int width, int height) {
    if (!gpu_) {
        auto gpu = std::make_unique<Gpu>();
        gpu->Create();
        gpu_ = std::move(gpu);
    }
    gpu_->builtThisFrame = 0;
    FramePasses passes(*gpu_, assets_, frame);
    passes.Clear(width, height);
    if (frame.hasCamera) {
        passes.Meshes(frame.opaque, kOpaque);
        passes.Sky();
        passes.Shadows();
        passes.Meshes(frame.transparent, kTransparent);
        passes.WorldText();
        passes.Particles(frame.particles, kWorldQuads);
    }
    // The top particles go between the game's widgets and the rest of the UI.
    const size_t split = std::min(frame.topParticlesAfterUi, frame.ui.size());
    passes.Ui(0, split);
    if (frame.hasCamera) passes.Particles(frame.topParticles, kScreen);
    passes.Ui(split, frame.ui.size());
    passes.Finish();
    drawCalls_ = passes.DrawCalls();
    if (gpu_->builtThisFrame == 0) gpu_->BuildOneAhead();
}

std::vector<uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rows.begin() + y * stride, rows.begin() + (y + 1) * stride,
                         rows.begin() + (height - 1 - y) * stride);
    return rows;
}

} // namespace engine

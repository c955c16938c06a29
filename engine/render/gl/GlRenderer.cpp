#include "engine/render/gl/GlRenderer.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/RenderAssets.hpp"
#include "engine/render/RenderFrame.hpp"
#include "engine/render/gl/GlProgram.hpp"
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

} // namespace

struct GlRenderer::Gpu {
    std::unique_ptr<GlProgram> lit, litWhite, sky, blob, text, particle, uiImage, uiWhite, uiText;
    std::map<const MeshData*, GpuMesh> meshes;
    std::map<std::string, GLuint, std::less<>> textures;
    std::map<const FontAtlas*, GLuint> fonts;
    GLuint instanceBuffer = 0;
    GLuint blobVao = 0, blobCorners = 0, blobInstances = 0;
    GLuint quadVao = 0, quadVertices = 0, quadIndices = 0;
    size_t quadIndexCapacity = 0; // quads the index buffer covers
    GLuint uiVao = 0, uiVertices = 0;
    GLuint emptyVao = 0;
    bool lost = false; // the context is gone: nothing to delete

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
        lit = std::make_unique<GlProgram>(shaders::kLitVertex, shaders::kLitFragment);
        litWhite = std::make_unique<GlProgram>(shaders::kLitVertex,
                                               shaders::Untextured(shaders::kLitFragment).c_str());
        sky = std::make_unique<GlProgram>(shaders::kSkyVertex, shaders::kSkyFragment);
        blob = std::make_unique<GlProgram>(shaders::kBlobVertex, shaders::kBlobFragment);
        text = std::make_unique<GlProgram>(shaders::kQuadVertex, shaders::kTextFragment);
        particle = std::make_unique<GlProgram>(shaders::kQuadVertex, shaders::kParticleFragment);
        uiImage = std::make_unique<GlProgram>(shaders::kUiVertex, shaders::kUiImageFragment);
        uiWhite = std::make_unique<GlProgram>(shaders::kUiVertex,
                                              shaders::Untextured(shaders::kUiImageFragment).c_str());
        uiText = std::make_unique<GlProgram>(shaders::kUiVertex, shaders::kUiTextFragment);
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
        for (GlProgram* p : {lit.get(), litWhite.get(), sky.get(), blob.get(), text.get(), particle.get(),
                             uiImage.get(), uiWhite.get(), uiText.get()})
            if (p) p->Abandon();
        meshes.clear();
        textures.clear();
        fonts.clear();
        instanceBuffer = blobVao = blobCorners = blobInstances = 0;
        quadVao = quadVertices = quadIndices = uiVao = uiVertices = emptyVao = 0;
        lost = true;
    }

    const GpuMesh& Mesh(const MeshData& data) {
        auto [it, added] = meshes.emplace(&data, GpuMesh{});
        GpuMesh& m = it->second;
        if (!added) return m;
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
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
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        for (int i = 0; i < 6; ++i) {
            GLuint loc = 3 + static_cast<GLuint>(i);
            Attribute(loc, 4, sizeof(InstanceData), sizeof(float) * 4 * i, true);
        }
        glBindVertexArray(0);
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
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVertices);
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
    Gpu& g = *gpu_;
    drawCalls_ = 0;
    const Mat4 viewProjection = frame.projection * frame.view;
    auto drawParticles = [&](const std::vector<QuadVertex>& quads) {
        if (quads.empty()) return;
        g.particle->Use();
        glUniformMatrix4fv(g.particle->Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
        g.UploadQuads(quads);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads.size() / 4 * 6), GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    };
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(frame.skyColor.r, frame.skyColor.g, frame.skyColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    if (frame.hasCamera) {
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (GlProgram* p : {g.lit.get(), g.litWhite.get()}) {
            p->Use();
            glUniformMatrix4fv(p->Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
            glUniform3f(p->Uniform("u_lightDirection"), frame.lightDirection.x, frame.lightDirection.y,
                        frame.lightDirection.z);
            SetColor(p->Uniform("u_lightColor"), frame.lightColor);
            SetColor(p->Uniform("u_sky"), frame.skyColor);
            SetColor(p->Uniform("u_horizon"), frame.horizonColor);
            glUniform3f(p->Uniform("u_camera"), frame.cameraPosition.x, frame.cameraPosition.y,
                        frame.cameraPosition.z);
            glUniform2f(p->Uniform("u_fog"), frame.fogStart, frame.fogEnd);
            glUniform1i(p->Uniform("u_texture"), 0);
        }
        std::vector<InstanceData> instances;
        auto drawBatches = [&](const std::vector<MeshBatch>& batches) {
            for (const MeshBatch& b : batches) {
                if (b.instances.empty()) continue;
                instances.resize(b.instances.size());
                for (size_t i = 0; i < b.instances.size(); ++i) {
                    const MeshInstance& in = b.instances[i];
                    std::copy_n(&in.model[0][0], 16, instances[i].model);
                    float c[4] = {in.color.r, in.color.g, in.color.b, in.color.a};
                    std::copy_n(c, 4, instances[i].color);
                    std::copy_n(&in.uvTransform[0], 4, instances[i].uvTransform);
                }
                const GpuMesh& mesh = g.Mesh(assets_.Meshes().Get(b.mesh));
                (IsWhite(b.texture) ? g.litWhite : g.lit)->Use();
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, g.Texture(assets_.Textures(), b.texture));
                glBindVertexArray(mesh.vao);
                glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
                glBufferData(GL_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)),
                             instances.data(), GL_STREAM_DRAW);
                glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(instances.size()));
                ++drawCalls_;
            }
        };
        drawBatches(frame.opaque);

        // The sky after the opaque meshes, at the far end of the depth range: only the pixels they left
        // are shaded, which on a software rasteriser saves much of a frame. Before anything blended.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        g.sky->Use();
        glUniformMatrix4fv(g.sky->Uniform("u_inverseViewProjection"), 1, GL_FALSE,
                           &glm::inverse(viewProjection)[0][0]);
        glUniform3f(g.sky->Uniform("u_camera"), frame.cameraPosition.x, frame.cameraPosition.y,
                    frame.cameraPosition.z);
        SetColor(g.sky->Uniform("u_sky"), frame.skyColor);
        SetColor(g.sky->Uniform("u_horizon"), frame.horizonColor);
        glBindVertexArray(g.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;
        glEnable(GL_CULL_FACE);

        glEnable(GL_BLEND);
        if (!frame.shadows.empty()) {
            std::vector<BlobData> blobs;
            for (const ShadowSpot& s : frame.shadows)
                blobs.push_back({{s.center.x, s.center.y, s.center.z, s.radius}, s.strength});
            g.blob->Use();
            glUniformMatrix4fv(g.blob->Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
            glBindVertexArray(g.blobVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.blobInstances);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobs.size() * sizeof(BlobData)),
                         blobs.data(), GL_STREAM_DRAW);
            glDisable(GL_CULL_FACE);
            glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(blobs.size()));
            ++drawCalls_;
            glEnable(GL_CULL_FACE);
        }

        drawBatches(frame.transparent);

        glDisable(GL_CULL_FACE);
        for (const TextBatch& t : frame.worldText) {
            if (t.quads.empty()) continue;
            g.text->Use();
            glUniformMatrix4fv(g.text->Uniform("u_viewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
            glUniform1i(g.text->Uniform("u_font"), 1);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, g.Font(t.font));
            g.UploadQuads(t.quads);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(t.quads.size() / 4 * 6), GL_UNSIGNED_INT,
                           nullptr);
            ++drawCalls_;
        }
        drawParticles(frame.particles);
        glDepthMask(GL_TRUE);
    }

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (GlProgram* p : {g.uiImage.get(), g.uiWhite.get(), g.uiText.get()}) {
        p->Use();
        glUniform2f(p->Uniform("u_screen"), frame.screenWidth, frame.screenHeight);
        glUniform1i(p->Uniform("u_texture"), 0);
        glUniform1i(p->Uniform("u_font"), 1);
    }
    // Each batch's runs of images and of text in turn, each with its own program, so the order of
    // what overlaps stays as painted.
    auto drawUi = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const UiBatch& b = frame.ui[i];
            if (b.triangles.empty()) continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, g.Texture(assets_.Textures(), b.texture));
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, b.font ? g.Font(b.font) : g.Texture(assets_.Textures(), ""));
            glBindVertexArray(g.uiVao);
            glBindBuffer(GL_ARRAY_BUFFER, g.uiVertices);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.triangles.size() * sizeof(UiVertex)),
                         b.triangles.data(), GL_STREAM_DRAW);
            const bool white = IsWhite(b.texture);
            for (size_t start = 0; start < b.triangles.size();) {
                const bool text = b.triangles[start].text > 0.5f;
                size_t end = start;
                while (end < b.triangles.size() && (b.triangles[end].text > 0.5f) == text) end += 3;
                (text ? g.uiText : white ? g.uiWhite : g.uiImage)->Use();
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(end - start));
                ++drawCalls_;
                start = end;
            }
        }
    };
    const size_t split = std::min(frame.topParticlesAfterUi, frame.ui.size());
    drawUi(0, split);
    if (frame.hasCamera) drawParticles(frame.topParticles);
    drawUi(split, frame.ui.size());
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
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

#include "engine/render/gl/GlShaders.hpp"

namespace engine::shaders {

// Instanced: the model matrix, colour and uv tiling/offset come per instance. The normal goes
// through the model's rotation and inverse scale, which is exact for rotation and scale alone.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_m0;
layout(location = 4) in vec4 i_m1;
layout(location = 5) in vec4 i_m2;
layout(location = 6) in vec4 i_m3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_uvTransform;
uniform mat4 u_viewProjection;
out vec3 v_normal;
out vec3 v_world;
out vec2 v_uv;
out vec4 v_color;
void main() {
    mat4 m = mat4(i_m0, i_m1, i_m2, i_m3);
    vec4 world = m * vec4(a_position, 1.0);
    vec3 s2 = vec3(dot(i_m0.xyz, i_m0.xyz), dot(i_m1.xyz, i_m1.xyz), dot(i_m2.xyz, i_m2.xyz));
    v_normal = mat3(m) * (a_normal / max(s2, vec3(1e-8)));
    v_world = world.xyz;
    v_uv = a_uv * i_uvTransform.xy + i_uvTransform.zw;
    v_color = i_color;
    gl_Position = u_viewProjection * world;
}
)";

// Wrapped diffuse with a sky-to-ground ambient and a faint rim keep every face bright and
// readable; fog blends far things into the horizon. Built UNTEXTURED for white batches, which
// are most of the screen: a software rasteriser pays for every texel fetch, even of white.
const char* const kLitFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_texture;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_sky;
uniform vec3 u_horizon;
uniform vec3 u_camera;
uniform vec2 u_fog;
in vec3 v_normal;
in vec3 v_world;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
#ifdef UNTEXTURED
    vec4 base = v_color;
#else
    vec4 base = texture(u_texture, v_uv) * v_color;
#endif
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 toLight = -normalize(u_lightDirection);
    float diffuse = max(dot(n, toLight) * 0.6 + 0.4, 0.0);
    vec3 ambient = mix(u_horizon * 0.5, u_sky * 0.6 + vec3(0.2), n.y * 0.5 + 0.5);
    vec3 lit = base.rgb * (ambient * 0.7 + u_lightColor * diffuse * 0.55);
    // One square root for the rim and the fog, and a cube by hand: pow() is dear on a software rasteriser.
    vec3 toCamera = u_camera - v_world;
    float distance = length(toCamera);
    float edge = 1.0 - max(dot(n, toCamera / max(distance, 1e-6)), 0.0);
    float rim = edge * edge * edge;
    lit += vec3(rim * 0.12);
    float f = clamp((distance - u_fog.x) / max(u_fog.y - u_fog.x, 1e-3), 0.0, 1.0);
    // See-through surfaces thicken towards their outline, as glass does, so a tube reads as one.
    o_color = vec4(mix(lit, u_horizon, f * f), mix(base.a, 1.0, rim * 0.7));
}
)";

const char* const kSkyVertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 0.999, 1.0);
}
)";

// The colour by the height of the view ray: sky above, horizon (the fog) near level, a little
// darker below.
const char* const kSkyFragment = R"(#version 300 es
precision highp float;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_camera;
uniform vec3 u_sky;
uniform vec3 u_horizon;
in vec2 v_ndc;
out vec4 o_color;
void main() {
    vec4 far = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_camera);
    vec3 c = dir.y > 0.0 ? mix(u_horizon, u_sky, smoothstep(0.0, 0.45, dir.y))
                         : mix(u_horizon, u_horizon * 0.92, smoothstep(0.0, -0.3, dir.y));
    o_color = vec4(c, 1.0);
}
)";

// A quad on the ground per instance: centre and radius, then strength.
const char* const kBlobVertex = R"(#version 300 es
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_blob;
layout(location = 2) in float i_strength;
uniform mat4 u_viewProjection;
out vec2 v_corner;
out float v_strength;
void main() {
    v_corner = a_corner;
    v_strength = i_strength;
    vec3 p = i_blob.xyz + vec3(a_corner.x, 0.0, a_corner.y) * i_blob.w + vec3(0.0, 0.02, 0.0);
    gl_Position = u_viewProjection * vec4(p, 1.0);
}
)";

const char* const kBlobFragment = R"(#version 300 es
precision mediump float;
in vec2 v_corner;
in float v_strength;
out vec4 o_color;
void main() {
    float r = length(v_corner);
    float a = (1.0 - smoothstep(0.2, 1.0, r)) * v_strength;
    o_color = vec4(0.05, 0.08, 0.2, a);
}
)";

const char* const kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProjection;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

// Distance-field text with a soft dark outline, so labels read on any background.
const char* const kTextFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_font;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    float d = texture(u_font, v_uv).r;
    float w = max(fwidth(d) * 0.7, 1e-3);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    float outline = smoothstep(0.32 - w, 0.32 + w, d);
    vec3 c = mix(v_color.rgb * 0.25, v_color.rgb, fill);
    o_color = vec4(c, v_color.a * outline);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    float a = 1.0 - smoothstep(0.55, 1.0, length(v_uv));
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Images and text have a program each (white images one more, UNTEXTURED): a software rasteriser
// runs both sides of a branch on a varying, so one shared program paid for the font's sampling and
// derivatives on every image pixel.
const char* const kUiImageFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
#ifdef UNTEXTURED
    o_color = v_color;
#else
    o_color = texture(u_texture, v_uv) * v_color;
#endif
}
)";

const char* const kUiTextFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_font;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    float d = texture(u_font, v_uv).r;
    float w = max(fwidth(d) * 0.7, 1e-3);
    o_color = vec4(v_color.rgb, v_color.a * smoothstep(0.5 - w, 0.5 + w, d));
}
)";

std::string Untextured(const char* source) {
    std::string s(source);
    s.insert(s.find('\n') + 1, "#define UNTEXTURED\n");
    return s;
}

} // namespace engine::shaders

/*
 * Both readers reject their input with a ContentError naming the file and the pointer, and leave
 * the output argument untouched.
 */
#include "engine/core/ContentError.hpp"
#include "engine/core/SceneLoader.hpp"

namespace engine {

void ReadCurve(const nlohmann::json&, Curve&, const std::string& file, const std::string& ptr) {
    throw ContentError(file, ptr, "curves are not readable yet");
}
void ReadGradient(const nlohmann::json&, Gradient&, const std::string& file, const std::string& ptr) {
    throw ContentError(file, ptr, "gradients are not readable yet");
}

} // namespace engine

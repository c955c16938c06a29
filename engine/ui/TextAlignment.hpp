#pragma once
// How a line of text sits against its anchor point or rectangle.
namespace engine {

enum class TextAlignment { Left, Center, Right };

} // namespace engine

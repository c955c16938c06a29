/*
 * Logs a message at start, then keeps rescheduling itself while repeats remain.
 */
#include "engine/core/LogMessage.hpp"

#include "engine/core/Engine.hpp"

namespace engine {

const AutoRegistration LogMessage::registration{
    [](ComponentRegistry& r) { r.Register<LogMessage>("LogMessage").Op("Again", &LogMessage::Again); }};

void LogMessage::Start() {
    GetLog().Info(message);
    if (period > 0) Invoke("Again", period);
}

void LogMessage::Again() {
    // Start's line is not counted: repeats = 3 writes four lines altogether.
    ++written_;
    GetLog().Info(message);
    if (repeats == 0 || written_ < repeats) Invoke("Again", period);
}

} // namespace engine

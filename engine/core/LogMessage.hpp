#pragma once
// Writes an authored line to the log when it starts and, with a period, again
// every period seconds: a marker for content and headless runs.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"

namespace engine {

class LogMessage : public Component {
public:
    static const AutoRegistration registration;
    std::string message;
    float period = 0; // seconds; 0 writes once
    int repeats = 0;  // lines after the first; 0 with a period means no limit

    void Fields(FieldVisitor& v) override {
        v.Visit("message", message);
        v.Visit("period", period);
        v.Visit("repeats", repeats);
    }
    void Start() override;
    void Again();

private:
    int written_ = 0;
};

} // namespace engine

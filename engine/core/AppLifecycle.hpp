#pragma once
// The app going to the background (minimised, hidden, another app in front) or
// coming back to the foreground, as the platform reports it. The window host, the
// app's frame samples and the services' notifier all speak it.
#include <string_view>

namespace engine {

// None: no such news (a frame that brings neither).
enum class AppLifecycle { None, Background, Foreground };

// "None", "Background" or "Foreground", as the game logs it.
constexpr std::string_view AppLifecycleName(AppLifecycle event) {
    switch (event) {
    case AppLifecycle::Background:
        return "Background";
    case AppLifecycle::Foreground:
        return "Foreground";
    case AppLifecycle::None:
        break;
    }
    return "None";
}

} // namespace engine

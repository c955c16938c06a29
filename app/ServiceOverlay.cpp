#include "app/ServiceOverlay.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/UiPainter.hpp"
#include "sdk/desktop/DesktopServices.hpp"

namespace app {

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// Starts from the centred position and lets each anchor override the axes it pins, so Top and
// Bottom stay centred across. A 320 by 50 banner at Top in a 360 by 640 area spans x 20 to 340 and
// y 590 to 640.
Rect PlacedIn(sdk::AdPosition p, Vec2 size, Vec2 s) {
    float x = (s.x - size.x) / 2, y = (s.y - size.y) / 2;
    switch (p) {
    case sdk::AdPosition::Top:
        y = s.y - size.y;
        break;
    case sdk::AdPosition::Bottom:
        y = 0;
        break;
    case sdk::AdPosition::TopLeft:
        x = 0, y = s.y - size.y;
        break;
    case sdk::AdPosition::TopRight:
        x = s.x - size.x, y = s.y - size.y;
        break;
    case sdk::AdPosition::BottomLeft:
        x = 0, y = 0;
        break;
    case sdk::AdPosition::BottomRight:
        x = s.x - size.x, y = 0;
        break;
    case sdk::AdPosition::Center:
        break;
    }
    return {{x, y}, {x + size.x, y + size.y}};
}

// In the screen's safe area, clear of a notch and a home indicator.
Rect Placed(sdk::AdPosition p, Vec2 size, const engine::Screen& screen) {
    const Vec2 at(screen.safe.left, screen.safe.bottom);
    const Rect r = PlacedIn(p, size, {screen.SafeWidth(), screen.SafeHeight()});
    return {r.min + at, r.max + at};
}

Rect Around(Vec2 centre, Vec2 size) {
    return {centre - size * 0.5f, centre + size * 0.5f};
}

} // namespace

// The smaller ratio wins, so both minimums hold: 1080 by 1920 gives min(3, 3) = 3, and 1536 by
// 2048 gives min(4.27, 3.2) = 3.2, which is 480 across.
float ServiceOverlay::Density(const engine::Screen& screen) {
    const float across = std::min(screen.width, screen.height), along = std::max(screen.width, screen.height);
    return std::min(across / 360.0f, along / 640.0f);
}

std::vector<ServiceOverlay::Element> ServiceOverlay::Layout(const engine::Screen& screen) const {
    std::vector<Element> out;
    float dp = Density(screen);
    Rect whole{{0, 0}, {screen.width, screen.height}};
    sdk::DesktopAds& ads = services_.GetDesktopAds();

    for (const auto& b : ads.VisibleBanners()) {
        Vec2 size(static_cast<float>(b.width) * dp, static_cast<float>(b.height) * dp);
        Rect r = Placed(b.position, size, screen);
        bool big = b.format == sdk::AdFormat::BigBanner;
        out.push_back(
            {r, big ? Color(0.98f, 0.95f, 0.85f, 1) : Color(0.93f, 0.96f, 1.0f, 1), "", 0, nullptr});
        // The label takes 35% of the banner's height, capped at 18 dp: a height of 50 gives 17.5,
        // a height of 90 gives 18.
        out.push_back({r, Color(0.25f, 0.3f, 0.4f, 1), big ? "Test big banner ad" : "Test banner ad",
                       std::min(size.y * 0.35f, 18 * dp), nullptr});
    }

    if (auto fs = ads.FullScreen()) {
        out.push_back({whole, Color(0.1f, 0.12f, 0.2f, 0.97f), "", 0, [&ads] { ads.Click(); }});
        const char* title = fs->format == sdk::AdFormat::Rewarded  ? "Test rewarded ad"
                            : fs->format == sdk::AdFormat::AppOpen ? "Test app-open ad"
                                                                   : "Test interstitial ad";
        Vec2 mid(screen.width / 2, screen.height / 2);
        out.push_back({Around(mid + Vec2(0, 40 * dp), Vec2(screen.width, 40 * dp)), Color::White(), title,
                       26 * dp, nullptr});
        out.push_back({Around(mid, Vec2(screen.width, 24 * dp)), Color(0.7f, 0.75f, 0.85f, 1), fs->unitId,
                       12 * dp, nullptr});
        if (fs->format == sdk::AdFormat::Rewarded) {
            // Rounded up, so 4.2 seconds left reads 5 and the count shows 0 only once no time
            // remains; a negative rest is clamped to 0.
            std::string line =
                fs->rewardGranted
                    ? "Reward granted"
                    : "Reward in " +
                          std::to_string(static_cast<int>(std::ceil(std::max(0.0f, fs->secondsLeft)))) + " s";
            out.push_back({Around(mid - Vec2(0, 50 * dp), Vec2(screen.width, 30 * dp)),
                           Color(1, 0.85f, 0.3f, 1), line, 20 * dp, nullptr});
        }
        const Vec2 corner(screen.width - screen.safe.right, screen.height - screen.safe.top);
        // A 44 dp square, 8 dp in from the safe area's top right corner. It is pushed after the
        // backdrop, so Press finds it first and closing the ad does not also click it.
        Rect close = {corner - Vec2(52 * dp), corner - Vec2(8 * dp)};
        out.push_back({close, Color(1, 1, 1, 0.9f), "", 0, [&ads] { ads.Close(); }});
        out.push_back({close, Color(0.1f, 0.12f, 0.2f, 1), "X", 24 * dp, [&ads] { ads.Close(); }});
    }

    sdk::DesktopConsent& consent = services_.GetDesktopConsent();
    if (consent.DialogOpen()) {
        // With neither handler nor text, this surface swallows presses beside the buttons, so an
        // ad underneath cannot be clicked or closed while the dialog is open.
        out.push_back({whole, Color(0, 0, 0, 0.55f), "", 0, nullptr});
        Vec2 mid(screen.width / 2, screen.height / 2);
        Vec2 panel(300 * dp, 230 * dp);
        out.push_back({Around(mid, panel), Color(1, 1, 1, 1), "", 0, nullptr});
        out.push_back({Around(mid + Vec2(0, 80 * dp), Vec2(panel.x, 30 * dp)), Color(0.15f, 0.15f, 0.2f, 1),
                       "Your privacy", 22 * dp, nullptr});
        out.push_back({Around(mid + Vec2(0, 40 * dp), Vec2(panel.x, 20 * dp)), Color(0.35f, 0.35f, 0.4f, 1),
                       "Test consent form", 14 * dp, nullptr});
        struct Choice {
            const char* label;
            sdk::ConsentAnswer answer;
            Color color;
        };
        const Choice choices[] = {{"Accept", sdk::ConsentAnswer::Accept, Color(0.2f, 0.7f, 0.35f, 1)},
                                  {"Reject", sdk::ConsentAnswer::Reject, Color(0.55f, 0.58f, 0.65f, 1)},
                                  {"Not now", sdk::ConsentAnswer::Dismiss, Color(0.3f, 0.5f, 0.85f, 1)}};
        for (int i = 0; i < 3; ++i) {
            // Centres lie 5, 45 and 85 dp below the middle; at 32 dp high that leaves gaps of 8
            // dp, and the last button ends at 101, inside the panel's 115.
            Rect r =
                Around(mid + Vec2(0, (-5.0f - 40.0f * static_cast<float>(i)) * dp), Vec2(200 * dp, 32 * dp));
            sdk::ConsentAnswer answer = choices[i].answer;
            auto press = [&consent, answer] { consent.AnswerDialog(answer); };
            out.push_back({r, choices[i].color, "", 0, press});
            out.push_back({r, Color::White(), choices[i].label, 16 * dp, press});
        }
    }
    return out;
}

void ServiceOverlay::Paint(engine::UiPainter& painter, const engine::Screen& screen) const {
    for (const Element& e : Layout(screen)) {
        if (e.text.empty())
            painter.Image(e.rect, e.color);
        else
            painter.Text(e.rect, e.text, e.textSize, e.color);
    }
}

bool ServiceOverlay::Press(engine::Vec2 point, const engine::Screen& screen) {
    std::vector<Element> elements = Layout(screen);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        // Labels over a control leave the press to what is under them.
        if (!it->rect.Contains(point) || (!it->press && !it->text.empty())) continue;
        if (it->press) it->press();
        return true;
    }
    return false;
}

// Banners do not count here: they take only the presses that land on them, through Press.
bool ServiceOverlay::CoversGame() const {
    return services_.GetDesktopAds().FullScreen().has_value() || services_.GetDesktopConsent().DialogOpen();
}

} // namespace app

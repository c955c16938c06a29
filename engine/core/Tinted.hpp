#pragma once
// A component drawn in a colour whose alpha an animation clip's "alpha" track
// may set (widgets, labels, mesh materials); the clip reaches them through this.
namespace engine {

class Tinted {
public:
    virtual void SetAlpha(float alpha) = 0;

protected:
    ~Tinted() = default;
};

} // namespace engine

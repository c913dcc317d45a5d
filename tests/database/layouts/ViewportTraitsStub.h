/*
 * Fills in the viewport traits interface with setters that drop their argument and getters that
 * return fixed values, so a test class can derive from it and override only the setters it
 * watches. Nothing is stored: a value that was set does not come back from its getter, and a
 * derived class has to record what it wants to check.
 */
#pragma once
// Viewport traits that keep nothing and are not counted: the logs of the
// viewport tests override the setters they watch.

#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "gi/WzGiViewportTraits.h"

class ViewportTraitsStub : public WzGiDummySubEntityTraitsBase<WzGiViewportTraits>
{
public:
    bool isDefaultLightingOn() const override { return false; }
    void setDefaultLightingOn(bool) override {}
    std::int32_t defaultLightingType() const override { return 0; }
    void setDefaultLightingType(std::int32_t) override {}
    // A unit vector rather than a zero one, so code that normalizes the direction still works.
    WzGeVector3d defaultLightDirection() const override { return WzGeVector3d(0.0, 0.0, 1.0); }
    void setDefaultLightDirection(const WzGeVector3d&) override {}
    double defaultLightIntensity() const override { return 0.0; }
    void setDefaultLightIntensity(double) override {}
    WzCmEntityColor defaultLightColor() const override { return WzCmEntityColor(kWzGiTraitsWhite); }
    void setDefaultLightColor(const WzCmEntityColor&) override {}
    WzGiShadowParameters defaultLightShadowParameters() const override { return {}; }
    void setDefaultLightShadowParameters(const WzGiShadowParameters&) override {}
    void setAmbientLightColor(const WzCmEntityColor&) override {}
    WzCmEntityColor ambientLightColor() const override { return WzCmEntityColor(kWzGiTraitsBlack); }
    void setContrast(double) override {}
    double contrast() const override { return 0.0; }
    void setBrightness(double) override {}
    double brightness() const override { return 0.0; }
    void setBackground(WzDbObjectId) override {}
    WzDbObjectId background() const override { return WzDbObjectId(); }
    void setRenderEnvironment(WzDbObjectId) override {}
    WzDbObjectId renderEnvironment() const override { return WzDbObjectId(); }
    void setRenderSettings(WzDbObjectId) override {}
    WzDbObjectId renderSettings() const override { return WzDbObjectId(); }
    void setToneOperatorParameters(const WzGiToneOperatorParameters&) override {}
    WzGiToneOperatorParameters& toneOperatorParameters(WzGiToneOperatorParameters& params) const override
    {
        // Hands back the caller's own object unchanged, so the caller sees whatever it held
        // before.
        return params;
    }
    // Counting does nothing and the count stays 1, so releasing a reference never deletes the
    // object. Tests can therefore keep it as a local variable.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
};

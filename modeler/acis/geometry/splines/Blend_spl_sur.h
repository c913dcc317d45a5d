#pragma once
// Blend surfaces between two supports along a spine: the common base (its
// supports, spine, offsets, radius functions, cross section and ranges),
// the rolling-ball and G2 blends, and the variable blends with their guide
// curve. All are drawn from the base's approximation.

#include <memory>

#include "geometry/base/WzGeInterval.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/laws/Var_Radius.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"

namespace ACIS
{
class BlendSupport;
class CurveDef;

class Blend_spl_sur : public Spl_sur
{
public:
    explicit Blend_spl_sur(File* pFile);
    ~Blend_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    // The flag is one of the blend's own fields.
    void readSubtypeFlag(AUXStreamIn&) override {}
    void writeSubtypeFlag(AUXStreamOut&) override {}

    const BlendSupport* support(int i) const noexcept { return i == 0 ? m_pSupport1.get() : m_pSupport2.get(); }
    const CurveDef* spine() const noexcept { return m_pSpine.get(); }
    double offset(int i) const noexcept { return i == 0 ? m_offset1 : m_offset2; }
    const Enum::RadiusCount& radiusCount() const noexcept { return m_radiusCount; }
    const Var_Radius* radius(int i) const noexcept { return i == 0 ? m_pRadius1.get() : m_pRadius2.get(); }
    const WzGeInterval& spineRange() const noexcept { return m_spineRange; }

protected:
    std::unique_ptr<BlendSupport> m_pSupport1;
    std::unique_ptr<BlendSupport> m_pSupport2;
    std::unique_ptr<CurveDef> m_pSpine;
    double m_offset1 = 0.0;
    double m_offset2 = 0.0;
    Enum::RadiusCount m_radiusCount;
    std::unique_ptr<Var_Radius> m_pRadius1;
    std::unique_ptr<Var_Radius> m_pRadius2;
    Var_Cross_Section m_crossSection;
    WzGeInterval m_uLimitRange{1e-12};
    std::int32_t m_uClosed = 0;
    std::int32_t m_vClosed = 0;
    WzGeInterval m_spineRange{1e-12};
    std::int32_t m_auxLong1 = 0;
    double m_auxDouble1 = 0.0;
    double m_auxDouble2 = 0.0;
    std::int32_t m_auxLong2 = 0;
    std::int32_t m_trailingLong[3] = {0, 0, 0};

private:
    void completeRanges();
};

class Rb_Blend_spl_sur : public Blend_spl_sur
{
public:
    using Blend_spl_sur::Blend_spl_sur;
    std::string subtypeName(std::int32_t version) const override;
    // The rolling-ball blend of radius |offset1| between the two supports
    // along the spine; false when it cannot be built.
    bool makeNurbs(BS3_Surface& out) override;
};

class G2_Blend_spl_sur : public Blend_spl_sur
{
public:
    using Blend_spl_sur::Blend_spl_sur;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
    std::int32_t dataVersion() const override { return kAcisV21700; }

private:
    double m_g2Value1 = 1.0;
    double m_g2Value2 = 1.0;
};

class Var_blend_spl_sur : public Blend_spl_sur
{
public:
    explicit Var_blend_spl_sur(File* pFile);
    ~Var_blend_spl_sur() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t) const override { return "varblendsplsur"; }

private:
    std::unique_ptr<CurveDef> m_pGuideCurve;
    AUXLogicalConvex m_convex{true};
    AUXLogicalEnvelope m_envelope{true};
    WzGeInterval m_guideRange{1e-12};
    BS2_Curve m_guidePcurve0;
    BS2_Curve m_guidePcurve1;
};

// Falls back to the exact surface when a radius function cannot be written
// at the stream's version.
class Srf_srf_v_bl_spl_sur : public Var_blend_spl_sur
{
public:
    using Var_blend_spl_sur::Var_blend_spl_sur;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string subtypeName(std::int32_t version) const override;
};
} // namespace ACIS

#pragma once
// How the radius of a rolling-ball blend varies, and the shape of its cross
// section. Kept to be written back; the blends are drawn from their
// approximation.

#include <memory>
#include <string>

#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
// Itself the kind "var_radius": the calibration and the parameter range.
class Var_Radius : public BASE_OBJECT
{
public:
    static constexpr const char* kName = "var_radius";

    using BASE_OBJECT::BASE_OBJECT;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    virtual std::string entityName(std::int32_t) const { return kName; }

protected:
    AUXStreamIn& readBase(AUXStreamIn& in);
    AUXStreamOut& writeBase(AUXStreamOut& out);

private:
    AUXLogicalCalibrated m_calibrated;
    double m_startParam = 0.0;
    double m_endParam = 0.0;
};

class Var_rad_two_ends : public Var_Radius
{
public:
    using Var_Radius::Var_Radius;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t) const override { return "two_ends"; }

private:
    double m_startRadius = 0.0;
    double m_endRadius = 0.0;
};

// Before version 200 without the base fields.
class Var_rad_rot_ellipse : public Var_Radius
{
public:
    using Var_Radius::Var_Radius;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t) const override { return "elliptical"; }

private:
    double m_ellipse[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    AUXLogicalSide m_side{true};
};

class Var_rad_fixed_width : public Var_Radius
{
public:
    using Var_Radius::Var_Radius;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t) const override { return "fixed_width"; }

private:
    double m_width = 0.0;
};

class Var_rad_functional : public Var_Radius
{
public:
    using Var_Radius::Var_Radius;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t) const override { return "functional"; }
    const BS2_Curve& radiusCurve() const noexcept { return m_radiusCurve; }

private:
    BS2_Curve m_radiusCurve;
};

// ABException 10 written below version 20800.
class Var_rad_edge_offset : public Var_Radius
{
public:
    using Var_Radius::Var_Radius;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t) const override { return "edge_offset"; }

private:
    double m_offset = 0.0;
};

// The cross section of a blend: its form, thumbweights, and for a rounded
// chamfer a radius of its own.
class Var_Cross_Section : public BASE_OBJECT
{
public:
    explicit Var_Cross_Section(File* pFile);
    ~Var_Cross_Section() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    // ABException 2 after the form for a form that cannot be written.
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    const Enum::Cross_Section_Form& form() const noexcept { return m_form; }
    const Var_Radius* radius() const noexcept { return m_pRadius.get(); }

private:
    Enum::Cross_Section_Form m_form;
    double m_thumbweight0 = 0.0;
    double m_thumbweight1 = 0.0;
    AUXLogicalRadius m_hasRadius{true};
    std::unique_ptr<Var_Radius> m_pRadius;
};

// A radius function by its kind name (a word, any case; ABException 6 for
// another), then its fields.
std::unique_ptr<Var_Radius> readVarRadius(File* pFile, AUXStreamIn& in);
// Its kind name for the version, then its fields.
void writeVarRadius(Var_Radius& radius, AUXStreamOut& out);
} // namespace ACIS

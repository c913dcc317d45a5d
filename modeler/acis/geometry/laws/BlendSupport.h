#pragma once
// The two supports a rolling-ball blend rests on, made by their kind name,
// and the boundary pieces of a vertex blend. Kept to be written back; a
// support also projects points onto itself.

#include <memory>
#include <string>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
class CurveDef;
class SurfaceDef;

class BlendSupport : public BASE_OBJECT
{
public:
    enum Kind : std::int32_t
    {
        kSurface = 0,
        kCurve = 1,
        kZeroCurve = 2,
        kCosCurve = 3,
        kPointCurve = 4,
    };

    BlendSupport(File* pFile, Kind kind);
    ~BlendSupport() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    // ABException 6 without a surface or a curve.
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t version) const;
    // The point on the support; false for the zero, cosine and point kinds
    // and for a spline surface without approximation.
    bool projectPoint(const WzGePoint3d& point, WzGePoint3d& result);

    Kind kind() const noexcept { return m_kind; }
    std::int32_t weightFlag() const noexcept { return m_weightFlag; }
    double weight(int i) const noexcept { return m_weights[i]; }
    void setOffset(double offset) noexcept { m_offset = offset; }
    double offset() const noexcept { return m_offset; }

private:
    Kind m_kind;
    std::unique_ptr<SurfaceDef> m_pSurface;
    std::unique_ptr<CurveDef> m_pCurve;
    BS2_Curve m_pcurve;
    WzGePoint3d m_direction;
    BS2_Curve m_pcurve2;
    std::int32_t m_weightFlag = 0;
    double m_weights[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
    BS2_Curve m_pcurve3;
    double m_offset = 0.0;
};

// A support by its kind name (a string, matched exactly, short or long
// names; ABException 6 for another), then its fields.
std::unique_ptr<BlendSupport> readBlendSupport(File* pFile, AUXStreamIn& in);
// The name for the version as a string, the fields, a line break.
void writeBlendSupport(BlendSupport& support, AUXStreamOut& out);

class BdyGeom : public BASE_OBJECT
{
public:
    using BASE_OBJECT::BASE_OBJECT;
    // The common fields (only the scalar at version 105 exactly).
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    virtual std::string entityName(std::int32_t version) const = 0;

private:
    AUXLogicalCross m_cross;
    WzGeVector3d m_point{0.0, 0.0, 0.0};
    AUXLogicalSmooth m_smooth0;
    AUXLogicalSmooth m_smooth1;
    double m_scalar = 0.0;
};

class BdyGeom_PCurve : public BdyGeom
{
public:
    explicit BdyGeom_PCurve(File* pFile);
    ~BdyGeom_PCurve() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t version) const override;

private:
    std::unique_ptr<SurfaceDef> m_pSurface;
    BS2_Curve m_pcurve;
    AUXLogicalReverse m_reversed;
    double m_value = 0.0;
};

class BdyGeom_Plane : public BdyGeom
{
public:
    explicit BdyGeom_Plane(File* pFile);
    ~BdyGeom_Plane() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t version) const override;

private:
    WzGeVector3d m_planeVector{0.0, 0.0, 0.0};
    double m_planeValue0 = 0.0;
    double m_planeValue1 = 0.0;
    std::unique_ptr<CurveDef> m_pCurve;
};

class BdyGeom_Circle : public BdyGeom
{
public:
    explicit BdyGeom_Circle(File* pFile);
    ~BdyGeom_Circle() override;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t version) const override;

private:
    std::unique_ptr<CurveDef> m_pCurve;
    Enum::SfType m_sectionType;
    std::int32_t m_legacyType = 0;
    std::int32_t m_hasVector = 0;
    std::int32_t m_legacyCode = 0;
    WzGePoint3d m_sectionVector;
    BS2_Curve m_twistCurve;
    AUXLogicalReverse m_twistReversed;
    double m_twistValue = 0.0;
    WzGeVector3d m_twistPoint0{0.0, 0.0, 0.0};
    WzGeVector3d m_twistPoint1{0.0, 0.0, 0.0};
    double m_startValue = 0.0;
    double m_endValue = 0.0;
    AUXLogicalReverse m_reversed;
};

class BdyGeom_DegPoint : public BdyGeom
{
public:
    using BdyGeom::BdyGeom;
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string entityName(std::int32_t version) const override;

private:
    WzGeVector3d m_degPoint[3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
};

// A boundary piece by its kind name (a word, any case: "0" to "3" or the
// names; ABException 6 for another), then its fields.
std::unique_ptr<BdyGeom> readBdyGeom(File* pFile, AUXStreamIn& in);
void writeBdyGeom(BdyGeom& piece, AUXStreamOut& out);
} // namespace ACIS

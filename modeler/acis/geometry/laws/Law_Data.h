/*
 * Declares one abstract base and three classes that hold a transform, a curve with two parameters,
 * or a surface with two ranges. The class is chosen from the kind name and then filled through
 * readFrom; on writing, the caller puts out entityName first, as writeTo covers only the fields.
 */
#pragma once
// The data objects a law formula refers to, made by their kind name.

#include <memory>
#include <string>

#include "geometry/base/WzGeInterval.h"
#include "modeler/acis/records/BASE_OBJECT.h"
#include "modeler/acis/stream/AcisTransformData.h"

namespace ACIS
{
class CurveDef;
class SurfaceDef;

class Law_Data : public BASE_OBJECT
{
public:
    using BASE_OBJECT::BASE_OBJECT;
    // Must return the exact name readLawData compares with; the three classes here ignore the
    // version.
    virtual std::string entityName(std::int32_t version) const = 0;
};

class Transform_Law_Data : public Law_Data
{
public:
    using Law_Data::Law_Data;
    std::string entityName(std::int32_t) const override { return "TRANS"; }
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    const AcisTransformData& transform() const noexcept { return m_transform; }

private:
    AcisTransformData m_transform;
};

class Curve_law_data : public Law_Data
{
public:
    explicit Curve_law_data(File* pFile);
    // Defined in the source file because unique_ptr needs the full CurveDef to delete it, and here
    // it is only declared.
    ~Curve_law_data() override;
    std::string entityName(std::int32_t) const override { return "EDGE"; }
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    // Null until a curve has been read; the object keeps ownership.
    const CurveDef* curve() const noexcept { return m_pCurve.get(); }

private:
    std::unique_ptr<CurveDef> m_pCurve;
    double m_param0 = 0.0;
    double m_param1 = 0.0;
};

class Surface_law_data : public Law_Data
{
public:
    explicit Surface_law_data(File* pFile);
    ~Surface_law_data() override;
    std::string entityName(std::int32_t) const override { return "SURF"; }
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    const SurfaceDef* surface() const noexcept { return m_pSurface.get(); }

private:
    std::unique_ptr<SurfaceDef> m_pSurface;
    WzGeInterval m_uRange{1e-12};
    WzGeInterval m_vRange{1e-12};
};
} // namespace ACIS

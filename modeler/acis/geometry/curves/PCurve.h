#pragma once
// The record of a parameter curve ("pcurve"): its own definition (refKind
// 0), or the first (1, -1) or second (2, -2) parameter curve of an intcurve
// record, translated by the definition's offsets.

#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "modeler/acis/geometry/curves/PCurveDef.h"
#include "modeler/acis/records/ENTITYPatTemplate.h"

namespace ACIS
{
class PCurve : public ENTITYPatTemplate
{
public:
    static constexpr const char* kRecordName = "pcurve";

    explicit PCurve(File* pFile) : ENTITYPatTemplate(pFile), m_def(pFile) {}

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    void resolveReferences(bool collect) override;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    // The 2D curve in the surface's parameters; false when there is none.
    bool getParamCurve(WzGeNurbCurve2d& out) const;
    void setIntcurveReference(ENTITY* pIntcurve, bool negative);

    PCurveDef& definition() noexcept { return m_def; }
    const PCurveDef& definition() const noexcept { return m_def; }
    std::int32_t refKind() const noexcept { return m_refKind; }
    const AUXPointer& curveRef() const noexcept { return m_curveRef; }
    std::int32_t extraLong() const noexcept { return m_extraLong; }

private:
    PCurveDef m_def;
    std::int32_t m_refKind = 0;
    AUXPointer m_curveRef;
    std::int32_t m_extraLong = 1;
};
} // namespace ACIS

/*
 * Joins the common curve record with an IntcurveDef held by value: the record reads and writes its
 * base part first and then hands the stream to the definition, which does all the geometry. Code
 * that knows just the Curve base reaches that definition through curveDef().
 */
#pragma once
// The record of an intcurve ("intcurve-curve").

#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/curves/IntcurveDef.h"

namespace ACIS
{
class Intcurve : public Curve
{
public:
    static constexpr const char* kRecordName = "intcurve-curve";

    explicit Intcurve(File* pFile) : Curve(pFile), m_def(pFile) {}
    Intcurve(File* pFile, SUBTYPE_OBJECT* pSubtype, bool reversed = false)
        : Curve(pFile), m_def(pFile, pSubtype, reversed)
    {
    }

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string recordName(std::int32_t) const override { return composedName(IntcurveDef::kName); }

    IntcurveDef& curveDef() override { return m_def; }
    const IntcurveDef& curveDef() const override { return m_def; }
    Kind curveKind() const override { return kIntcurve; }

private:
    IntcurveDef m_def;
};
} // namespace ACIS

/*
 * Ties an ellipse definition to a curve record. The definition is a member by value, so it is made
 * and destroyed with the record, and the references from curveDef() hold only while the record
 * lives.
 */
#pragma once
// The record of an ellipse or circle ("ellipse-curve").

#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/curves/EllipseDef.h"

namespace ACIS
{
class Ellipse : public Curve
{
public:
    static constexpr const char* kRecordName = "ellipse-curve";

    // Without an arc the definition starts as the unit circle of its default values.
    explicit Ellipse(File* pFile) : Curve(pFile), m_def(pFile) {}
    Ellipse(File* pFile, const WzGeEllipArc3d& arc) : Curve(pFile), m_def(pFile, arc) {}

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    bool mayHaveTrailingData() const override { return true; }
    // Joins "ellipse" and "curve" to the same text as kRecordName.
    std::string recordName(std::int32_t) const override { return composedName(EllipseDef::kName); }

    EllipseDef& curveDef() override { return m_def; }
    const EllipseDef& curveDef() const override { return m_def; }
    Kind curveKind() const override { return kEllipse; }

private:
    EllipseDef m_def;
};
} // namespace ACIS

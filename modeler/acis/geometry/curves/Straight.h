/*
 * Joins the common curve record with a StraightDef held by value, which keeps the root and
 * direction and answers the geometric queries. The record itself adds its name and kind, and a
 * constructor that builds a line directly from a point and a direction.
 */
#pragma once
// The record of a straight line ("straight-curve").

#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/curves/StraightDef.h"

namespace ACIS
{
class Straight : public Curve
{
public:
    static constexpr const char* kRecordName = "straight-curve";

    explicit Straight(File* pFile) : Curve(pFile), m_def(pFile) {}
    Straight(File* pFile, const WzGePoint3d& root, const WzGeVector3d& direction)
        : Curve(pFile), m_def(pFile, root, direction)
    {
    }

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    std::string recordName(std::int32_t) const override { return composedName(StraightDef::kName); }

    StraightDef& curveDef() override { return m_def; }
    const StraightDef& curveDef() const override { return m_def; }
    Kind curveKind() const override { return kStraight; }

private:
    StraightDef m_def;
};
} // namespace ACIS

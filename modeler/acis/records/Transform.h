#pragma once
// A body's transform: the rotation and translation, a uniform scale and the
// rotate, reflect and shear flags. SAB holds it as SAT text in one literal.

#include "modeler/acis/records/ENTITY.h"
#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/stream/AcisTransformData.h"

namespace ACIS
{
class Transform : public ENTITY
{
public:
    static constexpr const char* kRecordName = "transform";

    using ENTITY::ENTITY;
    Transform(File* pFile, const AcisTransformData& value) : ENTITY(pFile), m_value(value) {}
    std::string recordName(std::int32_t) const override { return kRecordName; }
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    const AcisTransformData& value() const noexcept { return m_value; }
    AcisTransformData& value() noexcept { return m_value; }

    // Moves the largest column length into the scale and sets reflect by
    // the determinant, which it answers.
    double normalize();
    // Folds the scale into the matrix, applies the matrix in front, then
    // normalises.
    void preMultiply(const WzGeMatrix3d& matrix);
    // matrix · S(scale).
    void fullMatrix(WzGeMatrix3d& out) const;

private:
    AcisTransformData m_value;
};
} // namespace ACIS

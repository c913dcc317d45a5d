#pragma once
// The top of a model's topology: the first lump, the first wire and the
// body's transform record (none for the identity).

#include "modeler/acis/records/ENTITYPatTemplate.h"
#include "modeler/brep/WzIBrBrep.h"

class WzGeMatrix3d;
class WzGePlane;

namespace ACIS
{
class Loop;
class Lump;
class Transform;
class Wire;

class Body : public ENTITYPatTemplate, public WzIBrBrep
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "body";

    using ENTITYPatTemplate::ENTITYPatTemplate;
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Lump* lump() const;
    Wire* wire() const;
    Transform* transform() const;
    AUXPointer& lumpRef() noexcept { return m_lump; }
    AUXPointer& wireRef() noexcept { return m_wire; }
    AUXPointer& transformRef() noexcept { return m_transform; }

    // The lump becomes the first one and names this body.
    void setLump(Lump* pLump);
    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    // The transform's full matrix; false without a transform record.
    bool getTransformation(WzGeMatrix3d& xfm) const override;

    // Every lump one shell of one planar face (false without lumps).
    bool isPlanarSheet() const;
    // Folds the matrix into the transform record, making one when there is none.
    void transformBy(const WzGeMatrix3d& matrix);
    // A lump of one shell of one double-sided face on a new plane record,
    // bounded by the loop (its coedges linked); it becomes the body's lump.
    Lump* makePlanarFaceLump(Loop* pLoop, const WzGePlane& plane);

private:
    AUXPointer m_lump;
    AUXPointer m_wire;
    AUXPointer m_transform;
};
} // namespace ACIS

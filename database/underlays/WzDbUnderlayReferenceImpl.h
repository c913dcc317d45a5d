#pragma once
// The record of an underlay reference: placement (normal, position,
// rotation, scale) of the item's 2D coordinates, the definition, the display
// flags and settings, and the clip boundary in item coordinates with the
// boundary older readers see for an inverted clip.

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix3d;

class WzDbUnderlayReferenceImpl : public WzDbEntityImpl
{
public:
    enum Kind : std::uint8_t
    {
        kPdf,
        kDwf,
        kDgn,
    };
    // Display flags (DXF 280).
    enum : std::uint8_t
    {
        kClipped = 0x01,
        kShown = 0x02,
        kMonochrome = 0x04,
        kAdjustForBackground = 0x08,
        kClipInverted = 0x10,
    };

    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    WzGePoint3d m_position;
    double m_rotation = 0.0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    double m_scaleZ = 1.0;
    WzDbObjectId m_definitionId;
    std::uint8_t m_flags = kClipped | kShown | kAdjustForBackground;
    WzArray<WzGePoint2d> m_clipBoundary;
    WzArray<WzGePoint2d> m_savedBoundary;
    std::uint8_t m_contrast = 75;
    std::uint8_t m_fade = 25;
    Kind m_kind = kPdf;

    // Underlay to world: plane of the normal x position x rotation x scale.
    WzGeMatrix3d transform() const;
    // Decomposes an orthogonal matrix (136 otherwise, nothing changed).
    WzResult setFromMatrix(const WzGeMatrix3d& m);
    // The boundary that stands for an inverted clip in older files (may fill
    // the saved boundary, a cache).
    const WzArray<WzGePoint2d>& compatibleBoundary();
    // Whether the kind draws its content in the regeneration type.
    bool drawsInRegenType(int regenType) const noexcept { return m_kind == kDgn || (regenType != 3 && regenType != 4); }

    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // An inverted clip restored from the round-trip record of an older file.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Erased for files of R12 and older.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
};

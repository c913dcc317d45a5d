#pragma once

#include <cstdint>

#include "database/symboltables/WzDbSymbolTableRecord.h"

class WzDbLinetypeTableRecordImpl;
class WzGiDrawableTraits;
struct WzLinetypeDash;

class WzDbLinetypeTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbLinetypeTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    static WzSmartPtr<WzDbLinetypeTableRecord> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Index arguments outside the pattern throw 28.
    std::uint32_t dashCount() const;
    // 5 above 127; the pattern becomes n empty dashes.
    void setDashCount(std::uint32_t n);
    // The stored length, or the sum of the dash magnitudes when none is
    // stored; setting a length of magnitude 1e-10 or less asks for the sum.
    double patternLength() const;
    void setPatternLength(double length);
    WzString description() const;
    void setDescription(const WzString& text);
    // 'A' (65) or 'S' (83, scaled to fit).
    std::uint8_t alignment() const;
    void setAlignment(std::uint8_t alignment);
    double dashLengthAt(std::uint32_t index) const;
    void setDashLengthAt(std::uint32_t index, double length);
    void setDashLengthR12(std::uint32_t index, double length);
    WzDbObjectId dashStyleIdAt(std::uint32_t index) const;
    int dashShapeNumberAt(std::uint32_t index) const;
    double dashScaleAt(std::uint32_t index) const;
    double dashRotationAt(std::uint32_t index) const;
    bool dashRotationIsAbsoluteAt(std::uint32_t index) const;
    WzString dashTextAt(std::uint32_t index) const;
    void dashOffsetAt(std::uint32_t index, double& x, double& y) const;
    // The whole dash (writers of embedded shapes and texts).
    WzLinetypeDash dashAt(std::uint32_t index) const;
    void setDashAt(std::uint32_t index, const WzLinetypeDash& dash);

    // Hands the pattern to the linetype traits (none for Continuous, ByLayer
    // and ByBlock, which answer their flags).
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override;
    // Continuous, ByLayer, ByBlock and the current linetype: 116.
    WzResult subErase(bool erasing) override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;

protected:
    explicit WzDbLinetypeTableRecord(WzDbLinetypeTableRecordImpl* pImpl) noexcept;
};

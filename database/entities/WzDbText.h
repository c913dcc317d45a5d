#pragma once
// The single-line text entity. So far its elementary accessors: normal,
// thickness, width factor, obliquing angle, string, mirroring flags, vertical
// mode and text style.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "runtime/WzString.h"

class WzGeVector3d;

class WzDbText : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbText)

    // The normal divided by its length; 5 "Invalid input" for a length not
    // above the vector tolerance.
    void setNormal(const WzGeVector3d& normal);
    WzGeVector3d normal() const;
    double thickness() const;
    // The angle by whole turns into [-pi, pi); 5 beyond 85 degrees either way
    // (and for a non-finite angle), before anything changes.
    void setOblique(double angle);
    double oblique() const;
    // Stored without a check.
    void setWidthFactorRaw(double factor);
    double widthFactor() const;
    bool isMirroredInX() const;
    void setMirroredInX(bool on);
    bool isMirroredInY() const;
    void setMirroredInY(bool on);
    WzString textString() const;
    void setTextString(const WzString& text);
    // A text without database takes the database of the id.
    void setTextStyle(const WzDbObjectId& styleId);
    WzDbObjectId textStyle() const;
    std::uint8_t verticalMode() const;
    void setVerticalMode(std::uint8_t mode);

protected:
    explicit WzDbText(WzDbEntityImpl* pImpl) noexcept;
};

using WzDbTextPtr = WzSmartPtr<WzDbText>;

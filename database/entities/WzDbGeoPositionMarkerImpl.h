#pragma once
// The position marker's own record.

#include <cstdint>

#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "runtime/text/WzString.h"

class WzDbGeoPositionMarkerImpl : public WzDbEntityImpl
{
public:
    static constexpr std::uint32_t kFrameText = 0x1;
    static constexpr std::uint32_t kNormalFromText = 0x2;

    double m_markerRadius = 6.0;
    WzGePoint3d m_markerPosition;
    double m_landingGap = 0.1;
    WzString m_notes;
    WzSmartPtr<WzDbMText> m_notesText;
    std::uint32_t m_markerFlags = kNormalFromText;
    // The notes text's attachment minus 1: the text carries it while it is
    // filed or drawn.
    std::int32_t m_textAlignment = 0;
    // Values of the records that nothing here uses, written back as read.
    std::int32_t m_filedLong = 0;
    std::uint8_t m_filedByte = 0;

    // A drawing of version code 16 or older has no such entity: the marker
    // becomes what it draws, in its owner (it stays while nothing can
    // explode it).
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
};

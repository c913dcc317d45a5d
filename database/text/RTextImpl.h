#pragma once
// The reactive text's record and its cached layout.

#include <cstdint>
#include <vector>

#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/text/RText.h"
#include "runtime/values/WzDbObjectId.h"

struct WzMTextRendererData;
class WzGiCommonDraw;

class RTextImpl : public WzDbEntityImpl
{
public:
    WzDbObjectId m_textStyleId;
    WzGeVector3d m_normal{0.0, 0.0, 1.0};
    WzGePoint3d m_position;  // top left of the text
    double m_rotation = 0.0;
    double m_height = 0.2;   // 0: the text style's fixed height
    std::int16_t m_flags = 0;
    WzString m_source;
    std::vector<wzmtext::TextFragment> m_fragments;
    double m_laidOutHeight = 0.0;
    double m_laidOutWidth = 0.0;
    // DXF chunks of the source read so far.
    WzString m_pendingSource;

    // The text's direction: the arbitrary axis of the normal turned by the
    // rotation.
    WzGeVector3d direction() const;
    // The multiline-text request of a layout, the source evaluated.
    void buildRequest(const RText* pText, WzMTextRendererData& data);
    void ensureLayout(const RText* pText, WzGiCommonDraw* pDraw);
    void clearLayout() { m_fragments.clear(); }
    // R14 and older have no reactive text: it becomes what it draws.
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
};

#pragma once
// The shape entity's record, and the look-ups of its name and number in the
// shape-file styles of its drawing.

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbShapeImpl : public WzDb2dEntityImpl
{
public:
    WzGePoint3d m_position;  // in the plane of the normal (DXF 10)
    double m_size = 1.0;
    double m_rotation = 0.0;
    double m_widthFactor = 1.0;
    double m_oblique = 0.0;
    std::int16_t m_shapeNumber = 0;
    WzDbObjectId m_styleId;
    WzString m_shapeName;  // cached (DXF 2)

    // The name of the number in the style (cached); empty when not found.
    const WzString& lookedUpName();
    // The number of the name in the style, else in the first shape-file
    // style of the drawing that has it (which becomes the style): 128
    // "Record not in Table" when none has it, the number then 0.
    WzResult takeName(const WzString& name);
    // The name of the number in the first shape-file style of the drawing
    // that has it; the style is left as it is.
    void nameFromAnyStyle();
};

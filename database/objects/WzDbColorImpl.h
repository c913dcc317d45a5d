#pragma once
// Implementation record of the colour object.

#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/WzCmColor.h"

class WzDbColorImpl : public WzDbObjectImpl
{
public:
    WzCmColor m_color;  // by layer, no names
};

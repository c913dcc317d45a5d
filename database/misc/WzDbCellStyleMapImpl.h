#pragma once
// Implementation record of the cell style map.

#include "database/misc/WzCellStyle.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbCellStyleMapImpl : public WzDbObjectImpl
{
public:
    WzCellStyleArray m_cellStyles;
};

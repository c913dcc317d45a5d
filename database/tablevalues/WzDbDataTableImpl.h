#pragma once

#include <cstdint>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/tablevalues/WzDbDataColumn.h"

class WzDbDataTableImpl : public WzDbObjectImpl
{
public:
    WzArray<WzDbDataColumnPtr> m_columns;
    std::int16_t m_flags = 2;
    std::int32_t m_numRows = 0;
    std::int32_t m_numColumns = 0;
    WzString m_name;

    // Releases before 13, and DXF before 2000, have no data tables: the
    // table erases itself for such a save.
    void decomposeForSave(WzDbObject* pObject, int format, int version);
    void decomposeEntryForSave(WzDbObject* pObject, int format, int version) override;
};

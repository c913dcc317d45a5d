#include "database/tablevalues/tabledata/WzTableDataGeometryItem.h"

#include "database/filing/WzDbFiler.h"

void readDwgGeometryItem(WzDbDwgFiler* pFiler, WzTableDataGeometryItem& item)
{
    item.vector10 = pFiler->readVector3d();
    item.vector11 = pFiler->readVector3d();
    item.value43 = pFiler->readDouble();
    item.value44 = pFiler->readDouble();
    item.value45 = pFiler->readDouble();
    item.value46 = pFiler->readDouble();
    item.value95 = pFiler->readInt32();
}

void writeDwgGeometryItem(WzDbDwgFiler* pFiler, const WzTableDataGeometryItem& item)
{
    pFiler->writeVector3d(item.vector10);
    pFiler->writeVector3d(item.vector11);
    pFiler->writeDouble(item.value43);
    pFiler->writeDouble(item.value44);
    pFiler->writeDouble(item.value45);
    pFiler->writeDouble(item.value46);
    pFiler->writeInt32(item.value95);
}

#include "database/tablevalues/tabledata/WzTableDataGeometryItem.h"

#include "database/fileio/WzDbFiler.h"

void WzTableDataGeometryItem::readDwg(WzDbDwgFiler* pFiler)
{
    m_vector10 = pFiler->readVector3d();
    m_vector11 = pFiler->readVector3d();
    m_value43 = pFiler->readDouble();
    m_value44 = pFiler->readDouble();
    m_value45 = pFiler->readDouble();
    m_value46 = pFiler->readDouble();
    m_value95 = pFiler->readInt32();
}

void WzTableDataGeometryItem::writeDwg(WzDbDwgFiler* pFiler) const
{
    pFiler->writeVector3d(m_vector10);
    pFiler->writeVector3d(m_vector11);
    pFiler->writeDouble(m_value43);
    pFiler->writeDouble(m_value44);
    pFiler->writeDouble(m_value45);
    pFiler->writeDouble(m_value46);
    pFiler->writeInt32(m_value95);
}

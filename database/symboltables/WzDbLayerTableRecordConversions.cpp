// Layer conversions for older file versions: special layer names, the
// round-trip xrecord of properties older versions cannot hold.

#include "database/symboltables/WzDbLayerTableRecordImpl.h"

void WzDbLayerTableRecordImpl::decomposeForSave(WzDbObject*, int, int) {}

void WzDbLayerTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pRecord, format, version);
}

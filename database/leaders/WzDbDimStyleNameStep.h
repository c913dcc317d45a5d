#pragma once
// The field-table step of group 3, the dimension style by name, shared by the
// records that name one (leaders, tolerance frames): the name is looked up in
// the drawing's dimension style table; an empty name leaves no style.

#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

template <class Impl> struct WzDbDimStyleNameStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, Impl& r)
    {
        if (code != 3) return false;
        const WzString name = pFiler->readStringValue();
        WzDbDatabase* pDb = r.m_pDatabase ? r.m_pDatabase : pFiler->database();
        if (!pDb) throw WzError(eNoDatabase);
        r.m_dimStyleId = name.isEmpty() ? WzDbObjectId() : findSymbolRecord(pDb->dimStyleTableId(), name);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const Impl& r)
    {
        pFiler->writeString(3, symbolRecordName(r.m_dimStyleId));
    }
};

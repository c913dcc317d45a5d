#include "database/dimensions/WzDimStyleChild.h"

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbLeader.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"

const char16_t* dimStyleChildSuffix(const WzRxClass* pClass)
{
    if (!pClass) return nullptr;
    struct Row
    {
        WzRxClass* (*desc)();
        const char16_t* suffix;
    };
    static const Row kRows[] = {
        {&WzDbAlignedDimension::desc, u"$0"},
        {&WzDbRotatedDimension::desc, u"$0"},
        {&WzDbArcDimension::desc, u"$0"},
        {&WzDb2LineAngularDimension::desc, u"$2"},
        {&WzDb3PointAngularDimension::desc, u"$2"},
        {&WzDbDiametricDimension::desc, u"$3"},
        {&WzDbRadialDimension::desc, u"$4"},
        {&WzDbRadialDimensionLarge::desc, u"$4"},
        {&WzDbOrdinateDimension::desc, u"$6"},
        {&WzDbLeader::desc, u"$7"},
        {&WzDbFcf::desc, u"$7"},
    };
    for (const Row& row : kRows)
        if (row.desc() == pClass) return row.suffix;
    return nullptr;
}

WzDbObjectId dimStyleChildId(WzDbDatabase*, const WzRxClass* pClass, const WzDbObjectId& styleId)
{
    const char16_t* suffix = dimStyleChildSuffix(pClass);
    if (!suffix) return WzDbObjectId();
    WzDbObjectPtr pStyleObject;
    if (styleId.isNull() || styleId.openObject(pStyleObject, WzDb::kForRead, false) != eOk) return WzDbObjectId();
    const auto* pStyle = dynamic_cast<const WzDbDimStyleTableRecord*>(pStyleObject.get());
    if (!pStyle) return WzDbObjectId();
    const WzDbObjectPtr pTableObject = pStyle->ownerId().openOrThrow(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbSymbolTable*>(pTableObject.get());
    if (!pTable) return WzDbObjectId();
    return pTable->getAt(pStyle->getName() + WzString(suffix));
}

WzResult getDimstyleChildData(WzDbDatabase* pDb, const WzRxClass* pClass, WzDbDimStyleTableRecord* pRecord,
                              WzDbObjectId& style)
{
    if (!pDb || !pRecord) throw WzError(eNullObjectPointer);
    const WzDbObjectId parentId = pDb->getDIMSTYLE();
    const WzDbObjectId childId = dimStyleChildId(pDb, pClass, parentId);
    if (childId.isNull())
    {
        style = parentId;
        pDb->getDimstyleData(pRecord);
        return eOk;
    }
    style = childId;
    const WzDbObjectPtr pParentObject = parentId.openOrThrow(WzDb::kForRead);
    const WzDbObjectPtr pChildObject = childId.openOrThrow(WzDb::kForRead);
    const auto* pParent = dynamic_cast<const WzDbDimStyleTableRecord*>(pParentObject.get());
    if (!pParent) throw WzError_NotThatKindOfClass(pParentObject->dynamicClass(), WzDbDimStyleTableRecord::desc());
    const auto* pChild = dynamic_cast<const WzDbDimStyleTableRecord*>(pChildObject.get());
    if (!pChild) throw WzError_NotThatKindOfClass(pChildObject->dynamicClass(), WzDbDimStyleTableRecord::desc());
    WzDbObject::requireWriteOpen(pRecord);
    // One walk in the order of the variables; == compares reals exactly and
    // never finds a NaN equal.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                   \
    {                                                                                                  \
        const WzHv::TYPE drawing = pDb->lower();                                                       \
        pRecord->set##NAME(drawing == pParent->lower() ? pChild->lower() : drawing);                   \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    return eOk;
}

/*
 * Builds a new database for each test and hands out texts that already lie in its model space.
 * SetUp has to run first, as the helpers work on m_pDb and its default objects. To give a text
 * different data per scale, a test calls addScaleData for each scale and then setCurrentScale to
 * choose between them.
 */
#pragma once
// What the text entity and transformation tests share: a database with its
// default objects (annotation scales, text styles), resident texts open for
// write, and text data per annotation scale.

#include <gtest/gtest.h>

#include <cmath>

#include "../SysVarsFixture.h"
#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"

namespace text_entity_test
{
using wztest::narrow;
using wztest::thrownCode;

constexpr double kEntityPi = 3.14159265358979323846;

class TextEntityTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->setAppServices(&m_services);
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
    }
    WzDbTextPtr newText()
    {
        const WzDbTextPtr p = WzDbText::createObject();
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        // Opened again through its id, so the caller gets the database's resident text, ready to
        // be changed.
        return checkedCast<WzDbText>(id.openOrThrow(WzDb::kForWrite).get());
    }
    // The cast is unchecked and holds because p is a text. The pointer is good only while that
    // text lives.
    static WzDbTextImpl* rec(const WzDbText* p) { return static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(p)); }
    WzDbAnnotationScalePtr scale(const char16_t* name)
    {
        return checkedCast<WzDbAnnotationScale>(
            annotationScaleCollection(m_pDb.get())->getContext(WzString(name)).get());
    }
    // Text data for the scale, with the text's values and its own points.
    WzDbTextObjectContextDataPtr addScaleData(WzDbText* p, const char16_t* name, bool isDefault)
    {
        const WzDbTextObjectContextDataPtr pData = WzDbTextObjectContextData::createInstance();
        // The copy comes first, so that it cannot overwrite the scale and the default flag set
        // after it.
        pData->copyContentsFrom(p);
        pData->setContext(scale(name).get());
        pData->setIsDefault(isDefault);
        WzDbContextDataSet* pSet = wzContextDataSet(p);
        const WzString collection(kWzAnnotationScalesCollection);
        // The first scale added to a text creates the collection and later ones join it.
        if (!pSet->findCollection(collection)) pSet->addCollection(std::make_unique<WzDbContextDataList>(collection));
        pSet->findCollection(collection)->add(pData.get());
        return pData;
    }
    void setCurrentScale(const char16_t* name)
    {
        // Goes through the system variable by name, as a user's change would, instead of writing a
        // database field.
        setSysVarByName(m_pDb.get(), WzString(u"CANNOSCALE"), WzResBuf::newStringBuffer(1, WzString(name)).get());
    }
};
} // namespace text_entity_test

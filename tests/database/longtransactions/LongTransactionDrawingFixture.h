/*
 * Builds the starting state that the long transaction tests derive from, on top of the database
 * that NewDatabaseFixture provides. SetUp fills that database through the add helpers and keeps
 * the resulting ids in members, so tests work by id and open an object only for as long as they
 * need it. The static helpers take their target from the id passed in and so also work on a second
 * database, while the others go through m_pDb.
 */
#pragma once
// A small drawing for the long transaction tests, made here: block B holds
// three lines, a dimension and a proxy entity; model space holds a reference
// to B on layer A; the layer table already holds A-RefEdit0.

#include "../audit/NewDatabaseFixture.h"

#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

class LongTransactionDrawingTest : public NewDatabaseFixture
{
protected:
    void SetUp() override
    {
        NewDatabaseFixture::SetUp();
        m_layerA = addLayer(u"A");
        // The id is dropped on purpose: the layer only has to occupy the first edit layer name, so
        // that setLockBlockReference has to settle on A-RefEdit1.
        addLayer(u"A-RefEdit0");
        m_block = addBlock(u"B");
        // The index varies the ends so that no two lines coincide: i = 0 runs from (0, -1.7, 0.2)
        // to (2.9, 0, -0.6), i = 2 from (0.6, -1.7, 0.2) to (2.9, 0.8, -0.6).
        for (int i = 0; i < 3; ++i)
            m_sources.push_back(addLine(m_block, WzGePoint3d(0.3 * i, -1.7, 0.2), WzGePoint3d(2.9, 0.4 * i, -0.6)));
        {
            const WzSmartPtr<WzDbAlignedDimension> p = WzDbAlignedDimension::createObject();
            p->setExtLine1Origin(WzGePoint3d(0.1, 0.2, 0));
            p->setExtLine2Origin(WzGePoint3d(3.7, -1.1, 0));
            p->setDimLinePoint(WzGePoint3d(2, 2.5, 0));
            m_dimension = append(m_block, p.get());
        }
        m_proxy = append(m_block, WzDbProxyEntity::createObject().get());
        m_reference = addReference(m_block);
        {
            WzDbObjectPtr p = m_reference.openOrThrow(WzDb::kForWrite);
            // A failure here ends only this SetUp; a derived SetUp still carries on after the
            // call, and the test body is then skipped.
            ASSERT_EQ(dynamic_cast<WzDbEntity*>(p.get())->setLayer(m_layerA), eOk);
        }
    }

    WzDbObjectId addLayer(const char16_t* name)
    {
        const WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
        p->setName(WzString(name));
        WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForWrite);
        return dynamic_cast<WzDbSymbolTable*>(pTable.get())->add(p.get());
    }
    WzDbObjectId addBlock(const char16_t* name)
    {
        const WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        return dynamic_cast<WzDbBlockTable*>(pTable.get())->add(p.get());
    }
    static WzDbObjectId append(const WzDbObjectId& block, WzDbEntity* pEntity)
    {
        WzDbObjectPtr pBlock = block.openOrThrow(WzDb::kForWrite);
        return dynamic_cast<WzDbBlockTableRecord*>(pBlock.get())->appendEntity(pEntity);
    }
    // The local pointer is gone on return, so the line is no longer held open here. A test that
    // needs an entity still open as new has to append it itself and keep the pointer.
    static WzDbObjectId addLine(const WzDbObjectId& block, const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return append(block, p.get());
    }
    WzDbObjectId addReference(const WzDbObjectId& block)
    {
        const WzSmartPtr<WzDbBlockReference> p = WzDbBlockReference::createObject();
        p->setBlockTableRecord(block);
        return append(m_pDb->modelSpaceBlockId(), p.get());
    }
    // The tests read 0 as visible and 1 as invisible.
    static int visibilityOf(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        return dynamic_cast<const WzDbEntity*>(p.get())->visibility();
    }
    static WzDbObjectId layerOf(const WzDbObjectId& id)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        return dynamic_cast<const WzDbEntity*>(p.get())->layerId();
    }
    // Finds layers that the tested code made itself, whose ids no helper returned.
    WzDbObjectId layerNamed(const char16_t* name)
    {
        WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForRead);
        return dynamic_cast<const WzDbSymbolTable*>(pTable.get())->getAt(WzString(name), true);
    }
    // The cast is unchecked. A derived fixture that declares its own impl() hides this one and
    // must call it by its qualified name.
    static WzDbLongTransactionImpl& impl(WzDbLongTransaction* p)
    {
        return *static_cast<WzDbLongTransactionImpl*>(WzDbObjectImpl::getImpl(p));
    }

    WzDbObjectId m_layerA, m_block, m_reference, m_dimension, m_proxy;
    // Kept in creation order, which lets derived fixtures pair each source with its clone by
    // index.
    std::vector<WzDbObjectId> m_sources;
};

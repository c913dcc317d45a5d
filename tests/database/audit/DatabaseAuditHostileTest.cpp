// The whole-database audit of drawings damaged in ways a hostile or broken
// writer leaves them: header variables naming erased records, records of
// another class or of another drawing, an object that is its own extension
// dictionary, an extension dictionary that is the root dictionary, extended
// data of an erased application with unbalanced braces. Each is
// audited with fixing, then again: the first run ends, the second finds
// nothing left. Without fixing, two runs report the same.

#include "NewDatabaseFixture.h"

#include <functional>
#include <string>

#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/values/WzResBuf.h"

namespace database_audit_hostile_test
{
using wztest::narrow;

// Each case pairs a function that damages a fresh drawing with an optional one that checks the
// repair. The helpers write straight into implementation objects and header members, so damage
// reaches the drawing without a setter or erase() in between. auditErrors then turns an audit into
// plain strings that two runs can be compared by.
class DatabaseAuditHostileTest : public NewDatabaseFixture
{
protected:
    // Null when the services return something that is not a WzDbDatabase, so callers assert on the
    // pointer before they use it.
    WzDbDatabasePtr newDrawing()
    {
        WzDbDatabasePtr p(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        if (p) p->createDefaultObjects(0);
        return p;
    }
    // Both the line and model space are closed again when the function returns, so a caller that
    // wants to damage the line reopens it through the id.
    static WzDbObjectId addLine(WzDbDatabase* pDb)
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setEndPoint(WzGePoint3d(1, 2, 0));
        auto pSpace = checkedCast<WzDbBlockTableRecord>(pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pSpace->appendEntity(pLine.get());
    }
    // The caller's smart pointer must outlive the returned raw pointer. A temporary from
    // openOrThrow lasts to the end of the full statement, which is enough for a single assignment
    // through it.
    static WzDbEntityImpl* entityImpl(const WzDbObjectPtr& p)
    {
        return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }
    // Writes the flag without calling erase(). The cases store the id in a header variable or in
    // extended data first, so the audit meets a reference to a record that is already gone.
    static void setErased(const WzDbObjectId& id)
    {
        WzDbObjectImpl::getImpl(id.openOrThrow(WzDb::kForWrite).get())->setErasedFlag(true);
    }
    static WzDbObjectId addDictionary(WzDbDatabase* pDb, const char16_t* key)
    {
        WzSmartPtr<WzDbDictionary> p = WzDbDictionary::createObject();
        return checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get())
            ->setAt(WzString(key), p.get());
    }
    static WzDbObjectId addLinetype(WzDbDatabase* pDb, const char16_t* name)
    {
        WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
        p->setName(WzString(name));
        return checkedCast<WzDbSymbolTable>(pDb->linetypeTableId().openOrThrow(WzDb::kForWrite).get())->add(p.get());
    }

    // The error lines of a whole-database audit, the header's handle seed
    // left out (objects a fix adds move it on).
    static std::vector<std::string> auditErrors(WzDbDatabase* pDb, bool fix, int* pFixes = nullptr)
    {
        // A new report for each call, so lines and fixes of an earlier run never leak into the
        // comparison.
        WzDbAuditInfo report;
        report.setFixErrors(fix);
        auditDatabaseWithController(pDb, &report);
        std::vector<std::string> out;
        // Kept in report order, so comparing two results also compares the order of the errors.
        // The repair text is not part of the string; only name, value and validation are.
        for (const WzAuditReportLine& line : report.reportLines())
            if (line.kind == WzAuditReportLine::kError &&
                !(line.name == WzString(u"Database header") && line.value.find(u"handseed") >= 0))
                out.push_back(narrow(line.name) + " | " + narrow(line.value) + " | " + narrow(line.validation));
        if (pFixes) *pFixes = report.fixCount();
        return out;
    }
};

TEST_F(DatabaseAuditHostileTest, DamageIsRepairedByOneAuditAndOnlyReportedWithoutFixing)
{
    struct Case
    {
        const char* what;
        std::function<void(WzDbDatabase*)> spoil;
        // An empty function means the case has no check of its own and rests on the second audit
        // finding nothing.
        std::function<bool(WzDbDatabase*)> repaired;  // may be null
    };
    // A drawing whose layer a spoiled drawing names.
    WzDbDatabasePtr pForeign = newDrawing();
    ASSERT_TRUE(pForeign);
    // Filled inside its own scope, so the layer and the foreign layer table are closed before any
    // case stores the id.
    WzDbObjectId foreignLayer;
    {
        WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
        pLayer->setName(WzString(u"FOREIGN"));
        foreignLayer = checkedCast<WzDbSymbolTable>(pForeign->layerTableId().openOrThrow(WzDb::kForWrite).get())
                           ->add(pLayer.get());
    }
    const Case cases[] = {
        {"current linetype erased",
         [](WzDbDatabase* pDb) {
             const WzDbObjectId dashed = addLinetype(pDb, u"DASHED");
             // Stored while the linetype is still alive; the erase comes after, which leaves the
             // current linetype naming an erased record. The repair must fall back to the ByLayer
             // linetype.
             pDb->impl()->m_CELTYPE = dashed;
             setErased(dashed);
         },
         [](WzDbDatabase* pDb) { return pDb->impl()->m_CELTYPE == pDb->byLayerLinetypeId(); }},
        {"dimension style variable naming a layer",
         [](WzDbDatabase* pDb) { pDb->impl()->m_DIMSTYLE = pDb->layerZeroId(); },
         [](WzDbDatabase* pDb) { return pDb->impl()->m_DIMSTYLE != pDb->layerZeroId(); }},
        {"multileader style variable naming a layer",
         [](WzDbDatabase* pDb) { pDb->impl()->m_CMLEADERSTYLE = pDb->layerZeroId(); },
         [](WzDbDatabase* pDb) { return pDb->impl()->m_CMLEADERSTYLE != pDb->layerZeroId(); }},
        {"dimension text style naming a linetype",
         [](WzDbDatabase* pDb) { pDb->impl()->m_DIMTXSTY = pDb->byLayerLinetypeId(); },
         [](WzDbDatabase* pDb) { return pDb->impl()->m_DIMTXSTY != pDb->byLayerLinetypeId(); }},
        {"dimension linetype erased",
         [](WzDbDatabase* pDb) {
             const WzDbObjectId dashed = addLinetype(pDb, u"DASHED");
             pDb->impl()->m_DIMLTYPE = dashed;
             setErased(dashed);
         },
         nullptr},
        {"a dictionary that is its own extension dictionary",
         [](WzDbDatabase* pDb) {
             const WzDbObjectId d = addDictionary(pDb, u"LOOP");
             // The dictionary now names itself, so a walk that follows extension dictionaries
             // without remembering where it has been would not end.
             WzDbObjectImpl::getImpl(d.openOrThrow(WzDb::kForWrite).get())->m_extDictId = d;
         },
         nullptr},
        {"an extension dictionary that is the named-objects dictionary",
         [](WzDbDatabase* pDb) {
             const WzDbObjectId line = addLine(pDb);
             // Two claims now exist on the root dictionary: the database's and this line's. The
             // repair may drop the line's claim but must not erase the dictionary, which is what
             // the check below looks at.
             WzDbObjectImpl::getImpl(line.openOrThrow(WzDb::kForWrite).get())->m_extDictId =
                 pDb->namedObjectsDictionaryId();
         },
         [](WzDbDatabase* pDb) { return !pDb->namedObjectsDictionaryId().isErased(); }},
        {"a line whose layer is a linetype",
         [](WzDbDatabase* pDb) {
             const WzDbObjectId line = addLine(pDb);
             // The id is valid and its object is alive; only the class is wrong, so a test for
             // null or erased ids would not catch it.
             entityImpl(line.openOrThrow(WzDb::kForWrite))->m_layerId = pDb->byLayerLinetypeId();
         },
         nullptr},
        {"current layer of another drawing",
         [&](WzDbDatabase* pDb) { pDb->impl()->m_CLAYER = foreignLayer; },
         [](WzDbDatabase* pDb) { return pDb->impl()->m_CLAYER == pDb->layerZeroId(); }},
        {"extended data of an erased application with an unclosed brace",
         [](WzDbDatabase* pDb) {
             const WzDbObjectId app = registerRegApp(pDb, WzString(u"GONEAPP"));
             const WzDbObjectId line = addLine(pDb);
             // Builds a chain of 41 buffers: the application name, then 40 opening braces with no
             // closing one. pHead keeps the whole chain alive, while pTail is a plain pointer that
             // marks where the next buffer goes.
             WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"GONEAPP"));
             WzResBuf* pTail = pHead.get();
             for (int i = 0; i < 40; ++i)
             {
                 WzResBufPtr p = WzResBuf::newStringBuffer(1002, WzString(u"{"));
                 pTail->setNextBuffer(p.get());
                 pTail = p.get();
             }
             // Attached while the application is still registered and not erased. Only then is the
             // application erased, so the data outlives the name it belongs to.
             line.openOrThrow(WzDb::kForWrite)->setXData(pHead.get());
             setErased(app);
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without fixing: reported, and reported the same again.
        {
            // The run without fixing gets a drawing of its own, so the fixing run below starts
            // from fresh damage and not from anything the earlier audits left.
            WzDbDatabasePtr pDb = newDrawing();
            ASSERT_TRUE(pDb);
            c.spoil(pDb.get());
            const auto first = auditErrors(pDb.get(), false);
            EXPECT_FALSE(first.empty());
            // The same drawing is audited twice. A difference would mean that an audit without
            // fixing had changed something.
            EXPECT_EQ(auditErrors(pDb.get(), false), first);
        }
        WzDbDatabasePtr pDb = newDrawing();
        ASSERT_TRUE(pDb);
        c.spoil(pDb.get());
        int fixes = 0;
        const auto first = auditErrors(pDb.get(), true, &fixes);
        EXPECT_FALSE(first.empty());
        EXPECT_GT(fixes, 0);
        // Fixes again rather than only reporting, so a repair that creates new damage, or that has
        // to be repeated, shows up here.
        const auto second = auditErrors(pDb.get(), true);
        // One failure for each leftover line, so the log names what survived and not just how
        // many.
        for (const std::string& line : second) ADD_FAILURE() << "left after the first audit: " << line;
        if (c.repaired)
        {
            EXPECT_TRUE(c.repaired(pDb.get()));
        }
    }
}
} // namespace database_audit_hostile_test

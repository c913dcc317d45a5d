// The database's clone entry points and purge over real drawings: every
// model-space entity deep-cloned into a new block and wblock-cloned into a
// new drawing (each copy filing and drawing what its source does), and purge
// over every layer, linetype and text style.

#include "fileio/DwgLoadFixture.h"
#include "database/RecordingDraw.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "database/dimensions/WzDbDimension.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzFlatFiler.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbGroup.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "runtime/streams/WzStreamBuf.h"
#include "geometry/base/WzGeExtents3d.h"

namespace clone_drawings_test
{
using wztest::narrow;

// The tolerance grows with the diagonal of the first box: a diagonal of 999 allows 1e-6 at each
// corner. The added 1.0 keeps it at 1e-9 for a box shrunk to a point, where a purely relative
// tolerance would be zero.
bool sameBox(const WzGeExtents3d& a, const WzGeExtents3d& b)
{
    const double tol = 1e-9 * (1.0 + a.minPoint().distanceTo(a.maxPoint()));
    return a.minPoint().distanceTo(b.minPoint()) <= tol && a.maxPoint().distanceTo(b.maxPoint()) <= tol;
}

WzDbObjectIdArray idsOfEntities(const std::vector<WzDbObjectPtr>& entities)
{
    // Order is kept and null pointers are dropped. The order matters because expectSameEntities
    // pairs the sources with the placed copies by position.
    WzDbObjectIdArray ids;
    for (const WzDbObjectPtr& p : entities)
        if (p) ids.append(p->objectId());
    return ids;
}

std::vector<WzDbObjectId> blockEntities(const WzDbObjectId& block)
{
    std::vector<WzDbObjectId> out;
    const WzDbObjectPtr pObject = block.openOrThrow();
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
    // Ids come out in the block's own iteration order, which the callers compare with the order of
    // the sources.
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step()) out.push_back(it->objectId());
    return out;
}

std::string sourceName(const WzDbObjectId& id)
{
    WzDbObjectPtr p;
    // Null ids, ids that do not open and objects that are no symbol table record all give an empty
    // name, so a caller comparing two names sees any two of these as equal.
    if (id.isNull() || id.openObject(p, WzDb::kForRead, true) != eOk) return {};
    const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(p.get());
    return pRecord ? narrow(pRecord->getName()) : std::string();
}

// Files an object as the in-memory copy filer does, each id written as the id
// its copy holds after the translation: the mapped one, else the id itself in
// the same drawing and null in another.
class MappedIdFiler : public WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>
{
public:
    // A null pMapping turns translation off, which is how a copy is filed: its ids are already the
    // final ones. The mapping is only borrowed and must outlive the filer.
    MappedIdFiler(WzDbDatabase* pDb, const WzDbIdMapping* pMapping, bool sameDrawing, const WzDbObjectId& fromOwner,
                  const WzDbObjectId& toOwner)
        : WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>(nullptr, pDb), m_pMapping(pMapping), m_bSame(sameDrawing),
          m_fromOwner(fromOwner), m_toOwner(toOwner)
    {
    }
    // All four kinds of id reference are translated before the base filer writes them. Were one
    // left out, the source would file its own id there and differ from a correct copy.
    void writeSoftOwnershipId(const WzDbObjectId& id) override
    {
        WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>::writeSoftOwnershipId(mapped(id));
    }
    void writeHardOwnershipId(const WzDbObjectId& id) override
    {
        WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>::writeHardOwnershipId(mapped(id));
    }
    void writeSoftPointerId(const WzDbObjectId& id) override
    {
        WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>::writeSoftPointerId(mapped(id));
    }
    void writeHardPointerId(const WzDbObjectId& id) override
    {
        WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>::writeHardPointerId(mapped(id));
    }

private:
    WzDbObjectId mapped(const WzDbObjectId& id) const
    {
        // Null ids pass through before the owner test, so the default null m_fromOwner never
        // matches anything.
        if (!m_pMapping || id.isNull()) return id;
        // The owner is answered ahead of the mapping. The target block is chosen by the caller of
        // the clone, so its id is taken from the copy itself and does not depend on what the
        // mapping holds for the source's block.
        if (id == m_fromOwner) return m_toOwner;
        WzDbIdPair pair;
        pair.m_key = id;
        // lookup takes the key from the pair and fills in the rest of it, m_value included.
        if (m_pMapping->lookup(pair)) return pair.m_value;
        return m_bSame ? id : WzDbObjectId();
    }

    const WzDbIdMapping* m_pMapping;
    bool m_bSame;
    WzDbObjectId m_fromOwner, m_toOwner;
};

std::string copyFiled(const WzDbObject* pObject, const WzDbIdMapping* pMapping, bool sameDrawing,
                      const WzDbObjectId& fromOwner = {}, const WzDbObjectId& toOwner = {})
{
    // The object is written into the filer's own stream, then read back from the start into a
    // string that can be compared byte by byte.
    WzStaticRxObject<MappedIdFiler> filer(pObject->database(), pMapping, sameDrawing, fromOwner, toOwner);
    pObject->writeDwg(&filer);
    WzStreamBuf* s = filer.stream();
    std::string out(std::size_t(s->size()), '\0');
    // After writing, the stream stands at its end; without the rewind the read below would find
    // nothing there.
    s->rewind();
    if (!out.empty()) s->readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

// The persistent reactors lead an object's record (a count, then the ids):
// what follows them.
std::string afterReactors(const std::string& filed)
{
    std::uint32_t count = 0;
    if (filed.size() < sizeof count) return filed;
    std::memcpy(&count, filed.data(), sizeof count);
    // Each id takes 8 bytes after the 4-byte count, so two reactors skip 4 + 16 = 20 bytes. The
    // count is widened before multiplying, so a large one does not wrap in 32 bits.
    const std::size_t skip = sizeof count + std::size_t(count) * 8;
    return skip <= filed.size() ? filed.substr(skip) : std::string();
}

// The copy files the bytes its source files with ids translated. Its
// reactors are those of the source that came along: a group left behind or
// an object not cloned into another drawing is no reactor of the copy. A
// dimension copied within its drawing shares its source's block, which is
// no longer the copy's own (bit 0x02 of its flag byte).
void expectSameFiled(const WzDbIdMapping& mapping, const WzDbObject* pFrom, const WzDbObject* pTo, bool sameDrawing,
                     std::map<std::string, int>& mismatches)
{
    // Differences are tallied under a text that starts with the class name instead of failing at
    // once, so a fault shared by hundreds of entities is reported as one line with a count.
    const std::string className = narrow(pFrom->dynamicClass()->className());
    // Only the source is filed through the mapping and the owner pair. The copy is filed as it
    // stands, so equal bytes mean that its ids are the translated ones.
    std::string a = afterReactors(copyFiled(pFrom, &mapping, sameDrawing, pFrom->ownerId(), pTo->ownerId()));
    const std::string b = afterReactors(copyFiled(pTo, nullptr, sameDrawing));
    const auto* pDimFrom = dynamic_cast<const WzDbDimension*>(pFrom);
    // The lengths must agree before std::mismatch below, which walks the copy's bytes for the full
    // length of the source's.
    if (pDimFrom && sameDrawing && a.size() == b.size())
    {
        const auto* pDimTo = dynamic_cast<const WzDbDimension*>(pTo);
        if (!pDimTo || pDimTo->dimBlockId() != pDimFrom->dimBlockId() || pDimTo->isSingleUseBlock())
            ++mismatches[className + " block shared"];
        const auto at = std::size_t(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin());
        // The allowance is narrow: the first differing byte may differ in bit 0x02 alone, set in
        // the source and clear in the copy, as with 0x03 against 0x01. That byte is then made
        // equal so that the comparison below still covers all bytes after it.
        if (at < a.size() && (a[at] ^ b[at]) == 0x02 && (a[at] & 0x02) != 0) a[at] = b[at];
    }
    if (a != b)
    {
        // The offset counts from the end of the reactors, not from the start of the record. If one
        // string is a prefix of the other, it is the length of the shorter one.
        std::size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        ++mismatches[className + " filed unlike its source from byte " + std::to_string(at)];
    }
    // Reactors are compared as sets, apart from the bytes, because the copy may rightly have fewer
    // of them. Only reactors that were themselves cloned are expected, under the ids of their
    // copies.
    std::set<WzDbStub*> expected;
    for (const WzDbObjectId& reactor : pFrom->persistentReactors())
    {
        WzDbIdPair pair;
        pair.m_key = reactor;
        if (mapping.lookup(pair) && pair.m_bCloned && !pair.m_value.isNull()) expected.insert(pair.m_value.stub());
    }
    for (const WzDbObjectId& reactor : pTo->persistentReactors())
    {
        if (reactor.isNull()) ++mismatches[className + " null reactor"];
        // Within one drawing the copy may also keep a reactor of its source that was not cloned,
        // unless it is a group. The object is opened only once the source is known to list it.
        const bool kept = sameDrawing && pFrom->persistentReactors().contains(reactor) &&
                          !dynamic_cast<const WzDbGroup*>(reactor.openOrThrow(WzDb::kForRead, true).get());
        // Each match is struck off the expected set, so a cloned reactor listed twice on the copy
        // is counted as a mismatch the second time. What remains after the loop was never
        // attached.
        if (!expected.erase(reactor.stub()) && !kept) ++mismatches[className + " reactor not of its source"];
    }
    if (!expected.empty()) ++mismatches[className + " reactor left out"];
}

// What the entity draws by itself (a block it names is drawn by the view, not
// recorded here).
struct Drawn
{
    // The result of worldDraw is kept along with the primitives, since a copy that draws the same
    // shapes but returns a different value is still unlike its source. Of polygons only the number
    // is compared.
    bool drawnWhole = false;
    std::vector<draw_test::Primitive> prims;
    std::size_t polygons = 0;
};

Drawn drawnBy(WzDbEntity* pEntity)
{
    draw_test::RecordingWorldDraw draw;
    // The draw context is given the entity's own database before drawing, so a copy in another
    // drawing is drawn against that drawing.
    draw.ctx.pDb = pEntity->database();
    Drawn out;
    out.drawnWhole = pEntity->worldDraw(&draw);
    out.prims = draw.geometry_.prims;
    out.polygons = draw.geometry_.polygons.size();
    return out;
}

bool sameDrawn(const Drawn& a, const Drawn& b)
{
    // Comparing the counts first is what allows the loop below to index both lists with one
    // counter.
    if (a.drawnWhole != b.drawnWhole || a.polygons != b.polygons || a.prims.size() != b.prims.size()) return false;
    for (std::size_t i = 0; i < a.prims.size(); ++i)
    {
        const draw_test::Primitive& p = a.prims[i];
        const draw_test::Primitive& q = b.prims[i];
        // Kind, radius and text must match exactly; only points get a tolerance. It scales with
        // the distance from the origin: a point a million units out may be off by about 0.001.
        if (p.kind != q.kind || p.points.size() != q.points.size() || p.radius != q.radius || p.text != q.text)
            return false;
        for (std::size_t k = 0; k < p.points.size(); ++k)
            if (p.points[k].distanceTo(q.points[k]) > 1e-9 * (1.0 + p.points[k].distanceTo(WzGePoint3d())))
                return false;
    }
    return true;
}

// Each copy against its source: class, what it files (ids translated), its
// reactors, extents, what it draws, and the record it is on by name (the same
// record within a drawing).
void expectSameEntities(const WzDbIdMapping& mapping, const WzDbObjectIdArray& sources,
                        const std::vector<WzDbObjectId>& placed, bool sameDrawing)
{
    // The loop below indexes both lists together, so a clone that dropped or added an entity has
    // to stop here.
    ASSERT_EQ(placed.size(), std::size_t(sources.length()));
    std::map<std::string, int> mismatches;
    for (std::uint32_t i = 0; i < sources.length(); ++i)
    {
        WzDbIdPair pair;
        pair.m_key = sources[i];
        ASSERT_TRUE(mapping.lookup(pair));
        // The mapping and the block must agree on position: the copy of the i-th source is the
        // i-th entity placed, so a clone that changed the order fails here.
        EXPECT_EQ(pair.m_value, placed[i]);
        const WzDbObjectPtr pFrom = sources[i].openOrThrow();
        const WzDbObjectPtr pTo = placed[i].openOrThrow();
        const std::string className = narrow(pFrom->dynamicClass()->className());
        if (pTo->dynamicClass() != pFrom->dynamicClass()) ++mismatches[className + " class"];
        if (pTo->isCloneInProgress()) ++mismatches[className + " still cloning"];
        expectSameFiled(mapping, pFrom.get(), pTo.get(), sameDrawing, mismatches);
        auto* pA = dynamic_cast<WzDbEntity*>(pFrom.get());
        auto* pB = dynamic_cast<WzDbEntity*>(pTo.get());
        // The checks above hold for any object; layer, extents and drawing exist only for
        // entities.
        if (!pA || !pB) continue;
        // Within one drawing the copy must be on the very same layer record. Across drawings the
        // ids belong to different databases and can never be equal, so the names are compared.
        if (sameDrawing ? pA->layerId() != pB->layerId() : sourceName(pA->layerId()) != sourceName(pB->layerId()))
            ++mismatches[className + " layer"];
        // A matching name is not enough: the layer must also live in the copy's drawing, not still
        // in the source's.
        if (!sameDrawing && pB->layerId().database() != pTo->database()) ++mismatches[className + " layer drawing"];
        WzGeExtents3d a, b;
        const bool aOk = pA->getGeomExtents(a) == eOk;
        const bool bOk = pB->getGeomExtents(b) == eOk;
        // Having no extents is fine as long as both have none. The boxes are compared only when
        // both calls succeeded.
        if (aOk != bOk || (aOk && !sameBox(a, b))) ++mismatches[className + " extents"];
        // An attribute definition shows its tag in a layout's block only.
        const bool ownerDrawn = sameDrawing && dynamic_cast<WzDbAttributeDefinition*>(pA);
        if (!ownerDrawn && !sameDrawn(drawnBy(pA), drawnBy(pB))) ++mismatches[className + " drawn"];
    }
    for (const auto& [what, count] : mismatches) ADD_FAILURE() << what << " differs on " << count;
}

TEST_F(DwgLoadFixture, DatabaseEntryPointsCloneEveryModelSpaceEntityOfRealDrawings)
{
    for (const char* name : {"example_2000.dwg", "example_2000.dxf", "example_2018.dwg"})
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const WzDbObjectIdArray sources = idsOfEntities(modelEntities(pDb.get()));
        // Without a lower bound, a drawing that loaded with no entities would pass everything
        // below.
        ASSERT_GT(sources.length(), 10u);

        WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(u"CLONED_MODEL"));
        const WzDbObjectId block =
            checkedCast<WzDbSymbolTable>(pDb->blockTableId().openOrThrow(WzDb::kForWrite).get())->add(pBlock.get());
        // The test lets go of the record here, before the clone has to write its copies into that
        // block.
        pBlock = nullptr;
        {
            WzDbIdMappingImpl mapping;
            pDb->deepCloneObjects(sources, block, mapping);
            expectSameEntities(mapping, sources, blockEntities(block), true);
        }
        {
            WzDbDatabasePtr pDest = newDrawing();
            // The second clone gets a mapping of its own; one reused from the deep clone would
            // already answer for these sources with the copies in CLONED_MODEL.
            WzDbIdMappingImpl mapping;
            pDb->wblockCloneObjects(sources, pDest->modelSpaceBlockId(), mapping, 1);
            expectSameEntities(mapping, sources, blockEntities(pDest->modelSpaceBlockId()), false);
            // The clone must not leave a transaction open in the destination.
            EXPECT_EQ(pDest->numActiveTransactions(), 0);
        }
        // The source's model space is as it was.
        EXPECT_EQ(blockEntities(pDb->modelSpaceBlockId()).size(), std::size_t(sources.length()));
    }
}

TEST_F(DwgLoadFixture, PurgeOfARealDrawingKeepsEveryRecordAnEntityNames)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    // What the entities of every block name.
    std::set<WzDbStub*> named;
    {
        const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow();
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
            for (const WzDbObjectId& id : blockEntities(it->getRecordId()))
            {
                const WzDbObjectPtr p = id.openOrThrow();
                const auto* pEntity = dynamic_cast<const WzDbEntity*>(p.get());
                if (!pEntity) continue;
                named.insert(pEntity->layerId().stub());
                named.insert(pEntity->linetypeId().stub());
                if (const auto* pText = dynamic_cast<const WzDbText*>(pEntity)) named.insert(pText->textStyle().stub());
                if (const auto* pMText = dynamic_cast<const WzDbMText*>(pEntity))
                    named.insert(pMText->textStyle().stub());
            }
    }
    // An entity that names no record for one of these properties puts a null stub in the set,
    // which stands for no record at all.
    named.erase(nullptr);
    WzDbObjectIdArray records;
    for (const WzDbObjectId& table : {pDb->layerTableId(), pDb->linetypeTableId(), pDb->textStyleTableId()})
    {
        const WzDbObjectPtr pTable = table.openOrThrow();
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
            records.append(it->getRecordId());
    }
    // A layer that no entity is on gives purge something it must find; a purge that reported
    // nothing would otherwise satisfy every check on used records.
    WzSmartPtr<WzDbLayerTableRecord> pLayer = WzDbLayerTableRecord::createObject();
    pLayer->setName(WzString(u"ADDED_UNUSED"));
    const WzDbObjectId added =
        checkedCast<WzDbSymbolTable>(pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())->add(pLayer.get());
    pLayer = nullptr;
    records.append(added);

    // purge edits the array it is given, leaving the ids that may go. It works on a copy so that
    // records stays whole for the comparison and for the second run.
    WzDbObjectIdArray purgeable = records;
    pDb->purge(purgeable);
    std::size_t namedCount = 0;
    // This makes sure that records in use were among the candidates; if none were, the loop below
    // would prove nothing.
    for (const WzDbObjectId& id : records) namedCount += named.count(id.stub());
    EXPECT_GT(namedCount, 3u);
    bool addedPurgeable = false;
    for (const WzDbObjectId& id : purgeable)
    {
        EXPECT_EQ(named.count(id.stub()), 0u) << sourceName(id);
        addedPurgeable = addedPurgeable || id == added;
    }
    EXPECT_TRUE(addedPurgeable);
    EXPECT_LT(purgeable.length(), records.length());

    // Once an entity is on it, the added layer is in use.
    const std::vector<WzDbObjectPtr> entities = modelEntities(pDb.get());
    ASSERT_FALSE(entities.empty());
    // The entity must be open for write before its layer can be changed.
    ASSERT_EQ(entities.front()->upgradeOpen(), eOk);
    checkedCast<WzDbEntity>(entities.front().get())->setLayer(added);
    // The first purge shortened the array, so the full list is put back. The added layer is
    // offered again and must now be held back.
    purgeable = records;
    pDb->purge(purgeable);
    for (const WzDbObjectId& id : purgeable) EXPECT_NE(id, added);
}

} // namespace clone_drawings_test

// Replays of the database's own undo records on a new drawing: the current
// layout switched back and forth by undo and redo, every header and
// dimension variable of the tables set, undone and redone, and the levels
// nested transactions hand down when they end.

#include "../audit/NewDatabaseFixture.h"

#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzEntityContainer.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
class DatabaseUndoReplaysTest : public NewDatabaseFixture
{
protected:
    static bool same(double a, double b) { return a == b; }
    template <class T>
    static bool same(const T& a, const T& b)
    {
        if constexpr (requires { a.z; })
            return a.x == b.x && a.y == b.y && a.z == b.z;
        else if constexpr (requires { a.y; })
            return a.x == b.x && a.y == b.y;
        else
            return a == b;
    }
    // Values to try, of no round size; none for the kinds that need a
    // drawing's records (ids, colours, dates, the scale).
    static std::vector<double> candidates(double v) { return {v + 0.37, v * 2.0 + 0.625, 0.625, 1.5, 3.0}; }
    template <class T>
    static std::vector<T> candidates(const T& v)
    {
        if constexpr (std::is_integral_v<T>)
            return {T(v + 1), T(v - 1), T(0), T(1), T(2), T(3)};
        else if constexpr (std::is_same_v<T, WzGePoint3d>)
            return {WzGePoint3d(v.x + 0.5, v.y - 0.25, v.z + 0.125), WzGePoint3d(1.5, -2.25, 0.125)};
        else if constexpr (std::is_same_v<T, WzGePoint2d>)
            return {WzGePoint2d(v.x + 0.5, v.y - 0.25)};
        else if constexpr (std::is_same_v<T, WzGeVector3d>)
            return {WzGeVector3d(0, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 0, 1)};
        else if constexpr (std::is_same_v<T, WzString>)
            return {WzString(u"Changed"), WzString(u"X")};
        else
            return {};
    }

    // Sets the variable to the first value it takes, undoes and redoes;
    // false when it took none.
    template <class T, class Get, class Set>
    bool exercise(const char* name, Get get, Set set)
    {
        const T before = get();
        for (const T& candidate : candidates(before))
        {
            if (same(candidate, before)) continue;
            m_pDb->startUndoRecord();
            try
            {
                set(candidate);
            }
            catch (const WzError&)
            {
                // Refused by the variable's rule: the next value is tried.
                continue;
            }
            const T after = get();
            if (same(after, before)) continue;
            m_pDb->undo();
            EXPECT_TRUE(same(get(), before)) << name << " undone";
            m_pDb->redo();
            EXPECT_TRUE(same(get(), after)) << name << " redone";
            m_pDb->undo();
            EXPECT_TRUE(same(get(), before)) << name << " undone again";
            return true;
        }
        return false;
    }
};

TEST_F(DatabaseUndoReplaysTest, EveryVariableOfTheTablesIsUndoneAndRedone)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    int covered = 0;
    std::vector<std::string> untaken;
    auto count = [&](bool taken, const char* name) {
        if (taken)
            ++covered;
        else
            untaken.push_back(name);
    };
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_ROW_##ACCESS(NAME, TYPE)
#define WZ_HV_ROW_Std(NAME, TYPE)                                                                            \
    count(exercise<WzHv::TYPE>(                                                                              \
              #NAME, [&] { return WzHv::TYPE(m_pDb->get##NAME()); },                                        \
              [&](const WzHv::TYPE& v) { m_pDb->set##NAME(v); }),                                           \
          #NAME);
#define WZ_HV_ROW_Own(NAME, TYPE)
#define WZ_HV_ROW_Get(NAME, TYPE)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_ROW_Std
#undef WZ_HV_ROW_Own
#undef WZ_HV_ROW_Get
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                                        \
    count(exercise<WzHv::TYPE>(                                                                              \
              #NAME, [&] { return WzHv::TYPE(m_pDb->lower()); }, [&](const WzHv::TYPE& v) { m_pDb->set##NAME(v); }), \
          #NAME);
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    // Every row of a kind with candidate values takes one; the others are
    // ids and colours, which need records of a drawing.
    EXPECT_GT(covered, 220);
    std::string names;
    for (const std::string& n : untaken) names += n + " ";
    RecordProperty("untaken", names);
}

TEST_F(DatabaseUndoReplaysTest, ALayoutSwitchIsUndoneAndRedone)
{
    const WzDbObjectId model = m_pDb->currentLayoutId();
    const WzDbObjectId paper = m_pDb->layoutIdByName(WzString(u"Layout1"));
    ASSERT_FALSE(paper.isNull());
    ASSERT_NE(model, paper);
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));

    m_pDb->startUndoRecord();
    m_pDb->setCurrentLayout(paper);
    ASSERT_EQ(m_pDb->currentLayoutId(), paper);
    m_pDb->undo();
    EXPECT_EQ(m_pDb->currentLayoutId(), model);
    m_pDb->redo();
    EXPECT_EQ(m_pDb->currentLayoutId(), paper);
    m_pDb->undo();
    EXPECT_EQ(m_pDb->currentLayoutId(), model);
}
// An erase record with a position (opcode 0 of the object base): its replay
// puts the entity back at that place of the list of the owner it names when
// the list lost it (here a vertex of a 2D polyline), before the entity is
// unerased; -1 names no owner and leaves the list as it is.
TEST_F(DatabaseUndoReplaysTest, AnEraseRecordWithAPositionPutsTheEntityBackInItsPlace)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    for (const std::int32_t position : {0, 1, -1})
    {
        SCOPED_TRACE(position);
        WzDbObjectId polyline;
        std::vector<WzDbObjectId> vertices;
        {
            const WzSmartPtr<WzDb2dPolyline> p = WzDb2dPolyline::createObject();
            WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            polyline = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get());
            for (int i = 0; i < 3; ++i)
            {
                const WzSmartPtr<WzDb2dVertex> v = WzDb2dVertex::createObject();
                v->setPosition(WzGePoint3d(0.3 * i - 1.7, 2.25 * i, 0));
                vertices.push_back(p->appendVertex(v.get()));
            }
        }
        auto list = [&] {
            WzDbObjectPtr p = polyline.openOrThrow(WzDb::kForRead);
            std::vector<WzDbObjectId> out;
            for (auto it = WzDbObjectImpl::getImpl(p.get())->entityContainer()->newIterator(true, false); !it->done();
                 it->step())
                out.push_back(it->objectId());
            return out;
        };
        ASSERT_EQ(list(), vertices);
        const WzDbObjectId moved = vertices[2];
        m_pDb->startUndoRecord();
        ASSERT_EQ(moved.openOrThrow(WzDb::kForWrite)->erase(), eOk);
        {
            WzDbObjectPtr p = moved.openOrThrow(WzDb::kForWrite, true);
            auto* pFiler = static_cast<WzDbUndoFiler*>(m_pDb->undoFiler(false));
            pFiler->writeObjectRecord(p.get(), false);
            pFiler->beginPartialRecord(WzDbObject::desc(), WzDbObject::kEraseUndoOpcode);
            pFiler->writeInt32(position);
            if (position != -1) pFiler->writeHardPointerId(polyline);
        }
        {
            // The list loses the vertex (as a move to another owner would).
            WzDbObjectPtr p = polyline.openOrThrow(WzDb::kForWrite);
            WzDbObjectImpl::getImpl(p.get())->entityContainer()->removeId(moved);
        }
        ASSERT_EQ(list(), (std::vector<WzDbObjectId>{vertices[0], vertices[1]}));
        m_pDb->undo();
        EXPECT_FALSE(moved.isErased());
        std::vector<WzDbObjectId> expected{vertices[0], vertices[1]};
        if (position != -1) expected.insert(expected.begin() + position, moved);
        EXPECT_EQ(list(), expected);
        EXPECT_EQ(moved.openOrThrow(WzDb::kForRead)->ownerId(), polyline);
        m_pDb->startUndoRecord();
    }
}
// Lines changed at depth 2, one of them again at depth 3 (so enrolled twice):
// ending both inner transactions hands every line to depth 1, so changes in
// a new inner transaction are taken back by its abort and the outer abort
// takes back the rest.
TEST_F(DatabaseUndoReplaysTest, EndingNestedTransactionsHandsEveryObjectDown)
{
    std::vector<WzDbObjectId> lines;
    for (int i = 0; i < 3; ++i)
    {
        const WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setEndPoint(WzGePoint3d(i, 1, 0));
        WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        lines.push_back(dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get()));
    }
    const auto setEnd = [](const WzDbObjectId& id, double x) {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        dynamic_cast<WzDbLine*>(p.get())->setEndPoint(WzGePoint3d(x, 1, 0));
    };
    const auto endOf = [](const WzDbObjectId& id) {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        return dynamic_cast<const WzDbLine*>(p.get())->endPoint().x;
    };
    m_pDb->startTransaction();
    m_pDb->startTransaction();
    for (const WzDbObjectId& id : lines) setEnd(id, 10);
    m_pDb->startTransaction();
    setEnd(lines[2], 20);
    m_pDb->endTransaction();
    m_pDb->endTransaction();
    m_pDb->startTransaction();
    for (const WzDbObjectId& id : lines) setEnd(id, 30);
    m_pDb->abortTransaction();
    EXPECT_EQ(endOf(lines[0]), 10);
    EXPECT_EQ(endOf(lines[1]), 10);
    EXPECT_EQ(endOf(lines[2]), 20);
    m_pDb->abortTransaction();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(endOf(lines[i]), i);
}

// Undoing the append of an entity that owns a sequence (a polyline with its
// vertices, an insert with an attribute, a polygon mesh) erases its end marker with it,
// which an erase on its own refuses; redo brings them all back.
TEST_F(DatabaseUndoReplaysTest, UndoingTheAppendOfAnEntityWithASequenceErasesItWhole)
{
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    for (const int kind : {0, 1, 2})
    {
        SCOPED_TRACE(kind);
        m_pDb->startUndoRecord();
        WzDbObjectId owner;
        {
            WzDbObjectPtr pSpace = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
            if (kind == 2)
            {
                const WzSmartPtr<WzDbPolygonMesh> p = WzDbPolygonMesh::createObject();
                owner = pBlock->appendEntity(p.get());
                for (int i = 0; i < 4; ++i) p->appendVertex(WzDbPolygonMeshVertex::createObject().get());
            }
            else if (kind == 1)
            {
                const WzSmartPtr<WzDbBlockReference> p = WzDbBlockReference::createObject();
                p->setBlockTableRecord(m_pDb->modelSpaceBlockId());
                owner = pBlock->appendEntity(p.get());
                p->appendAttribute(WzDbAttribute::createObject().get());
            }
            else
            {
                const WzSmartPtr<WzDb2dPolyline> p = WzDb2dPolyline::createObject();
                owner = pBlock->appendEntity(p.get());
                for (int i = 0; i < 3; ++i) p->appendVertex(WzDb2dVertex::createObject().get());
            }
        }
        EXPECT_NO_THROW(m_pDb->undo());
        EXPECT_TRUE(owner.isErased());
        EXPECT_NO_THROW(m_pDb->redo());
        EXPECT_FALSE(owner.isErased());
        EXPECT_EQ(owner.openOrThrow(WzDb::kForRead)->ownerId(), m_pDb->modelSpaceBlockId());
    }
}
} // namespace

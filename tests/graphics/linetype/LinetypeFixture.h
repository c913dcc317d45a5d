/*
 * Lets the linetype suites run without a database. An id is made from a record's address, the
 * context finds the record in a map by that id, and the opened record pushes its pattern or style
 * into the traits it is given. A record has to be added to the context before its id can be
 * opened, and has to stay alive while it is in use, since the map holds plain pointers. Reports
 * reach the taker in order and are kept for the test to read afterwards.
 */
#pragma once
// Fakes for the linetype suites: a taker that records what the applier
// reports, linetype and text style records a drawing context opens by id,
// and a conveyor context serving that drawing context.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiLinetypeTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiTextStyleTraits.h"
#include "gi/linetype/WzGiLinetypeApplier.h"
#include "graphics/simplifier/SimplifierFixture.h"

namespace linetype_test
{
// One report of the applier.
struct Piece
{
    enum Kind
    {
        kDot,
        kSegment,
        kShape,
    };
    Kind kind;
    double from;
    double to;
    // Filled only for kShape pieces; dots and segments carry a default one.
    WzGiLinetypeDash dash;
};

class RecordingTaker : public WzGiLinetypeApplier::SegTaker
{
public:
    void addDot(double t) override { pieces.push_back({Piece::kDot, t, t, {}}); }
    void addSegment(double a, double b) override { pieces.push_back({Piece::kSegment, a, b, {}}); }
    void addShapeOrText(double t, const WzGiLinetypeDash& d) override { pieces.push_back({Piece::kShape, t, t, d}); }
    bool isAborted() override
    {
        ++abortQueries;
        // Zero means never abort. With abortAt = 3 the first two queries answer false, the third
        // and later ones true.
        return abortAt > 0 && abortQueries >= abortAt;
    }
    std::vector<Piece> of(Piece::Kind kind) const
    {
        std::vector<Piece> r;
        for (const Piece& p : pieces)
            if (p.kind == kind) r.push_back(p);
        return r;
    }
    std::vector<Piece> pieces;
    int abortQueries = 0;
    int abortAt = 0;
};

inline WzGiLinetypeDash dash(double length)
{
    WzGiLinetypeDash d;
    d.m_length = length;
    return d;
}

inline WzGiLinetype pattern(std::initializer_list<double> lengths)
{
    WzGiLinetype lt;
    for (double l : lengths) lt.m_dashes.append(dash(l));
    lt.m_flags = 0;
    return lt;
}

// A linetype record: answers its flags and hands its pattern to the
// linetype traits; may change the linetype scale as a record may.
class FakeLinetypeRecord : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++attributeCalls;
        // The mask joins 0x8000, 0x10000 and 0x20000. A record with one of these set answers its
        // flags and hands over no pattern.
        if (flags & 0x38000) return flags;
        if (auto* p = dynamic_cast<WzGiLinetypeTraits*>(pTraits))
        {
            p->setDashes(dashes.data(), std::uint32_t(dashes.size()));
            p->setPatternLength(patternLength);
            // Multiplies the scale already in the traits, so 3 with a factor of 2 becomes 6.
            if (scaleFactor != 1.0) p->setScale(p->scale() * scaleFactor);
        }
        return flags;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // Reference counting does nothing because the tests own the records as members or locals; a
    // smart pointer going away must not delete them.
    void addReference() override {}
    void releaseReference() override {}

    std::uint32_t flags = 0;
    std::vector<WzLinetypeDash> dashes;
    double patternLength = 0.0;
    double scaleFactor = 1.0;
    int attributeCalls = 0;
};

// A text style record.
class FakeStyleRecord : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++attributeCalls;
        if (auto* p = dynamic_cast<WzGiTextStyleTraits*>(pTraits)) p->setTextStyle(style);
        return 0;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    void addReference() override {}
    void releaseReference() override {}

    WzGiTextStyle style;
    int attributeCalls = 0;
};

// Ids are the addresses of the records (never looked into).
inline WzDbObjectId idOf(const void* p)
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(const_cast<void*>(p)));
}

class RecordsGiContext : public simplifier_test::FakeGiContext
{
public:
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        // Counts failed lookups too.
        ++opens;
        auto it = records.find(id.stub());
        // An id that was not added opens as a null pointer, which tests use for a style that can't
        // be opened.
        if (it == records.end()) return WzGiDrawablePtr();
        return WzGiDrawablePtr(it->second);
    }
    void add(WzGiDrawable& record) { records[idOf(&record).stub()] = &record; }
    std::map<const void*, WzGiDrawable*> records;
    int opens = 0;
};

class RecordsConveyorContext : public simplifier_test::FakeConveyorContext
{
public:
    WzGiContext& giContext() const override { return records; }
    // Mutable so the const giContext() can return it for changing; tests add records to it
    // directly.
    mutable WzStaticRxObject<RecordsGiContext> records;
};
}  // namespace linetype_test

// Rotated, aligned, radial, diametric and jogged radial dimensions made from
// fuzzed points, angles, a text and style overrides, then rebuilt: each rebuild ends with finite coordinates in
// the block, or is abandoned and reported. Inputs: a kind byte, nine point
// coordinates, the rotation (a radial leader length), oblique (a jog
// angle) and text rotation, style values, a user text.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimrecompute/WzRecomputeDimBlockModule.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// Made once in LLVMFuzzerInitialize and deleted nowhere here, because the engine started with it
// keeps running for every input.
WzRxSystemServices* g_pRecomputeSystem = nullptr;
// One drawing shared by all inputs, so whatever an input adds to it has to be erased before the
// next one runs.
WzDbDatabase* g_pRecomputeDb = nullptr;

// A forward cursor over the input that never fails: once the bytes run out, numbers read as zero
// and the text as empty, so short inputs still give a complete dimension.
class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    double real()
    {
        double v = 0.0;
        // The copy copes with any alignment (the first number starts at offset 1) and lets through
        // every bit pattern, so NaN and infinities reach the setters.
        if (m_at + sizeof v <= m_size) std::memcpy(&v, m_data + m_at, sizeof v);
        // The cursor moves on even when too few bytes were left. With 30 bytes, the numbers at
        // offsets 1, 9 and 17 are read; the one at 25 would end at 33, so it is 0.0, and the
        // cursor at 33 makes every later read yield zero or nothing.
        m_at += sizeof v;
        return v;
    }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::u16string rest()
    {
        // Each byte becomes one character from 0 to 255, at most 64 of them. The fields before the
        // text take 1 + 17 * 8 + 5 = 142 bytes, so bytes from offset 206 on have no effect.
        std::u16string out;
        while (m_at < m_size && out.size() < 64) out.push_back(char16_t(m_data[m_at++]));
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

bool finitePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Having no block, or one that can't be opened, is accepted as the result of an abandoned rebuild;
// a non-finite coordinate in a block that does exist ends the process.
void requireFiniteBlock(const WzDbDimension* pDim)
{
    if (pDim->dimBlockId().isNull()) return;
    WzDbObjectPtr pObject;
    if (pDim->dimBlockId().openObject(pObject, WzDb::kForRead, false) != eOk) return;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr p = it->objectId().open(WzDb::kForRead);
        // Stays true for entity kinds not tested below, so those pass unchecked.
        bool ok = true;
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
            ok = finitePoint(pLine->startPoint()) && finitePoint(pLine->endPoint());
        else if (const auto* pPoint = dynamic_cast<const WzDbPoint*>(p.get()))
            ok = finitePoint(pPoint->position());
        else if (const auto* pSolid = dynamic_cast<const WzDbSolid*>(p.get()))
            ok = finitePoint(pSolid->getPointAt(0)) && finitePoint(pSolid->getPointAt(2));
        else if (const auto* pText = dynamic_cast<const WzDbMText*>(p.get()))
            ok = finitePoint(pText->location());
        else if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(p.get()))
            ok = finitePoint(pRef->position());
        else if (const auto* pArc = dynamic_cast<const WzDbArc*>(p.get()))
            ok = finitePoint(pArc->center()) && std::isfinite(pArc->radius());
        // An abort is not an exception, so the WzError handler around the caller can't swallow it.
        if (!ok) std::abort();
    }
}

// Runs one setter in its own try block, so that a refused value doesn't skip the setters after it.
template <class Setter>
void tryOverride(Setter set)
{
    try
    {
        set();
    }
    catch (const WzError&)
    {
        // A value the variable refuses leaves the style's.
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pRecomputeSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pRecomputeSystem);
    wzLoadRecomputeDimBlockModule();
    WzDbDatabasePtr pDb = WzDbDatabase::createObject();
    pDb->createDefaultObjects(0);
    // Detaching gives up the smart pointer's hold, so the database outlives this function.
    g_pRecomputeDb = pDb.detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 512) return 0;
    Reader in(data, size);
    const std::uint8_t kind = in.byte();
    WzGePoint3d p[3];
    for (WzGePoint3d& q : p) q = WzGePoint3d(in.real(), in.real(), in.real());
    const double rotation = in.real(), oblique = in.real(), textRotation = in.real();
    const double asz = in.real(), txt = in.real(), gap = in.real(), scale = in.real(), tvp = in.real();
    const std::uint8_t flags = in.byte(), tad = in.byte(), just = in.byte(), fit = in.byte(), move = in.byte();
    const std::u16string text = in.rest();
    // Declared outside the try block so that the cleanup at the end can reach it. It stays null if
    // a setter throws while the dimension is being made, since each branch assigns it last.
    WzSmartPtr<WzDbDimension> pDim;
    try
    {
        // Bits 5 and 6 choose the radial kinds; bit 0 counts only when both are clear. For
        // example, 0x41 gives 2, a diametric dimension, although its bit 0 is set.
        const int radialKind = (kind >> 5) & 3;
        if (radialKind == 1)
        {
            WzSmartPtr<WzDbRadialDimension> pRadial = WzDbRadialDimension::createObject();
            pRadial->setCenter(p[0]);
            pRadial->setChordPoint(p[1]);
            pRadial->setLeaderLength(rotation);
            pDim = WzSmartPtr<WzDbDimension>(pRadial.get());
        }
        else if (radialKind == 2)
        {
            WzSmartPtr<WzDbDiametricDimension> pDiametric = WzDbDiametricDimension::createObject();
            pDiametric->setFarChordPoint(p[0]);
            pDiametric->setChordPoint(p[1]);
            pDiametric->setLeaderLength(rotation);
            pDim = WzSmartPtr<WzDbDimension>(pDiametric.get());
        }
        else if (radialKind == 3)
        {
            WzSmartPtr<WzDbRadialDimensionLarge> pJogged = WzDbRadialDimensionLarge::createObject();
            pJogged->setCenter(p[0]);
            pJogged->setChordPoint(p[1]);
            pJogged->setCenterOverride(p[2]);
            // The same two numbers serve twice here: oblique is both the jog point's x and,
            // further down, the jog angle.
            pJogged->setJogPoint(WzGePoint3d(oblique, rotation, 0.0));
            pDim = WzSmartPtr<WzDbDimension>(pJogged.get());
        }
        else if (kind & 1)
        {
            WzSmartPtr<WzDbAlignedDimension> pAligned = WzDbAlignedDimension::createObject();
            pAligned->setExtLine1Origin(p[0]);
            pAligned->setExtLine2Origin(p[1]);
            pAligned->setDimLinePoint(p[2]);
            pDim = WzSmartPtr<WzDbDimension>(pAligned.get());
        }
        else
        {
            WzSmartPtr<WzDbRotatedDimension> pRotated = WzDbRotatedDimension::createObject();
            pRotated->setExtLine1Origin(p[0]);
            pRotated->setExtLine2Origin(p[1]);
            pRotated->setDimLinePoint(p[2]);
            pRotated->setRotation(rotation);
            pDim = WzSmartPtr<WzDbDimension>(pRotated.get());
        }
        // From here on the dimension belongs to the shared drawing, which is what the cleanup
        // tests for. The style is set before the overrides, so a refused override has a style
        // value to fall back on.
        g_pRecomputeDb->addObject(pDim.get(), g_pRecomputeDb->modelSpaceBlockId());
        pDim->setDimensionStyle(g_pRecomputeDb->firstDimStyleId());
        if (radialKind == 3) tryOverride([&] { setDimjogangOverride(pDim.get(), oblique, false); });
        tryOverride([&] { pDim->setTextRotation(textRotation); });
        tryOverride([&] { pDim->setDimasz(asz); });
        tryOverride([&] { pDim->setDimtxt(txt); });
        tryOverride([&] { pDim->setDimgap(gap); });
        tryOverride([&] { pDim->setDimscale(scale); });
        tryOverride([&] { pDim->setDimtvp(tvp); });
        // The remainders here and in the next three lines reach one past the highest value each
        // variable defines, so refusal is exercised too: a byte of 11 gives 5, while DIMTAD ends
        // at 4.
        tryOverride([&] { pDim->setDimtad(std::int16_t(tad % 6)); });
        tryOverride([&] { pDim->setDimjust(std::int16_t(just % 6)); });
        tryOverride([&] { pDim->setDimatfit(std::int16_t(fit % 5)); });
        tryOverride([&] { pDim->setDimtmove(std::int16_t(move % 4)); });
        tryOverride([&] { pDim->setDimtih((flags & 1) != 0); });
        tryOverride([&] { pDim->setDimtoh((flags & 2) != 0); });
        tryOverride([&] { pDim->setDimsd1((flags & 4) != 0); });
        tryOverride([&] { pDim->setDimsd2((flags & 8) != 0); });
        tryOverride([&] { pDim->setDimtix((flags & 16) != 0); });
        if (flags & 32) pDim->useSetTextPosition();
        // Uses the third point again, which is also the dimension line point or the overriding
        // centre. These calls have no tryOverride, so an error in them skips the rebuild.
        if (flags & 64) pDim->setTextPosition(p[2]);
        pDim->setDimensionText(WzString(text.data(), int(text.size())));
        const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim.get());
        // The module loaded at start-up has to supply this for all five kinds; a missing one is a
        // failure, not a refused input.
        if (!pe) std::abort();
        pe->rebuildDimBlock(pDim.get(), nullptr);
        requireFiniteBlock(pDim.get());
    }
    catch (const WzError&)
    {
        // A refused input is an answer.
    }
    // Reached after success and after a caught error alike, so the shared drawing doesn't fill up
    // from input to input.
    if (pDim && pDim->isDatabaseResident())
    {
        // The block's id is taken while the dimension is still intact, because the block is erased
        // after it.
        const WzDbObjectId block = pDim->dimBlockId();
        pDim->erase();
        WzDbObjectPtr pBlock;
        if (!block.isNull() && block.openObject(pBlock, WzDb::kForWrite, false) == eOk) pBlock->erase();
    }
    return 0;
}

/*
 * Measures a drawable by letting it draw into an accumulator node fed from this vectorizer's
 * output. The constructor joins the two and the destructor parts them in turn. draw() nests,
 * keeping the open drawables in arrays indexed by m_depth, while setExtents() lets a drawable give
 * its box instead of its geometry.
 */
#include "graphics/vectorizer/WzGiExtCalc.h"

WzGiExtCalc::WzGiExtCalc()
{
    m_pAccum = createInstance<WzGiExtAccum>();
    if (!m_pAccum) rxThrowNotInitialized();
    m_pAccum->input().addSource(output());
    modelToViewProc().setDrawContext(this);
    m_pAccum->setDrawContext(this);
}

WzGiExtCalc::~WzGiExtCalc()
{
    modelToViewProc().setDrawContext(nullptr);
    m_pAccum->setDrawContext(nullptr);
    m_pAccum->input().removeSource(output());
    m_pAccum = WzGiExtAccumPtr();
}

bool WzGiExtCalc::getExtents(WzGeExtents3d& extents) const
{
    return m_pAccum->getExtents(extents);
}

void WzGiExtCalc::setContext(WzGiContext* pContext)
{
    WzGiBaseVectorizer::setContext(pContext);
    modelToViewProc().setDrawContext(this);
    m_pAccum->setDrawContext(this);
}

const WzGiSubEntityTraitsData& WzGiExtCalc::effectiveTraits() const
{
    // Everything drawn counts: no layer resolution, no visibility.
    if (m_changed)
    {
        m_effective = m_traits;
        m_changed = 0;
    }
    return m_effective;
}

void WzGiExtCalc::draw(WzGiDrawable* pDrawable)
{
    if (!pDrawable) return;
    if (m_depth >= kMaxNesting)
    {
        ++m_skippedTooDeep;
        return;
    }
    const WzDbObjectId id = pDrawable->id();
    // Drawables with an id match by id, those without by address. If A draws B and B draws A
    // again, the third call finds A at index 0 and returns.
    for (int i = 0; i < m_depth; ++i)
        if (id.isNull() ? (m_drawingIds[i] == nullptr && m_drawing[i] == pDrawable) : m_drawingIds[i] == id.stub())
        {
            ++m_skippedCycles;
            return;
        }
    m_drawing[m_depth] = pDrawable;
    m_drawingIds[m_depth] = id.stub();
    ++m_depth;
    struct Level
    {
        WzGiExtCalc& calc;
        ~Level()
        {
            --calc.m_depth;
            // Cleared on leaving, even by an exception; otherwise a nested drawable's known
            // extents would keep regenAbort() true for its parent.
            calc.m_extentsKnown = false;
        }
    } level{*this};
    m_extentsKnown = false;
    pDrawable->setAttributes(static_cast<WzGiSubEntityTraits*>(this));
    pDrawable->worldDraw(this);
}

void WzGiExtCalc::setExtents(const WzGeExtents3d& extents)
{
    const WzGePoint3d corners[2] = {extents.minPoint(), extents.maxPoint()};
    // The box enters as its diagonal, through the same output as drawn geometry.
    polyline(2, corners, nullptr, -1);
    m_extentsKnown = true;
}

/*
 * Finds where a line meets a drawable by drawing it through a vectorizer whose output feeds a
 * calculator, then reading the calculator's result.
 */
#include "graphics/vectorizer/WzGiDrawEntityForIntersection.h"

#include "gi/WzGiDrawable.h"

WzGiDrawEntityForIntersection::WzGiDrawEntityForIntersection(LineIntersectCalculator& calculator)
    : m_calculator(calculator)
{
    m_calculator.input().addSource(output());
    modelToViewProc().setDrawContext(this);
    m_calculator.setDrawContext(this);
}

WzGiDrawEntityForIntersection::~WzGiDrawEntityForIntersection()
{
    // The calculator outlives this object, so its pointers to the context and output must go here.
    modelToViewProc().setDrawContext(nullptr);
    m_calculator.setDrawContext(nullptr);
    m_calculator.input().removeSource(output());
}

void WzGiDrawEntityForIntersection::setContext(WzGiContext* pContext)
{
    WzGiBaseVectorizer::setContext(pContext);
    // Both nodes get the vectorizer itself, never pContext, so this holds for null too.
    modelToViewProc().setDrawContext(this);
    m_calculator.setDrawContext(this);
}

WzGePoint3d wzGiIntersectLineWithDrawable(WzGiDrawable* pDrawable, WzGiContext* pContext, const WzGePoint3d& origin,
                                          const WzGeVector3d& direction)
{
    WzStaticRxObject<LineIntersectCalculator> calculator(origin, direction);
    {
        // The inner scope detaches the vectorizer before the result is read.
        WzStaticRxObject<WzGiDrawEntityForIntersection> vectorizer(calculator);
        if (pContext) vectorizer.setContext(pContext);
        vectorizer.draw(pDrawable);
        if (pContext) vectorizer.setContext(nullptr);
    }
    return calculator.result();
}

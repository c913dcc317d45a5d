/*
 * Runs a classic and, once needed, a symbol-based linetyper side by side and decides which of them
 * the sources feed. Settings, sources and the destination go to both through forBoth(), so either
 * can take over without a replay. setLinetype() asks the classic linetyper first, reads the state
 * word and picks the mode. The calls that change the routing end in relink(), which points the
 * sources at target().
 */
#include "gi/linetype/WzGiLinetypeRedirImpl.h"

#include "gi/conveyor/WzGiCreateByClass.h"
#include "runtime/errors/WzError.h"

WzRxObjectPtr wzGiCreateLinetypeRedir()
{
    return rxCreateCounted<WzGiLinetypeRedirImpl>();
}

WzGiLinetypeRedirImpl::WzGiLinetypeRedirImpl()
    : m_input(*this), m_output(*this), m_pClassic(wzGiCreateByClass<WzGiLinetyper>())
{
    // A plain pointer beside the owning ones. It is set here so that the queries forwarded to it
    // work before the first setLinetype().
    m_pActive = m_pClassic.get();
}

WzGiLinetypeRedirImpl::~WzGiLinetypeRedirImpl()
{
    // The linetypers' inputs hold the same sources; they let go of them
    // as they are destroyed, before this node's own list does.
    m_deviations = WzArray<double>();
    m_pSymbol = nullptr;
    m_pClassic = nullptr;
}

template <class F>
void WzGiLinetypeRedirImpl::forBoth(F f)
{
    f(*m_pClassic);
    if (m_pSymbol) f(*m_pSymbol);
}

WzGiConveyorGeometry& WzGiLinetypeRedirImpl::target()
{
    // Null means that the linetyper in use passes geometry through, or that the linetype is drawn
    // continuous. The sources then go straight to the destination, which must be set by then.
    WzGiConveyorGeometry* pGeometry = optionalGeometry();
    return pGeometry ? *pGeometry : *m_state.m_pDestination;
}

void WzGiLinetypeRedirImpl::relink()
{
    m_state.repointSources(target());
}

void WzGiLinetypeRedirImpl::Input::addSource(WzGiConveyorOutput& source)
{
    m_node.forBoth([&](WzGiLinetyper& l) { l.input().addSource(source); });
    // target() is asked again for each new source, so a source added during pass-through is sent
    // to the destination at once.
    m_node.m_state.addSource(source, m_node.target());
}

void WzGiLinetypeRedirImpl::Input::removeSource(WzGiConveyorOutput& source)
{
    m_node.forBoth([&](WzGiLinetyper& l) { l.input().removeSource(source); });
    m_node.m_state.removeSource(source);
}

void WzGiLinetypeRedirImpl::Output::setDestination(WzGiConveyorGeometry& destination)
{
    m_node.forBoth([&](WzGiLinetyper& l) { l.output().setDestination(destination); });
    m_node.m_state.m_pDestination = &destination;
    // Must follow the store above: during pass-through target() is the destination itself, and the
    // sources would otherwise keep the old one.
    m_node.relink();
}

void WzGiLinetypeRedirImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    m_pContext = pContext;
    forBoth([&](WzGiLinetyper& l) { l.setDrawContext(pContext); });
}

void WzGiLinetypeRedirImpl::setDeviation(const WzGiDeviation* pDeviation)
{
    m_pDeviation = pDeviation;
    forBoth([&](WzGiLinetyper& l) { l.setDeviation(pDeviation); });
}

void WzGiLinetypeRedirImpl::setDeviation(const WzArray<double>& deviations)
{
    m_deviations = deviations;
    forBoth([&](WzGiLinetyper& l) { l.setDeviation(deviations); });
}

std::uint32_t WzGiLinetypeRedirImpl::setLinetype(WzDbObjectId linetypeId, double scale, double threshold)
{
    const std::uint32_t state = m_pClassic->setLinetype(linetypeId, scale, threshold);
    const bool wasDrawnContinuous = m_bDrawnContinuous;
    // Cleared before any mode change, because setMode() relinks and optionalGeometry() answers
    // null while the flag is set.
    m_bDrawnContinuous = false;
    if (state & kWzGiLinetypeSymbolBased)
    {
        if (m_mode != kSymbolBased)
        {
            try
            {
                // If creation throws, setMode() has changed neither the mode nor the active
                // linetyper, so the test after the catch still sees the classic mode.
                setMode(kSymbolBased);
            }
            catch (const WzError&)
            {
                // No symbol-based linetyper in this build: such a linetype is
                // drawn continuous by the classic one's pass-through.
            }
        }
        if (m_mode == kSymbolBased) return m_pActive->setLinetype(linetypeId, scale, threshold);
        // Set before relink(), which then finds no geometry and picks the destination. A word of
        // 0x100000 is answered as 0x120000, so it meets the pass-through mask 0x238000.
        m_bDrawnContinuous = true;
        relink();
        return state | kWzGiLinetypeContinuous;
    }
    if (m_mode != kClassic)
        setMode(kClassic);
    else if (wasDrawnContinuous)
        // Back from the continuous stand-in: the classic linetyper's routing.
        relink();
    return state;
}

void WzGiLinetypeRedirImpl::enable()
{
    forBoth([](WzGiLinetyper& l) { l.enable(); });
    // Enabling or disabling changes what optionalGeometry() answers, so the routing is worked out
    // again.
    relink();
}

void WzGiLinetypeRedirImpl::disable()
{
    forBoth([](WzGiLinetyper& l) { l.disable(); });
    relink();
}

void WzGiLinetypeRedirImpl::setOption1(bool bOn)
{
    forBoth([&](WzGiLinetyper& l) { l.setOption1(bOn); });
}

void WzGiLinetypeRedirImpl::setOption2(bool bOn)
{
    forBoth([&](WzGiLinetyper& l) { l.setOption2(bOn); });
}

void WzGiLinetypeRedirImpl::enableCache()
{
    forBoth([](WzGiLinetyper& l) { l.enableCache(); });
}

void WzGiLinetypeRedirImpl::disableCache()
{
    forBoth([](WzGiLinetyper& l) { l.disableCache(); });
}

void WzGiLinetypeRedirImpl::clearCache()
{
    forBoth([](WzGiLinetyper& l) { l.clearCache(); });
}

WzGiDrawableTraits& WzGiLinetypeRedirImpl::dgLinetypeTraits()
{
    // The symbol-based linetyper is kept after a return to the classic mode, so its traits stay
    // reachable from then on.
    if (!m_pSymbol) throw WzError(eNullObjectPointer);
    return m_pSymbol->dgLinetypeTraits();
}

void WzGiLinetypeRedirImpl::setMode(std::int32_t mode)
{
    if (mode == m_mode) return;
    if (mode == kClassic)
        m_pActive = m_pClassic.get();
    else if (mode == kSymbolBased)
    {
        if (!m_pSymbol)
        {
            // Filled through a local pointer and stored in m_pSymbol only when complete. A throw
            // halfway drops it, and the next attempt starts afresh.
            WzGiDgLinetyperPtr pSymbol = wzGiCreateByClass<WzGiDgLinetyper>();
            pSymbol->setDrawContext(m_pContext);
            pSymbol->setDeviation(m_deviations);
            pSymbol->setDeviation(m_pDeviation);
            // The classic linetyper has received the same switches all along, so it serves as the
            // record of them for the late arrival.
            if (m_pClassic->enabled())
                pSymbol->enable();
            else
                pSymbol->disable();
            pSymbol->setOption1(m_pClassic->option1());
            pSymbol->setOption2(m_pClassic->option2());
            if (m_pClassic->isCacheEnabled())
                pSymbol->enableCache();
            else
                pSymbol->disableCache();
            pSymbol->output().setDestination(*m_state.m_pDestination);
            const WzGiConveyorSources& sources = m_state.sources();
            for (std::uint32_t i = 0; i < sources.length(); ++i) pSymbol->input().addSource(*sources[i]);
            m_pSymbol = pSymbol;
        }
        m_pActive = m_pSymbol.get();
    }
    m_mode = mode;
    relink();
}

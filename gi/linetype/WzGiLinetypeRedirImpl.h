/*
 * Declares a node that looks like one linetyper from outside and forwards to two inside. Queries
 * such as enabled() or option1() are answered by the active linetyper, while setters reach both,
 * which keeps the answers the same across a mode change. The nested Input and Output are thin ends
 * that work on the node's shared state, where the sources and the destination are held.
 */
#pragma once
// The linetype redirection node: keeps every setting on both linetypers and
// connects its sources to the geometry of the one in use (or straight to its
// destination while that one passes geometry through).

#include "gi/linetype/WzGiLinetyper.h"

class WzGiLinetypeRedirImpl : public WzGiLinetypeRedir
{
public:
    WzGiLinetypeRedirImpl();
    ~WzGiLinetypeRedirImpl() override;
    WzGiLinetypeRedirImpl(const WzGiLinetypeRedirImpl&) = delete;
    WzGiLinetypeRedirImpl& operator=(const WzGiLinetypeRedirImpl&) = delete;

    WzGiConveyorInput& input() override { return m_input; }
    WzGiConveyorOutput& output() override { return m_output; }

    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setDeviation(const WzGiDeviation* pDeviation) override;
    void setDeviation(const WzArray<double>& deviations) override;
    std::uint32_t setLinetype(WzDbObjectId linetypeId, double scale, double threshold) override;
    // The reference belongs to the linetyper active at the time of the call; after a mode change,
    // ask again.
    WzGiLinetypeTraits& linetypeTraits() override { return m_pActive->linetypeTraits(); }
    void enable() override;
    bool enabled() const override { return m_pActive->enabled(); }
    void disable() override;
    void setOption1(bool bOn) override;
    bool option1() const override { return m_pActive->option1(); }
    void setOption2(bool bOn) override;
    bool option2() const override { return m_pActive->option2(); }
    // The flag outranks the active linetyper: the classic one is active then, but its geometry
    // must not receive the sources.
    WzGiConveyorGeometry* optionalGeometry() override
    {
        return m_bDrawnContinuous ? nullptr : m_pActive->optionalGeometry();
    }
    void enableCache() override;
    void disableCache() override;
    bool isCacheEnabled() const override { return m_pActive->isCacheEnabled(); }
    void clearCache() override;
    void replaceDestination(WzGiConveyorGeometry& destination) override { m_state.m_pDestination = &destination; }

    // WzError 20 before any symbol-based linetype.
    WzGiDrawableTraits& dgLinetypeTraits() override;

    void setMode(std::int32_t mode) override;
    std::int32_t mode() const override { return m_mode; }
    WzGiLinetyper* activeLinetyper() const override { return m_pActive; }

    WzGiLinetyper* classicLinetyper() const noexcept { return m_pClassic.get(); }
    WzGiDgLinetyper* symbolLinetyper() const noexcept { return m_pSymbol.get(); }
    const WzGiConveyorSources& sources() const noexcept { return m_state.sources(); }
    WzGiConveyorGeometry& destinationGeometry() const noexcept { return *m_state.m_pDestination; }

private:
    // Holds a reference to the node it is a member of, so the two share one lifetime. Copying the
    // node is deleted, as a copied end would still refer to the first node.
    class Input final : public WzGiConveyorInput
    {
    public:
        explicit Input(WzGiLinetypeRedirImpl& node) : m_node(node) {}
        void addSource(WzGiConveyorOutput& source) override;
        void removeSource(WzGiConveyorOutput& source) override;

    private:
        WzGiLinetypeRedirImpl& m_node;
    };
    class Output final : public WzGiConveyorOutput
    {
    public:
        explicit Output(WzGiLinetypeRedirImpl& node) : m_node(node) {}
        void setDestination(WzGiConveyorGeometry& destination) override;
        WzGiConveyorGeometry& destination() const override { return *m_node.m_state.m_pDestination; }

    private:
        WzGiLinetypeRedirImpl& m_node;
    };

    WzGiConveyorGeometry& target();
    void relink();
    // Calls f on the classic linetyper, then on the symbol-based one.
    template <class F>
    void forBoth(F f);

    Input m_input;
    Output m_output;
    WzGiConveyorNodeState m_state;
    // Set in the constructor and kept until the destructor, so forBoth() uses it without a test.
    WzGiLinetyperPtr m_pClassic;
    // Null until setMode() first needs it, then kept for later symbol-based linetypes.
    WzGiDgLinetyperPtr m_pSymbol;
    // Not owning; points into m_pClassic or m_pSymbol.
    WzGiLinetyper* m_pActive = nullptr;
    std::int32_t m_mode = kClassic;
    // A symbol-based linetype without its linetyper: the sources feed the
    // destination until the next linetype, whatever relinks meanwhile.
    bool m_bDrawnContinuous = false;
    // This and the two deviation members are remembered because the linetyper interface has no
    // getters for them, and a symbol-based linetyper made later must be given them.
    WzGiConveyorContext* m_pContext = nullptr;
    const WzGiDeviation* m_pDeviation = nullptr;
    WzArray<double> m_deviations;
};

#pragma once
// Conveyor nodes and their connections. A node's input records its sources
// (the outputs of upstream nodes) and points each of them at its target: the
// node's own geometry, or its destination while the node has nothing to do,
// so an idle node costs nothing. Each connection is recorded on both sides,
// so the order in which a chain is built does not matter.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzGiConveyorContext;

class WzGiConveyorOutput
{
public:
    virtual void setDestination(WzGiConveyorGeometry& destination) = 0;
    virtual WzGiConveyorGeometry& destination() const = 0;

protected:
    ~WzGiConveyorOutput() = default;
};

class WzGiConveyorInput
{
public:
    virtual void addSource(WzGiConveyorOutput& source) = 0;
    virtual void removeSource(WzGiConveyorOutput& source) = 0;

protected:
    ~WzGiConveyorInput() = default;
};

class WzGiConveyorNode : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiConveyorNode)

    virtual WzGiConveyorInput& input() = 0;
    virtual WzGiConveyorOutput& output() = 0;
};

using WzGiConveyorNodePtr = WzSmartPtr<WzGiConveyorNode>;

// Where the vectorizer feeds a chain: an output alone.
class WzGiConveyorEntryPoint : public WzGiConveyorOutput
{
public:
    void setDestination(WzGiConveyorGeometry& destination) override { m_pDestination = &destination; }
    WzGiConveyorGeometry& destination() const override { return *m_pDestination; }
    // The destination as the vectorizer calls it.
    WzGiConveyorGeometry& geometry() const noexcept { return *m_pDestination; }

private:
    WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();
};

using WzGiConveyorSources = WzArray<WzGiConveyorOutput*>;

// Joins several sources to one destination: every source feeds the
// connector's destination straight.
class WzGiConveyorConnector : public WzGiConveyorInput, public WzGiConveyorOutput
{
public:
    WzGiConveyorConnector() : m_sources(1, 1) {}
    WzGiConveyorConnector(const WzGiConveyorConnector&) = delete;
    WzGiConveyorConnector& operator=(const WzGiConveyorConnector&) = delete;
    ~WzGiConveyorConnector() = default;

    WzGiConveyorInput& input() noexcept { return *this; }
    WzGiConveyorOutput& output() noexcept { return *this; }
    void addSource(WzGiConveyorOutput& source) override;
    // The removed source keeps its destination.
    void removeSource(WzGiConveyorOutput& source) override;
    void setDestination(WzGiConveyorGeometry& destination) override;
    WzGiConveyorGeometry& destination() const override { return *m_pDestination; }
    const WzGiConveyorSources& sources() const noexcept { return m_sources; }

private:
    WzGiConveyorSources m_sources;
    WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();
};

// The connection state every node is built on: sources, draw context and
// destination. Kept outside the template so its logic exists once.
class WzGiConveyorNodeState
{
public:
    WzGiConveyorNodeState() : m_sources(1, 1) {}
    WzGiConveyorNodeState(const WzGiConveyorNodeState&) = delete;
    WzGiConveyorNodeState& operator=(const WzGiConveyorNodeState&) = delete;
    // The sources are reset to the empty geometry: they must not feed a
    // node that is gone. Sources must outlive the nodes they feed (or be
    // removed first): a chain is taken down from its end.
    ~WzGiConveyorNodeState();

    void addSource(WzGiConveyorOutput& source, WzGiConveyorGeometry& target);
    void removeSource(WzGiConveyorOutput& source);
    // Points every source at the target, in order.
    void repointSources(WzGiConveyorGeometry& target);

    const WzGiConveyorSources& sources() const noexcept { return m_sources; }
    WzGiConveyorContext* m_pDrawContext = nullptr;
    WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();

private:
    WzGiConveyorSources m_sources;
};

// The template of every node: TImpl derives from it (and, as a rule, from
// WzGiConveyorGeometry, so the node is the geometry its sources feed);
// TInterface is the node's public interface. TImpl may hide conveyorTarget()
// to stand aside while idle, and calls updateConveyorTarget() whenever that
// answer changes.
// Interfaces that declare setDrawContext or replaceDestination get them
// from here; the others get them as plain members.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
template <class TImpl, class TInterface>
class WzGiConveyorNodeImpl : public TInterface
{
public:
    WzGiConveyorInput& input() override { return m_input; }
    WzGiConveyorOutput& output() override { return m_output; }

    void setDrawContext(WzGiConveyorContext* pContext) { m_state.m_pDrawContext = pContext; }
    WzGiConveyorContext* drawContext() const noexcept { return m_state.m_pDrawContext; }
    // Stores the destination without re-pointing the sources.
    void replaceDestination(WzGiConveyorGeometry& destination) { m_state.m_pDestination = &destination; }
    WzGiConveyorGeometry& destinationGeometry() const noexcept { return *m_state.m_pDestination; }
    const WzGiConveyorSources& sources() const noexcept { return m_state.sources(); }

    // By default the node's own geometry.
    WzGiConveyorGeometry& conveyorTarget() { return static_cast<TImpl&>(*this); }
    void updateConveyorTarget() { m_state.repointSources(static_cast<TImpl&>(*this).conveyorTarget()); }

protected:
    WzGiConveyorNodeImpl() : m_input(*this), m_output(*this) {}
    WzGiConveyorNodeImpl(const WzGiConveyorNodeImpl&) = delete;
    WzGiConveyorNodeImpl& operator=(const WzGiConveyorNodeImpl&) = delete;

private:
    class Input final : public WzGiConveyorInput
    {
    public:
        explicit Input(WzGiConveyorNodeImpl& node) : m_node(node) {}
        void addSource(WzGiConveyorOutput& source) override
        {
            m_node.m_state.addSource(source, static_cast<TImpl&>(m_node).conveyorTarget());
        }
        void removeSource(WzGiConveyorOutput& source) override { m_node.m_state.removeSource(source); }

    private:
        WzGiConveyorNodeImpl& m_node;
    };
    class Output final : public WzGiConveyorOutput
    {
    public:
        explicit Output(WzGiConveyorNodeImpl& node) : m_node(node) {}
        void setDestination(WzGiConveyorGeometry& destination) override
        {
            m_node.m_state.m_pDestination = &destination;
            m_node.updateConveyorTarget();
        }
        WzGiConveyorGeometry& destination() const override { return *m_node.m_state.m_pDestination; }

    private:
        WzGiConveyorNodeImpl& m_node;
    };

    Input m_input;
    Output m_output;
    WzGiConveyorNodeState m_state;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

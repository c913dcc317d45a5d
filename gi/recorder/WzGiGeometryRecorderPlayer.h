#pragma once
// A counted runtime object holding a geometry recorder: draw into
// `recorder()`, then `play` the recording into any conveyor geometry as often
// as needed; `rewind` starts a new recording.

#include "gi/recorder/WzGiGeometryRecorder.h"
#include "runtime/objects/WzRxClass.h"

class WzGiGeometryRecorderPlayer : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiGeometryRecorderPlayer)

    virtual WzGiConveyorGeometry& recorder() = 0;
    // Replays everything recorded since the last rewind into the destination.
    virtual void play(WzGiConveyorGeometry& destination) = 0;
    virtual void rewind() = 0;

protected:
    WzGiGeometryRecorderPlayer() = default;
};

using WzGiGeometryRecorderPlayerPtr = WzSmartPtr<WzGiGeometryRecorderPlayer>;

class WzGiGeometryRecorderPlayerImpl : public WzGiGeometryRecorderPlayer
{
public:
    WzGiConveyorGeometry& recorder() override { return m_recorder; }
    void play(WzGiConveyorGeometry& destination) override;
    void rewind() override { m_recorder.rewind(); }

    WzGiGeometryRecorder& geometryRecorder() noexcept { return m_recorder; }

private:
    WzGiGeometryRecorder m_recorder;
};

// Pseudo-constructor of the registered class.
WzRxObjectPtr wzGiCreateGeometryRecorderPlayer();

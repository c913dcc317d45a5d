#include "gi/recorder/WzGiGeometryRecorderPlayer.h"

#include "gi/recorder/WzGiGeometryPlayer.h"

void WzGiGeometryRecorderPlayerImpl::play(WzGiConveyorGeometry& destination)
{
    // The position marks the end of the recording; a failure leaves the
    // position where it happened, a full replay at the end again.
    const std::uint64_t end = m_recorder.position();
    m_recorder.rewind();
    WzGiGeometryPlayer(m_recorder.stream(), destination).play(end);
}

WzRxObjectPtr wzGiCreateGeometryRecorderPlayer()
{
    return rxCreateCounted<WzGiGeometryRecorderPlayerImpl>();
}

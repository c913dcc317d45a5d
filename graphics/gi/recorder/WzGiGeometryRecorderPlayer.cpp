#include "graphics/gi/recorder/WzGiGeometryRecorderPlayer.h"

void WzGiGeometryRecorderPlayerImpl::play(WzGiConveyorGeometry& destination)
{
    // The position marks the end of the recording; a failure leaves the
    // position where it happened, a full replay at the end again.
    const std::uint64_t end = m_recorder.position();
    m_recorder.rewind();
    m_reader.play(m_recorder.stream(), end, destination);
}

WzRxObjectPtr wzGiCreateGeometryRecorderPlayer()
{
    return rxCreateCounted<WzGiGeometryRecorderPlayerImpl>();
}

#pragma once
// The preview a host asks of the host services for a database: a device
// holding a snapshot of the centred square of what the database's active
// viewport's graphics view shows.

#include "runtime/host/WzGsDevice.h"

class WzRxObject;

// WzError_NotThatKindOfClass for an object that is no database; null when
// the active viewport, its view or the view's device is missing, or the
// device gives no snapshot of pixels.
WzGsDevicePtr wzNewPreviewBitmapDevice(WzRxObject* pDatabase);

// The square a preview takes of a device rectangle (for a screen, minimum y
// is the bottom): the longer side is cut by half the difference (rounded
// down) at each end.
WzGsDCRect previewSquare(const WzGsDCRect& rect) noexcept;

#pragma once
// The device a view belongs to, for callers outside the graphics system
// that hold a view only by its interface.

class WzGsDevice;
class WzGsView;

// The device of a graphics-system view or of a view wrapper; null for any
// other view and for a view without device.
WzGsDevice* gsDeviceOfView(WzGsView* pView) noexcept;

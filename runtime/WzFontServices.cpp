/*
 * Supplies the runtime class descriptor of the font services interface.
 */
#include "runtime/WzFontServices.h"

WZ_RX_DEFINE_MEMBERS(WzFontServices, WzRxObject)

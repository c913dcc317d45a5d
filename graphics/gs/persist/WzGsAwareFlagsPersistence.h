#pragma once
// A block reference's awareness flags in the graphics cache: per view its
// validity, whether it is unset, and else its flags. Part of the block
// reference nodes' saved state; the node records themselves wait for the
// cache's node runs.

class WzGsAwareFlagsArray;
class WzGsFiler;

void saveAwareFlags(WzGsFiler& filer, const WzGsAwareFlagsArray& flags);
// Reads the whole array before it changes `flags`; more entries than a
// model numbers views, or a flag word with bit 31 set, is WzError 5.
void loadAwareFlags(WzGsFiler& filer, WzGsAwareFlagsArray& flags);

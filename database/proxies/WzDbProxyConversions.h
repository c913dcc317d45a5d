#pragma once
// Converting proxies for a drawing saved as an older release.

class WzDbObject;

// For a target of the given version code: a proxy entity for R13 from before
// its first release ("AC1011", code 18, and older) gives way to the entities
// of its stored graphics, appended to its owner block, and is erased; a proxy
// whose data is newer than an R14-or-older target goes under its wrapper
// class, what the wrapper hides kept in its extended data. The proxies it
// owns (soft or hard owner references of its data) are converted the same
// way, each once, however they own one another. The proxy is open for write.
// 153 "Can not explode entity" when the graphics give no entity.
void wzConvertProxyForSave(WzDbObject* pProxy, int version);

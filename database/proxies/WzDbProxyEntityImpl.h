#pragma once
// Implementation records of the proxies: the proxy data shared by both.

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzProxyStuff.h"

class WzDbProxyEntityImpl : public WzDbEntityImpl, public WzProxyStuff
{
public:
    WzDbProxyEntityImpl() { setFlags(kProxy); }
    WzDbEntityImpl* entityImpl() noexcept override { return this; }
};

class WzDbProxyObjectImpl : public WzDbObjectImpl, public WzProxyStuff
{
public:
    WzDbProxyObjectImpl() { setFlags(kProxy); }
};

#pragma once
// Implementation records of the proxies: the proxy data shared by both.

#include "database/fileio/WzDbProxyData.h"
#include "database/objectmodel/WzDbEntityImpl.h"

class WzProxyStuff
{
public:
    WzDbProxyData m_data;
};

class WzDbProxyEntityImpl : public WzDbEntityImpl, public WzProxyStuff
{
public:
    WzDbProxyEntityImpl() { setFlags(kProxy); }
};

class WzDbProxyObjectImpl : public WzDbObjectImpl, public WzProxyStuff
{
public:
    WzDbProxyObjectImpl() { setFlags(kProxy); }
};

#pragma once
// Implementation records of the block begin and block end.

#include "database/objectmodel/WzDbEntityImpl.h"
#include "runtime/text/WzString.h"

class WzDbBlockBeginImpl : public WzDbEntityImpl
{
public:
    WzString m_pendingName;
};

class WzDbBlockEndImpl : public WzDbEntityImpl
{
};

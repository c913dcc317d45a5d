#pragma once
// The context of a command that works on one drawing: its database and the
// user input the command asks through. The host makes it; this system has
// none of its own.

#include "runtime/host/WzEdCommandStack.h"

class WzDbDatabase;
class WzEdUserIO;

class WzDbCommandContext : public WzEdCommandContext
{
public:
    virtual WzDbDatabase* database() const = 0;
    virtual WzEdUserIO* userIO() const = 0;
};

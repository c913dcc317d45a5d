/*
 * Both string defaults throw rather than skip, so a filer carrying text must override both.
 */
#include "gi/gsinterface/WzGsFiler.h"

#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

void WzGsFiler::writeString(const WzString&)
{
    throw WzError(eNotApplicable);
}

WzString WzGsFiler::readString()
{
    throw WzError(eNotApplicable);
}

#pragma once
// The naming rule of multiline styles: at most 31 characters in the drawing's
// code page, no space.

#include "runtime/text/WzCodePage.h"
#include "runtime/text/WzString.h"

class WzDbObject;

// Whether the name suits a style: its 8-bit form in the code page of the
// style's database (the system code page without one) holds at most 31
// characters and no space.
bool isValidMlineStyleName(const WzDbObject* pStyle, const WzString& name);
// The name cut to its first 31 characters in that code page, spaces made
// underscores.
WzString makeValidMlineStyleName(const WzString& name, WzCodePageId codePage);

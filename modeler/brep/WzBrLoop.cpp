/*
 * Leads from a loop back to its face, whose handle is cleared and then filled with the loop's
 * origin.
 */
#include "modeler/brep/WzBrLoop.h"

#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzIBrFace.h"
#include "modeler/brep/WzIBrLoop.h"

WzBrFace& WzBrLoop::getFace(WzBrFace& face) const
{
    WzIBrFace* pFace = item<const WzIBrLoop>().face();
    face = WzBrFace();
    face.setImplementation(pFace);
    face.setOrigin(path(), validationFlag());
    return face;
}

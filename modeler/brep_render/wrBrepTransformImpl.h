#pragma once
// The body's own transformation on the draw context's geometry for the time
// of one draw: pushed only when it is not the identity, popped on every way
// out of the scope.

class WzBrBrep;
class WzGiGeometry;

// The geometry when the body's transformation was pushed on it (the caller
// pops it), else null.
WzGiGeometry* pushBrepTransform(const WzBrBrep& body, WzGiGeometry* pGeometry);

class wrBrepTransformScope
{
public:
    wrBrepTransformScope(const WzBrBrep& body, WzGiGeometry* pGeometry) : m_pPushed(pushBrepTransform(body, pGeometry))
    {
    }
    wrBrepTransformScope(const wrBrepTransformScope&) = delete;
    wrBrepTransformScope& operator=(const wrBrepTransformScope&) = delete;
    ~wrBrepTransformScope();

private:
    WzGiGeometry* m_pPushed;
};

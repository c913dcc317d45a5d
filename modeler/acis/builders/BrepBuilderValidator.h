#pragma once
// The checks a B-rep builder's trimming loops pass before a model is built,
// whatever the model format: every loop defined (452), ordered (453),
// closed (454), on its face (455), not crossing itself (456), and each
// parameter curve over the interval of its edge's curve (457). The first
// failure is thrown as WzError; a coedge naming a missing edge or a face
// naming a missing loop throws 28, an edge curve that is not finite 5.

#include "geometry/base/WzGeTolerance.h"

class WzBrepBuilderBase;

class BrepBuilderValidator
{
public:
    BrepBuilderValidator(const WzGeTolerance& tolerance, const WzBrepBuilderBase* pBuilder) noexcept
        : m_pBuilder(pBuilder), m_tolerance(tolerance)
    {
    }
    virtual ~BrepBuilderValidator() = default;

    // Every face in id order, every loop in the order the face lists it.
    // Nothing without a builder.
    void validate() const;

    bool isEnabled() const noexcept { return m_enabled; }
    const WzGeTolerance& tolerance() const noexcept { return m_tolerance; }

protected:
    const WzBrepBuilderBase* m_pBuilder;

private:
    WzGeTolerance m_tolerance;
    bool m_enabled = true;
};

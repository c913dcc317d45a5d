// The text style, raw contents and height of a multiline text.

#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "runtime/WzError.h"

namespace
{
WzDbMTextImpl* mtextImpl(const WzDbMText* p)
{
    return static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

WzDbObjectId WzDbMText::textStyle() const
{
    requireReadOpen();
    return mtextImpl(this)->m_textStyleId;
}

void WzDbMText::setTextStyle(const WzDbObjectId& styleId)
{
    requireWriteOpen();
    mtextImpl(this)->m_textStyleId = styleId;
}

WzString WzDbMText::contents() const
{
    requireReadOpen();
    return mtextImpl(this)->m_contents;
}

void WzDbMText::setContents(const WzString& text)
{
    requireWriteOpen();
    mtextImpl(this)->m_contents = text;
}

double WzDbMText::textHeight() const
{
    requireReadOpen();
    return mtextImpl(this)->m_textHeight;
}

void WzDbMText::setTextHeight(double height)
{
    // NaN is refused with the heights not above 0.
    if (!(height > 0.0)) throw WzError(eInvalidInput);
    requireWriteOpen();
    mtextImpl(this)->m_textHeight = height;
}

void WzDbMTextImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData, const WzDbObjectContextData*)
{
    const auto* pMText = dynamic_cast<const WzDbMTextObjectContextData*>(pData);
    if (!pMText) return;
    static_cast<const WzDbMTextObjectContextDataImpl*>(WzDbObject::requireReadOpen(pMText))->giveTo(*this);
}

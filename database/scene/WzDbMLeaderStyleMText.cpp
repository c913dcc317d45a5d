// The multileader style and multiline text: taking the text properties of an
// MText, and making the default MText of the style.

#include "database/entities/WzDbEntityClasses.h"
#include "database/mtext/WzDbMText.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
const char16_t kMlmTextField[] = u"TEXT";

WzDbMLeaderStyleImpl& mlmImpl(const WzDbMLeaderStyle* p)
{
    return *static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

void WzDbMLeaderStyle::setFromMText(const WzDbMText* pMText)
{
    if (!pMText) throw WzError(eNullObjectPointer);
    requireWriteOpen();
    WzDbMLeaderStyleImpl& s = mlmImpl(this);
    s.m_textStyleId = pMText->textStyle();
    s.m_textColor = pMText->colorWithColorBook();
    s.m_textHeight = pMText->textHeight();
    s.m_defaultMTextContents = pMText->contents();
    if (pMText->hasFields())
    {
        const WzString key(kMlmTextField);
        if (hasFields()) removeField(key);
        const WzDbObjectId fieldId = pMText->getFieldId(key);
        if (!fieldId.isNull())
        {
            const WzDbObjectPtr pField = fieldId.openOrThrow(WzDb::kForRead);
            copyFieldInto(pField.get(), this);
        }
    }
    s.m_changed = true;
}

WzSmartPtr<WzDbMText> WzDbMLeaderStyle::defaultMText() const
{
    requireReadOpen();
    const WzDbMLeaderStyleImpl& s = mlmImpl(this);
    WzSmartPtr<WzDbMText> pMText = WzDbMText::createObject();
    if (WzDbDatabase* pDb = database()) pMText->applyDatabaseDefaults(pDb);
    pMText->setTextStyle(s.m_textStyleId);
    pMText->setColor(s.m_textColor, true);
    // A height a file gave as 0 or less is no MText height: the MText keeps
    // its own.
    if (s.m_textHeight > 0.0) pMText->setTextHeight(s.m_textHeight);
    pMText->setContents(s.m_defaultMTextContents);
    // A copy of the style's field: the MText keeps it until it joins the
    // database, and the style keeps its own.
    if (hasFields())
    {
        const WzDbObjectId fieldId = getFieldId(WzString(kMlmTextField));
        if (!fieldId.isNull() && pMText->database())
        {
            const WzDbObjectPtr pField = fieldId.openOrThrow(WzDb::kForRead);
            copyFieldInto(pField.get(), pMText.get());
        }
    }
    return pMText;
}

/*
 * Lets drawing text be walked through the database's character iterator interface while an inner
 * WzTextIterator does the work. createDbTextIterator settles the code page and builds the counted
 * object, and the calls then go to the inner iterator. What comes back is converted: a pointer
 * becomes an offset, separate flags become one record.
 */
#include "render/text/WzDbTextIterator.h"

#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiTextStyle.h"
#include "render/text/WzFont.h"
#include "render/text/WzTextIterator.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WzDbTextIterator::WzDbTextIterator(const char16_t* pText, std::int32_t length, bool raw, std::int32_t codePage,
                                   const WzGiTextStyle& style)
    : m_pFont(style.loadedFont()), m_pBigFont(style.loadedBigFont()), m_pInner(nullptr), m_pText(pText)
{
    // The references taken in the initializer list hold both fonts while the inner iterator works
    // with plain pointers to them. A null font, or an object that is no WzFont, is passed on as
    // null.
    m_pInner = new WzTextIterator(pText, length, raw, codePage, dynamic_cast<const WzFont*>(m_pFont.get()),
                                  dynamic_cast<const WzFont*>(m_pBigFont.get()));
}

WzDbTextIterator::~WzDbTextIterator()
{
    delete m_pInner;
}

char16_t WzDbTextIterator::nextChar()
{
    return m_pInner->nextChar();
}

int WzDbTextIterator::copyUpTo(std::int32_t maxLength, WzString& out)
{
    return m_pInner->copyUpTo(maxLength, out);
}

std::int32_t WzDbTextIterator::position() const
{
    // The distance from the start of the text in UTF-16 units.
    return std::int32_t(m_pInner->position() - m_pText);
}

WzTextCharProperties WzDbTextIterator::properties() const
{
    WzTextCharProperties p;
    p.underline = m_pInner->underline();
    p.overline = m_pInner->overline();
    p.strikethrough = m_pInner->strikethrough();
    p.bigFont = m_pInner->isBigFontChar();
    p.wide = m_pInner->isWideChar();
    return p;
}

WzDbTextIteratorPtr createDbTextIterator(WzDbDatabase* pDb, const char16_t* pText, std::int32_t length, bool raw,
                                         const WzGiTextStyle& style)
{
    if (!pDb) throw WzError(eNoDatabase);
    const std::int32_t codePage = style.codePage() != 0 ? style.codePage() : pDb->getDWGCODEPAGE();
    return WzRxObjectImpl<WzDbTextIterator>::createObject(pText, length, raw, codePage, style);
}

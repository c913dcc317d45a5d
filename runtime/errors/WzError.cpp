/*
 * Builds the errors the engine throws and the texts they show. A WzError holds one counted
 * context, and copies share it, so an earlier error linked through one copy shows up in the
 * others. Text is made on demand: description() asks the context, which looks its code up in the
 * message table or returns the text it carries, and then adds the texts of the linked contexts.
 * The table comes from WzMessages.def and is checked at compile time, which is why an id can serve
 * directly as an index.
 */
#include "runtime/errors/WzError.h"

#include "runtime/objects/WzRxClass.h"

namespace {

// The message table, in id order.
constexpr const char16_t* kMessages[] = {
#define WZ_MESSAGE(id, name, text) text,
#define WZ_MESSAGE_TEXT(id, name, text) text,
#include "runtime/errors/WzMessages.def"
#undef WZ_MESSAGE
#undef WZ_MESSAGE_TEXT
};
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == kWzMessageCount);

// Every entry sits at its own id.
constexpr bool idsAreInOrder()
{
    // Each entry expands to one test against the running count, so a gap, a duplicate or a swapped
    // pair stops the build: ids 0, 1, 3 fail at the third entry, where 2 is expected.
    std::uint32_t expected = 0;
#define WZ_MESSAGE(id, name, text) if (id != expected++) return false;
#define WZ_MESSAGE_TEXT(id, name, text) if (id != expected++) return false;
#include "runtime/errors/WzMessages.def"
#undef WZ_MESSAGE
#undef WZ_MESSAGE_TEXT
    return expected == kWzMessageCount;
}
static_assert(idsAreInOrder());

// Longest chain of earlier errors a description follows.
constexpr int kMaxPreviousErrors = 1000;

// Creates a context and hands out its one reference as a raw pointer. Pass it to the ContextTag
// constructor or to attach(), which take that reference over; the public WzError(WzErrorContext*)
// adds a second one, and the context would never be freed.
template <class TContext, class... A>
WzErrorContext* newContext(A&&... a)
{
    return WzRxObjectImpl<TContext, WzErrorContext>::createObject(std::forward<A>(a)...).detach();
}

} // namespace

// ---------------------------------------------------------------------------
// Messages

const char16_t* messageText(std::uint32_t id) noexcept
{
    // The id is unsigned, so a negative code cast to it becomes a huge number and fails this
    // single test.
    return id < kWzMessageCount ? kMessages[id] : nullptr;
}

WzString formatMessage(std::uint32_t id, va_list* pArgs)
{
    WzString result;
    if (id >= kWzMessageCount) {
        // Printed as signed, so a negative code reads as itself: 0xFFFFFFFF shows as -1.
        result.format(u"Unknown message (code: %d)", static_cast<std::int32_t>(id));
        return result;
    }
    // Without arguments the text bypasses the formatter, and placeholders in it come out as
    // written.
    if (!pArgs) return WzString(kMessages[id]);
    va_list args;
    // Formatting reads from a copy, which leaves the caller's list at its position. The copy needs
    // its own va_end on both ways out, hence the catch that rethrows.
    va_copy(args, *pArgs);
    try {
        result.formatV(kMessages[id], args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return result;
}

// The arguments must match the placeholders of the table text in number and type, as nothing here
// checks them. Pass strings as chars(), not as WzString objects.
WzString formatMessageArgs(std::uint32_t id, ...)
{
    va_list args;
    va_start(args, id);
    try {
        WzString result = formatMessage(id, &args);
        va_end(args);
        return result;
    } catch (...) {
        va_end(args);
        throw;
    }
}

// ---------------------------------------------------------------------------
// Contexts

WzErrorContext::~WzErrorContext() = default;

void WzErrorContext::setPreviousError(WzErrorContext* pPrevious)
{
    // A link back to this context, directly or through the chain, would keep
    // the contexts alive forever and make the description endless.
    int steps = 0;
    // The walk starts at pPrevious itself, so a context linked to itself is caught at the first
    // step. With A already linked to B, linking B to A visits A, then B, and throws before
    // anything changes. Null skips the loop and clears the link.
    for (const WzErrorContext* p = pPrevious; p; p = p->previousError()) {
        if (p == this || ++steps > kMaxPreviousErrors) throw WzError(eInvalidInput);
    }
    m_pPreviousError = pPrevious;
}

WzString WzDefaultErrorContext::description() const
{
    return formatMessage(static_cast<std::uint32_t>(m_code));
}

WzString WzFileExceptionContext::description() const
{
    WzString text;
    // The string from formatMessage is a temporary that lives until this statement ends, so its
    // chars() stays valid while format() reads it.
    text.format(u"%ls: \"%ls\". %ls", formatMessage(static_cast<std::uint32_t>(code())).chars(), m_fileName.chars(),
                m_extraText.chars());
    return text;
}

WzString WzError_NotThatKindOfClassContext::description() const
{
    return formatMessageArgs(eObjectOfClassCantBeCastTo, m_objectClassName.chars(), m_requiredClassName.chars());
}

// ---------------------------------------------------------------------------
// Errors

WzError::WzError(WzResult code) : WzError(ContextTag{}, newContext<WzDefaultErrorContext>(code)) {}

WzError::WzError(const WzString& text) : WzError(ContextTag{}, newContext<WzUserErrorContext>(text)) {}

// Replacing null with a context here lets code() and description() use m_pContext without a test.
WzError::WzError(WzErrorContext* pContext) : m_pContext(pContext)
{
    // An error always has a context.
    if (!m_pContext) m_pContext.attach(newContext<WzDefaultErrorContext>(eNullObjectPointer));
}

WzError::WzError(ContextTag, WzErrorContext* pContext) noexcept : m_pContext(pContext, kWzAttach) {}

WzError::WzError(const WzError& source) noexcept : m_pContext(source.m_pContext) {}

WzError& WzError::operator=(const WzError& source) noexcept
{
    // The smart pointer adds the new reference before it releases the old one
    // only when they differ; self-assignment keeps the context.
    m_pContext = source.m_pContext;
    return *this;
}

WzError::~WzError() = default;

WzResult WzError::code() const
{
    return m_pContext->code();
}

WzString WzError::description() const
{
    WzString text = m_pContext->description();
    int steps = 0;
    // The limit is needed here as well: setPreviousError counts only what lies behind the context
    // it changes, so extending the tail of a chain can make the whole longer than 1000.
    for (const WzErrorContext* p = m_pContext->previousError(); p && steps < kMaxPreviousErrors;
         p = p->previousError(), ++steps) {
        text += u"\n Previous error: ";
        text += p->description();
    }
    return text;
}

void WzError::setPreviousError(const WzError& previous)
{
    // Linking an error to a copy of itself throws, because both hold the same context.
    m_pContext->setPreviousError(previous.m_pContext.get());
}

WzError_InvalidIndex::WzError_InvalidIndex() : WzError(ContextTag{}, newContext<WzDefaultErrorContext>(eInvalidIndex)) {}

WzError_InvalidKey::WzError_InvalidKey() : WzError(ContextTag{}, newContext<WzDefaultErrorContext>(eInvalidKey)) {}

WzError_DwgObjectImproperlyRead::WzError_DwgObjectImproperlyRead()
    : WzError(ContextTag{}, newContext<WzDefaultErrorContext>(eObjectImproperlyRead)) {}

namespace {
// Gives a null class a printable name, so that reporting a failed cast does not itself dereference
// null.
WzString classNameOf(const WzRxClass* pClass)
{
    return pClass ? pClass->className() : WzString(u"(null)");
}
} // namespace

WzError_NotThatKindOfClass::WzError_NotThatKindOfClass(const WzRxClass* pObjectClass, const WzRxClass* pRequiredClass)
    : WzError(ContextTag{},
              newContext<WzError_NotThatKindOfClassContext>(classNameOf(pObjectClass), classNameOf(pRequiredClass)))
{
}

WzError_FileException::WzError_FileException(WzResult code, const WzString& fileName, const WzString& extraText)
    : WzError(ContextTag{}, newContext<WzFileExceptionContext>(code, fileName, extraText))
{
}

WzError_FileNotFound::WzError_FileNotFound(const WzString& fileName)
    : WzError_FileException(eFileNotFound, fileName, WzString())
{
}

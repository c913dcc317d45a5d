#pragma once
// The error object thrown by every failing engine operation, its contexts and
// the numbered message table.
//
// An error is thrown by value; copies share one counted context. Catch
// `const WzError&` (or a specific error class) and ask `code()` and
// `description()`.

#include <cstdarg>
#include <cstdint>

#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzRxClass;

// What an error knows. Contexts may be linked to the context of an earlier error.
class WzErrorContext : public WzRxObject
{
public:
    ~WzErrorContext() override;

    // Text of this error alone.
    virtual WzString description() const = 0;
    virtual WzResult code() const = 0;

    WzErrorContext* previousError() const noexcept { return m_pPreviousError.get(); }
    // Throws WzError 5 when the link would close a cycle.
    void setPreviousError(WzErrorContext* pPrevious);

protected:
    WzErrorContext() = default;

private:
    WzSmartPtr<WzErrorContext> m_pPreviousError;
};

// A code whose text is the message table's entry.
class WzDefaultErrorContext : public WzErrorContext
{
public:
    explicit WzDefaultErrorContext(WzResult code) noexcept : m_code(code) {}
    WzString description() const override;
    WzResult code() const override { return m_code; }

private:
    WzResult m_code;
};

// An error that carries its own text (code 313 "Extended error").
class WzUserErrorContext : public WzErrorContext
{
public:
    explicit WzUserErrorContext(const WzString& message) : m_message(message) {}
    WzString description() const override { return m_message; }
    WzResult code() const override { return eExtendedError; }

private:
    WzString m_message;
};

// A failure on a named file: "<code text>: "<file name>". <extra text>".
class WzFileExceptionContext : public WzDefaultErrorContext
{
public:
    WzFileExceptionContext(WzResult code, const WzString& fileName, const WzString& extraText)
        : WzDefaultErrorContext(code), m_fileName(fileName), m_extraText(extraText) {}
    WzString description() const override;
    const WzString& fileName() const noexcept { return m_fileName; }

private:
    WzString m_fileName;
    WzString m_extraText;
};

// A checked cast that failed (code 63).
class WzError_NotThatKindOfClassContext : public WzErrorContext
{
public:
    WzError_NotThatKindOfClassContext(const WzString& objectClassName, const WzString& requiredClassName)
        : m_objectClassName(objectClassName), m_requiredClassName(requiredClassName) {}
    WzString description() const override;
    WzResult code() const override { return eNotThatKindOfClass; }

private:
    WzString m_objectClassName;
    WzString m_requiredClassName;
};

class WzError
{
public:
    explicit WzError(WzResult code);
    explicit WzError(const WzString& text);
    // Shares a context the caller made (a reference is added).
    explicit WzError(WzErrorContext* pContext);
    WzError(const WzError& source) noexcept;
    WzError& operator=(const WzError& source) noexcept;
    virtual ~WzError();

    WzResult code() const;
    // This error's text followed by "\n Previous error: <text>" for each earlier error.
    WzString description() const;
    // Links `previous` as this error's earlier error, replacing any earlier link.
    void setPreviousError(const WzError& previous);
    WzErrorContext* context() const noexcept { return m_pContext.get(); }

protected:
    struct ContextTag {};
    // For the error classes: takes over the creator's reference of pContext.
    WzError(ContextTag, WzErrorContext* pContext) noexcept;

private:
    WzSmartPtr<WzErrorContext> m_pContext;
};

class WzError_InvalidIndex : public WzError
{
public:
    WzError_InvalidIndex();
};

class WzError_InvalidKey : public WzError
{
public:
    WzError_InvalidKey();
};

// A database object's record could not be read (code 83).
class WzError_DwgObjectImproperlyRead : public WzError
{
public:
    WzError_DwgObjectImproperlyRead();
};

class WzError_NotThatKindOfClass : public WzError
{
public:
    WzError_NotThatKindOfClass(const WzRxClass* pObjectClass, const WzRxClass* pRequiredClass);
};

class WzError_FileException : public WzError
{
public:
    WzError_FileException(WzResult code, const WzString& fileName, const WzString& extraText = WzString());
};

class WzError_FileNotFound : public WzError_FileException
{
public:
    explicit WzError_FileNotFound(const WzString& fileName);
};

// Text of message `id` (856 entries). With an argument list, the text is used
// as a format and filled from it; without one it is returned unchanged. Ids
// beyond the table give "Unknown message (code: <id>)".
WzString formatMessage(std::uint32_t id, va_list* pArgs = nullptr);
// formatMessage with the arguments themselves.
WzString formatMessageArgs(std::uint32_t id, ...);
// The raw table text of `id`, or null beyond the table.
const char16_t* messageText(std::uint32_t id) noexcept;

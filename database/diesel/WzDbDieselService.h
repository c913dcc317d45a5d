#pragma once
// DIESEL for one drawing: the entry the reactive text and the DIESEL field
// expand through, and the service answering the evaluator from the drawing
// (variables by name, unit settings, summary properties).

#include "database/diesel/WzDiesel.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzString;

// Answers one evaluation's questions from a drawing; made on the caller's
// stack, it keeps the drawing alive while it lives.
class WzDbDieselServiceImpl : public WzDieselService
{
public:
    explicit WzDbDieselServiceImpl(WzDbDatabase* pDb);
    ~WzDbDieselServiceImpl();
    WzDbDieselServiceImpl(const WzDbDieselServiceImpl&) = delete;
    WzDbDieselServiceImpl& operator=(const WzDbDieselServiceImpl&) = delete;

    // A variable's value in its default text form; false for a name nobody
    // registered or a variable without a value. A registry entry of another
    // kind than a dictionary throws WzError_NotThatKindOfClass.
    bool getVar(const WzString& name, WzString& value) override;
    // AUNITS, AUPREC, LUNITS, LUPREC, DIMZIN (low 8 bits) and UNITMODE;
    // without a drawing the values of a new one.
    void getUnits(int* pAngularUnits, int* pAngularPrecision, int* pLinearUnits, int* pLinearPrecision,
                  int* pZeroSuppression, int* pUnitMode) override;
    // Always "not set": a conversion on a server must not write the
    // process environment into its images.
    bool getEnv(const WzString& name, WzString& value) override;
    // TITLE, SUBJECT, AUTHOR, KEYWORDS, COMMENTS, LASTSAVEDBY,
    // REVISIONNUMBER, HYPERLINKBASE, or "%" and a custom key (any case).
    bool getProp(const WzString& name, WzString& value) override;

private:
    WzDbDatabase* m_pDb;
};

// Expands the expression for the drawing (null: none) into pOutput (at
// least kDieselBufferSize characters); the status of dieselExpand.
// Exceptions thrown while a variable is read pass to the caller.
int dieselEvaluate(const char16_t* pExpression, char16_t* pOutput, WzDbDatabase* pDb);

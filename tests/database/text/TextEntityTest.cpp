// The single-line text in a drawing made by the engine: placement in world
// coordinates through its normal, the accessors of an annotative text at a
// scale other than its default (height by the ratio of the scales, points
// and rotation in the scale's data), "\U+" escapes, the database defaults,
// copies, the text scale data and the audit of heights, widths, obliquing
// angles and styles.

#include <gtest/gtest.h>

#include "TextEntityFixture.h"

namespace text_entity_test
{
TEST_F(TextEntityTest, PointsFollowTheNormalAndKeepTheElevation)
{
    const WzDbTextPtr p = newText();
    const WzGeVector3d normal = WzGeVector3d(1.0, -2.0, 2.0) / 3.0;
    p->setNormal(normal);
    const WzGePoint3d at(4.0, -1.5, 7.25);
    p->setPosition(at);
    // The record holds the point in the text's own coordinates.
    const WzGePoint3d ocs = WzGePoint3d(at).transformBy(WzGeMatrix3d::worldToPlane(normal));
    EXPECT_NEAR(rec(p.get())->m_position.x, ocs.x, 1e-12);
    EXPECT_NEAR(rec(p.get())->m_position.y, ocs.y, 1e-12);
    EXPECT_NEAR(rec(p.get())->m_elevation, ocs.z, 1e-12);
    EXPECT_TRUE(p->position().isEqualTo(at, WzGeTolerance(1e-12, 1e-12)));
    // A left text's alignment point stays at the OCS origin at the elevation.
    const WzGePoint3d a = p->alignmentPoint();
    EXPECT_NEAR((a - WzGePoint3d::kOrigin).dotProduct(normal), ocs.z, 1e-12);
    EXPECT_NEAR((a - WzGePoint3d::kOrigin).crossProduct(normal).length(), 0.0, 1e-12);
    WzGePlane plane;
    int planarity = 0;
    ASSERT_EQ(p->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 1);
    EXPECT_NEAR(plane.normal().dotProduct(normal), 1.0, 1e-12);
}

TEST_F(TextEntityTest, SettersCheckWhatThePartsAskFor)
{
    const WzDbTextPtr p = newText();
    p->setHeight(1.5);
    EXPECT_EQ(thrownCode([&] { p->setHeight(0.0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->setHeight(-1.0); }), eInvalidInput);
    EXPECT_EQ(p->height(), 1.5);
    p->setRotation(2e16);
    EXPECT_EQ(p->rotation(), 0.0);
    p->setRotation(-7.0);
    EXPECT_EQ(p->rotation(), -7.0);
    // Escapes become characters; text without escapes stays as it is.
    p->setTextString(WzString(u"\\U+0041B"));
    EXPECT_EQ(narrow(p->textString()), "AB");
    p->setTextString(WzString(u"\\u+0041 %%d"));
    EXPECT_EQ(narrow(p->textString()), "\\u+0041 %%d");
    p->setTextString(WzString(u"x\\U+00e9y"));
    EXPECT_EQ(narrow(p->textString()), "xéy");
}

TEST_F(TextEntityTest, DatabaseDefaultsTakeTheCurrentStyleAndSize)
{
    const WzDbTextPtr p = WzDbText::createObject();
    m_pDb->setTEXTSIZE(0.75);
    p->applyDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(p->textStyle(), m_pDb->getTEXTSTYLE());
    EXPECT_EQ(p->height(), 0.75);
    // A height already set stays.
    const WzDbTextPtr q = WzDbText::createObject();
    q->setHeight(3.0);
    q->applyDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(q->height(), 3.0);
}

// An annotative text at scale 1:2 whose default data are at 1:1.
TEST_F(TextEntityTest, AnnotativeAccessorsWorkOnTheCurrentScale)
{
    const WzDbTextPtr p = newText();
    p->setHeight(2.0);
    p->setPosition(WzGePoint3d(1.0, 2.0, 0.5));
    writeAnnotativeXData(p.get(), true);
    addScaleData(p.get(), u"1:1", true);
    const WzDbTextObjectContextDataPtr pHalf = addScaleData(p.get(), u"1:2", false);
    pHalf->setPosition(WzGePoint2d(10.0, 20.0));
    pHalf->setRotation(0.5);
    pHalf->setHorizontalMode(2);
    setCurrentScale(u"1:2");

    EXPECT_EQ(p->height(), 4.0);
    p->setHeight(2.5);
    EXPECT_EQ(rec(p.get())->m_height, 1.25);
    EXPECT_EQ(p->height(), 2.5);
    EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(10.0, 20.0, 0.5)));
    EXPECT_EQ(p->rotation(), 0.5);
    EXPECT_EQ(p->horizontalMode(), 2);
    // Setting at this scale leaves the record's own point but not its elevation.
    p->setPosition(WzGePoint3d(-3.0, 4.0, 6.0));
    EXPECT_TRUE(pHalf->position().isEqualTo(WzGePoint2d(-3.0, 4.0)));
    EXPECT_TRUE(rec(p.get())->m_position.isEqualTo(WzGePoint2d(1.0, 2.0)));
    EXPECT_EQ(rec(p.get())->m_elevation, 6.0);
    p->setRotation(0.25);
    EXPECT_EQ(rec(p.get())->m_rotation, 0.0);
    EXPECT_EQ(pHalf->rotation(), 0.25);

    // At the default scale the record is read and written (and its data too).
    setCurrentScale(u"1:1");
    EXPECT_EQ(p->height(), 1.25);
    p->setPosition(WzGePoint3d(7.0, 8.0, 6.0));
    EXPECT_TRUE(rec(p.get())->m_position.isEqualTo(WzGePoint2d(7.0, 8.0)));
    EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(7.0, 8.0, 6.0)));

    // Without the annotative flag the height is the record's at every scale.
    setCurrentScale(u"1:2");
    writeAnnotativeXData(p.get(), false);
    EXPECT_EQ(p->height(), 1.25);
}

TEST_F(TextEntityTest, TextScaleDataCopyFileAndRefuseOtherClasses)
{
    const WzDbTextObjectContextDataPtr pNew = WzDbTextObjectContextData::createInstance();
    EXPECT_EQ(pNew->horizontalMode(), 0);
    EXPECT_EQ(pNew->rotation(), 0.0);
    EXPECT_TRUE(pNew->position().isEqualTo(WzGePoint2d(0.0, 0.0)));
    EXPECT_TRUE(pNew->alignmentPoint().isEqualTo(WzGePoint2d(0.0, 0.0)));

    // From a definition as from a text: the z of the points is dropped.
    const WzDbObjectPtr pDefObject =
        checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbAttributeDefinition)->createObject().get());
    auto* pDef = checkedCast<WzDbText>(pDefObject.get()).get();
    pDef->setHorizontalMode(4);
    pDef->setRotation(1.5);
    pDef->setPosition(WzGePoint3d(1.0, 2.0, 3.0));
    pDef->setAlignmentPoint(WzGePoint3d(4.0, 5.0, 3.0));
    pNew->copyContentsFrom(pDef);
    EXPECT_EQ(pNew->horizontalMode(), 4);
    EXPECT_EQ(pNew->rotation(), 1.5);
    EXPECT_TRUE(pNew->position().isEqualTo(WzGePoint2d(1.0, 2.0)));
    EXPECT_TRUE(pNew->alignmentPoint().isEqualTo(WzGePoint2d(4.0, 5.0)));

    // Data of another class as the current scale's data: refused.
    const WzDbTextPtr p = newText();
    writeAnnotativeXData(p.get(), true);
    WzDbContextDataSet* pSet = wzContextDataSet(p.get());
    const WzString collection(kWzAnnotationScalesCollection);
    pSet->addCollection(std::make_unique<WzDbContextDataList>(collection));
    const WzDbAnnotScaleObjectContextDataPtr pOther = WzDbAnnotScaleObjectContextData::createObject();
    pOther->setContext(scale(u"1:1").get());
    pOther->setIsDefault(true);
    pSet->findCollection(collection)->add(pOther.get());
    EXPECT_NE(thrownCode([&] { p->rotation(); }), 0);
}

TEST_F(TextEntityTest, CopiesTakeEveryTextFieldAndTheScaleData)
{
    const WzDbTextPtr p = newText();
    p->setNormal(WzGeVector3d(0.0, 1.0, 0.0));
    p->setPosition(WzGePoint3d(1.0, -2.0, 3.0));
    p->setAlignmentPoint(WzGePoint3d(5.0, -2.0, 3.0));
    p->setHeight(0.8);
    p->setWidthFactor(0.9);
    p->setOblique(0.1);
    p->setRotation(0.3);
    p->setTextString(WzString(u"copied"));
    p->setMirroredInY(true);
    p->setHorizontalMode(1);
    p->setVerticalMode(2);
    p->setThickness(0.25);
    addScaleData(p.get(), u"1:1", true);
    addScaleData(p.get(), u"1:2", false)->setRotation(1.0);

    const WzDbTextPtr q = newText();
    rec(q.get())->copyTextFrom(q.get(), p.get());
    const WzDbTextImpl* a = rec(p.get());
    const WzDbTextImpl* b = rec(q.get());
    EXPECT_TRUE(b->m_position.isEqualTo(a->m_position));
    EXPECT_TRUE(b->m_alignmentPoint.isEqualTo(a->m_alignmentPoint));
    EXPECT_EQ(b->m_elevation, a->m_elevation);
    EXPECT_EQ(b->m_normal, a->m_normal);
    EXPECT_EQ(b->m_height, 0.8);
    EXPECT_EQ(b->m_widthFactor, 0.9);
    EXPECT_EQ(b->m_oblique, 0.1);
    EXPECT_EQ(b->m_rotation, 0.3);
    EXPECT_EQ(b->m_textString, WzString(u"copied"));
    EXPECT_EQ(b->m_generationFlags, 4);
    EXPECT_EQ(b->m_horizontalMode, 1);
    EXPECT_EQ(b->m_verticalMode, 2);
    EXPECT_EQ(b->m_thickness, 0.25);
    const WzDbContextDataList* pList =
        wzContextDataSet(q.get())->findCollection(WzString(kWzAnnotationScalesCollection));
    ASSERT_TRUE(pList);
    ASSERT_EQ(pList->size(), 2u);
    const auto pSecond = checkedCast<WzDbTextObjectContextData>(pList->entry(1).m_pData.get());
    EXPECT_EQ(pSecond->rotation(), 1.0);
    EXPECT_TRUE(pSecond->matchesContext(scale(u"1:2").get()));
    EXPECT_TRUE(pList->entry(0).m_pData->isDefault());
}

// The audit's findings by kind; fixing repairs each.
TEST_F(TextEntityTest, AuditReportsAndRepairs)
{
    struct Case
    {
        const char* name;
        void (*spoil)(WzDbTextImpl*);
        int findings;
        const char* item;
    };
    const Case cases[] = {
        {"sound", [](WzDbTextImpl*) {}, 0, ""},
        {"oblique 355", [](WzDbTextImpl* r) { r->m_oblique = 355.0 * kEntityPi / 180.0; }, 0, ""},
        {"oblique 95", [](WzDbTextImpl* r) { r->m_oblique = 95.0 * kEntityPi / 180.0; }, 1, "ObliqueAngle (95)"},
        {"oblique -86", [](WzDbTextImpl* r) { r->m_oblique = -86.0 * kEntityPi / 180.0; }, 1, "ObliqueAngle (-86)"},
        {"height 0", [](WzDbTextImpl* r) { r->m_height = 0.0; }, 1, "Height (0)"},
        {"width -1", [](WzDbTextImpl* r) { r->m_widthFactor = -1.0; }, 1, "WidthFactor (-1)"},
        {"all three",
         [](WzDbTextImpl* r) {
             r->m_height = 1e-11;
             r->m_widthFactor = 0.0;
             r->m_oblique = 3.0;
         },
         3, "Height (1e-11)"},
    };
    m_pDb->setTEXTSIZE(0.35);
    for (const Case& c : cases)
    {
        for (bool fix : {false, true})
        {
            const WzDbTextPtr p = newText();
            p->setHeight(1.0);
            p->setTextStyle(m_pDb->getTEXTSTYLE());
            c.spoil(rec(p.get()));
            WzDbAuditInfo audit;
            audit.setFixErrors(fix);
            p->audit(&audit);
            EXPECT_EQ(audit.errorCount(), c.findings) << c.name;
            EXPECT_EQ(audit.fixCount(), fix ? c.findings : 0) << c.name;
            if (c.findings == 0) continue;
            ASSERT_FALSE(audit.reportLines().empty()) << c.name;
            EXPECT_EQ(narrow(audit.reportLines()[0].value), c.item) << c.name;
            if (!fix) continue;
            EXPECT_TRUE(rec(p.get())->m_height > 1e-10) << c.name;
            EXPECT_EQ(rec(p.get())->m_widthFactor > 1e-10, true) << c.name;
            EXPECT_LE(std::fabs(rec(p.get())->m_oblique), 85.0 * kEntityPi / 180.0) << c.name;
        }
    }
    // The repair of a height takes TEXTSIZE and says so.
    const WzDbTextPtr p = newText();
    p->setTextStyle(m_pDb->getTEXTSTYLE());
    rec(p.get())->m_height = -2.0;
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    EXPECT_EQ(rec(p.get())->m_height, 0.35);
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(narrow(audit.reportLines()[0].validation), "Not >0");
    EXPECT_EQ(narrow(audit.reportLines()[0].defaultValue), "Set to 0.35");
}

TEST_F(TextEntityTest, AuditReplacesShapeFileAndMissingStyles)
{
    // A shape-file style is no text style.
    const WzDbObjectPtr pShapeObject =
        checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbTextStyleTableRecord)->createObject().get());
    auto pShape = checkedCast<WzDbTextStyleTableRecord>(pShapeObject.get());
    pShape->setIsShapeFile(true);
    const WzDbObjectId shapeId = addSymbolRecord(m_pDb->textStyleTableId(), pShape.get(), WzString(u"shapes"));
    pShape = nullptr;
    const WzDbTextPtr p = newText();
    p->setHeight(1.0);
    p->setTextStyle(shapeId);
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(p->textStyle(), m_pDb->getTEXTSTYLE());
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(narrow(audit.reportLines()[0].defaultValue), "Set to Default");
    // A null style becomes the first style without being reported.
    const WzDbTextPtr q = newText();
    q->setHeight(1.0);
    WzDbAuditInfo quiet;
    q->audit(&quiet);
    EXPECT_EQ(quiet.errorCount(), 0);
    EXPECT_EQ(q->textStyle(), m_pDb->firstTextStyleId());
}
} // namespace text_entity_test

namespace text_entity_test
{
// Saving to a 2010 file strips strike-through codes and keeps the original
// in a round-trip record; loading puts it back when the check sum matches
// and erases only an entity the text owns.
TEST_F(TextEntityTest, StrikeThroughRoundTripsThroughTheExtensionDictionary)
{
    const WzDbTextPtr p = newText();
    p->setTextString(WzString(u"a%%Kb%%%c%%kd"));
    rec(p.get())->decomposeForSave(p.get(), 0, 29);
    EXPECT_EQ(narrow(p->textString()), "ab%%%cd");
    ASSERT_FALSE(p->extensionDictionary().isNull());
    // A line owned by the text and one owned elsewhere, named in the record.
    WzDbObjectPtr pOwnedHolder = checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbLine)->createObject().get());
    const WzDbObjectId owned = m_pDb->addObject(pOwnedHolder.get(), p->objectId());
    WzDbObjectPtr pStrangerHolder =
        checkedCast<WzDbObject>(wzDbClassDesc(WzDbClass::AcDbLine)->createObject().get());
    const WzDbObjectId stranger = m_pDb->addObject(pStrangerHolder.get(), m_pDb->modelSpaceBlockId());
    {
        const WzDbDictionaryPtr pDict =
            checkedCast<WzDbDictionary>(p->extensionDictionary().openOrThrow(WzDb::kForRead).get());
        const auto pRecord = checkedCast<WzDbXrecord>(pDict->openAt(WzString(u"ACAD_XREC_ROUNDTRIP"), WzDb::kForWrite).get());
        const WzResBufPtr pChain = pRecord->dataChain();
        ASSERT_TRUE(pChain);
        EXPECT_EQ(pChain->typeCode(), 102);
        // The check sum of "ab%%%cd", place times code.
        const char* stripped = "ab%%%cd";
        double sum = 0.0;
        for (int i = 0; stripped[i]; ++i) sum += (i + 1) * double(stripped[i]);
        EXPECT_EQ(pChain->next()->doubleValue(), sum);
        const WzResBufPtr pLast = WzResBuf::lastInChain(pChain.get());
        const WzResBufPtr p340 = WzResBuf::newBuffer(340);
        p340->setObjectIdValue(owned.handleRef().value());
        const WzResBufPtr p340b = WzResBuf::newBuffer(340);
        p340b->setObjectIdValue(stranger.handleRef().value());
        pLast->setNextBuffer(p340.get());
        p340->setNextBuffer(p340b.get());
        pRecord->setDataChain(pChain.get());
    }
    pOwnedHolder = nullptr;
    pStrangerHolder = nullptr;
    rec(p.get())->restoreAfterLoad(p.get(), 0, 33);
    EXPECT_EQ(narrow(p->textString()), "a%%Kb%%%c%%kd");
    EXPECT_TRUE(owned.isErased());
    EXPECT_FALSE(stranger.isErased());
    EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());

    // A check sum that does not match keeps the text.
    const WzDbTextPtr q = newText();
    q->setTextString(WzString(u"x%%ky"));
    rec(q.get())->decomposeForSave(q.get(), 0, 27);
    q->setTextString(WzString(u"changed"));
    rec(q.get())->restoreAfterLoad(q.get(), 0, 27);
    EXPECT_EQ(narrow(q->textString()), "changed");
    // Nothing to strip, or a 2013 file: no record.
    const WzDbTextPtr r = newText();
    r->setTextString(WzString(u"%%k"));
    rec(r.get())->decomposeForSave(r.get(), 0, 31);
    EXPECT_TRUE(r->extensionDictionary().isNull());
}

TEST_F(TextEntityTest, DxfTextsAreAlignedAfterLoadingOnlyWhenTheHostAsks)
{
    for (bool ask : {false, true})
        for (int format : {0, 1})
        {
            const WzDbTextPtr p = newText();
            p->setHeight(1.0);
            p->setTextString(WzString(u"AB"));
            p->setHorizontalMode(2);
            p->setAlignmentPoint(WzGePoint3d(5.0, 6.0, 0.0));
            rec(p.get())->m_position = WzGePoint2d(-1.0, -1.0);
            m_services.setDxfTextAdjustAlignment(ask);
            rec(p.get())->restoreAfterLoad(p.get(), format, 27);
            // Nothing measures here: a right text sits on its alignment point.
            const bool aligned = ask && format == 1;
            EXPECT_TRUE(p->position().isEqualTo(aligned ? WzGePoint3d(5.0, 6.0, 0.0) : WzGePoint3d(-1.0, -1.0, 0.0)))
                << ask << format;
        }
    m_services.setDxfTextAdjustAlignment(false);
}
} // namespace text_entity_test

namespace text_entity_test
{
// Closing an annotative text whose extension dictionary id names an object of
// another class (as a damaged file can) keeps its scale data in memory and
// reports the failure instead of throwing out of the close.
TEST_F(TextEntityTest, ClosingWithAnUnwritableScaleStorageReportsInsteadOfThrowing)
{
    const WzDbTextPtr other = newText();
    const WzDbObjectId otherId = other->objectId();
    WzDbTextPtr p = newText();
    const WzDbObjectId id = p->objectId();
    writeAnnotativeXData(p.get(), true);
    addScaleData(p.get(), u"1:1", true);
    wzContextDataSet(p.get())->setRead();
    rec(p.get())->m_extDictId = otherId;
    const std::uint64_t failures = wzDbNotificationFailureCount();
    p = WzDbTextPtr();
    EXPECT_EQ(wzDbNotificationFailureCount(), failures + 1);
    const WzDbObjectPtr pAgain = id.openOrThrow();
    ASSERT_TRUE(pAgain);
    EXPECT_FALSE(pAgain->isErased());
}
} // namespace text_entity_test

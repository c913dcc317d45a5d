// OLE item handlers: the item header and stream, the simplest handler's
// bytes, the module's handler reading type, user type and link source from
// the item's compound file, and the embedding of a picture.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "database/blockref/WzDbOle2Frame.h"
#include "database/blockref/WzOleItemInitStream.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "platform/imagefile/WzImageDecode.h"
#include "platform/ole/WzCompoundFile.h"
#include "render/ole/WzOleItemHandler.h"
#include "render/ole/WzOleItemHandlerModule.h"
#include "render/raster/HvRasterModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"
#include "tests/render/dbcontext/DbContextFixture.h"
#include "tests/support/WzTestdata.h"

namespace ole_item_handler_test
{
using wz::platform::WzCompoundFile;
using wz::platform::WzCompoundStream;
using Bytes = std::vector<std::uint8_t>;

// The OLE data of a drawing's first OLE frame: its DXF 310 groups.
Bytes oleDataOfDxf(const std::string& path)
{
    // A DXF file is pairs of lines, a group code and its value, so two lines are read per turn to
    // stay in step. A 310 value is hex text with two digits to a byte: "0A1B" gives 0x0A and 0x1B,
    // and an odd last digit is dropped. A file that can't be opened gives an empty result, which
    // the callers catch by checking the size.
    std::ifstream in(path, std::ios::binary);
    std::string code, value;
    bool inFrame = false;
    Bytes data;
    while (std::getline(in, code) && std::getline(in, value))
    {
        // Codes may be padded with blanks on the left, and binary mode keeps the carriage return,
        // so "  0\r" must become "0" before it is compared. A value of blanks alone is emptied by
        // the loop, and the erase then has nothing to remove.
        const auto trim = [](std::string& s) {
            while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
            s.erase(0, s.find_first_not_of(' '));
        };
        trim(code);
        trim(value);
        if (code == "0")
        {
            // Group 0 opens the next entity. Met inside the frame, it ends the scan, so the data
            // of a second frame are not appended to the first.
            if (inFrame) break;
            inFrame = value == "OLE2FRAME";
        }
        else if (inFrame && code == "310")
            for (std::size_t k = 0; k + 1 < value.size(); k += 2)
                data.push_back(std::uint8_t(std::stoul(value.substr(k, 2), nullptr, 16)));
    }
    return data;
}

// Reads the whole stream whatever its position and leaves it at the end. An empty stream skips the
// read, since the data pointer of an empty vector may be null.
Bytes streamBytes(WzStreamBuf* p)
{
    Bytes out(std::size_t(p->size()));
    p->rewind();
    if (!out.empty()) p->readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

// The item stream: header values, draw aspect, then the data.
Bytes itemStream(const Bytes& data, std::uint32_t aspect = 4, std::int64_t declared = -1)
{
    // These 14 bytes put the draw aspect at byte 14, the data length at byte 18 and the data at
    // byte 22. The tests below count on these offsets when they look into saved streams.
    Bytes s = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    // A negative value means the true size. The parameter is 64 bits wide so that 0xFFFFFFFF can
    // be declared as a length without being taken for the -1 default.
    const std::uint32_t n = declared < 0 ? std::uint32_t(data.size()) : std::uint32_t(declared);
    for (std::uint32_t v : {aspect, n})
        for (int k = 0; k < 4; ++k) s.push_back(std::uint8_t(v >> (8 * k)));
    s.insert(s.end(), data.begin(), data.end());
    return s;
}

// Makes the module's handler class directly, so a test can use it without the module being
// registered or started.
WzOleItemHandlerPtr moduleHandler()
{
    return WzRxObjectImpl<WzOleItemHandlerImpl, WzOleItemHandler>::createObject();
}

// The local reference to the stream ends with this call, and the vector must be writable because
// the stream is made from its plain pointer. An error thrown by load passes through to the caller,
// which the tests of cut streams depend on.
void loadInto(WzOleItemHandler* pHandler, Bytes& stream)
{
    const WzFlatMemStreamPtr p = newFlatMemStream(stream.data(), stream.size());
    pHandler->load(p.get());
}

// Keeps the low byte of each character, so the result is exact for ASCII text only. Link paths
// holding other letters are compared as UTF-16 instead.
std::string narrow(const WzString& s)
{
    std::string out;
    for (int k = 0; k < s.getLength(); ++k) out.push_back(char(s.chars()[k]));
    return out;
}

// Appends the value low byte first on any host: 0x71B239F4 becomes F4 39 B2 71.
void put32(Bytes& b, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b.push_back(std::uint8_t(v >> (8 * k)));
}

// A CompObj stream naming the user type (and, when given, its Unicode form).
Bytes compObj(const std::string& user, const std::u16string& wideUser = u"")
{
    // A fixed part of 28 bytes comes before the first string, and the bytes set here are the only
    // ones in it that are not zero.
    Bytes b(28, 0);
    b[0] = 1;
    b[2] = 0xFE;
    b[3] = 0xFF;
    // The length counts the closing zero: "Linked" has 6 characters, so 7 is written and 7 bytes
    // follow.
    put32(b, std::uint32_t(user.size() + 1));
    b.insert(b.end(), user.begin(), user.end());
    b.push_back(0);
    put32(b, 0);  // no clipboard format
    put32(b, 4);
    b.insert(b.end(), {'A', '.', 'B', 0});
    if (!wideUser.empty())
    {
        // The Unicode part starts with this fixed value, and its length counts 16-bit characters,
        // not bytes. "The Long Name" has 13 characters, so 14 is written and 28 bytes follow, the
        // closing zero included.
        put32(b, 0x71B239F4u);
        put32(b, std::uint32_t(wideUser.size() + 1));
        for (char16_t c : wideUser) b.insert(b.end(), {std::uint8_t(c), std::uint8_t(c >> 8)});
        b.insert(b.end(), {0, 0});
    }
    return b;
}

// A file moniker stream (class id first) of the path.
Bytes fileMoniker(const std::string& ansi, const std::u16string& wide, std::uint16_t anti = 0)
{
    Bytes b = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    // The 16-bit count of folder levels to climb, low byte first. With 2 and "x.doc" the link test
    // expects "..\..\x.doc".
    b.insert(b.end(), {std::uint8_t(anti), std::uint8_t(anti >> 8)});
    put32(b, std::uint32_t(ansi.size() + 1));
    b.insert(b.end(), ansi.begin(), ansi.end());
    b.push_back(0);
    b.insert(b.end(), {0xFF, 0xFF, 0xAD, 0xDE});
    b.insert(b.end(), 20, 0);
    // An empty wide path is written as a size of 0 and nothing after it, which leaves the ANSI
    // path as the only one in the moniker.
    if (wide.empty())
        put32(b, 0);
    else
    {
        // The outer size covers the inner size field (4 bytes), the two bytes after it and the
        // characters, which have no closing zero. The 13 characters of the test's path give 6 + 26
        // = 32 here and 26 in the next field.
        put32(b, std::uint32_t(6 + 2 * wide.size()));
        put32(b, std::uint32_t(2 * wide.size()));
        b.insert(b.end(), {3, 0});
        for (char16_t c : wide) b.insert(b.end(), {std::uint8_t(c), std::uint8_t(c >> 8)});
    }
    return b;
}

// An "Ole" stream: linked items carry a relative and an absolute moniker.
Bytes oleStream(bool linked, const Bytes& relative = {}, const Bytes& absolute = {})
{
    // Five 32-bit values, 20 bytes, make up the whole stream of an embedded item, and the second
    // value tells a linked one. A linked item adds its two monikers, relative first, each behind
    // its byte count, so an empty moniker is a count of 0 with no bytes.
    Bytes b;
    put32(b, 0x02000001u);
    put32(b, linked ? 1 : 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    if (linked)
    {
        put32(b, std::uint32_t(relative.size()));
        b.insert(b.end(), relative.begin(), relative.end());
        put32(b, std::uint32_t(absolute.size()));
        b.insert(b.end(), absolute.begin(), absolute.end());
    }
    return b;
}

// Only the low 16 bits of the argument go into the class id, low byte first: 0x316 starts it with
// 16 03. The other 14 bytes are the same for each id made here.
Bytes systemClass(std::uint32_t first)
{
    return {std::uint8_t(first), std::uint8_t(first >> 8), 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
}

// The fixture leaves the module map alone, so newOleItemHandler can reach the module's handler
// only in the test that starts the module itself.
class OleItemHandlerTest : public DbContextEngineTest
{
};

TEST_F(OleItemHandlerTest, TheItemOfTs1IsKeptByteForByteAndReadsAsAnEmbeddedBitmap)
{
    Bytes data = oleDataOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf");
    ASSERT_EQ(data.size(), 364672u);
    // The item begins after the 106 bytes that come first in the OLE data. That leaves 364672 -
    // 106 = 364566 bytes: 22 of item header and the 364544 of data checked below.
    Bytes item(data.begin() + 106, data.end());
    // The simplest handler writes the stream back unchanged.
    const WzOleItemHandlerPtr pSimplest = newOleItemSimplestHandler();
    loadInto(pSimplest.get(), item);
    EXPECT_EQ(pSimplest->dataSize(), 364544u);
    EXPECT_EQ(pSimplest->drawAspect(), 1u);
    const WzMemoryStreamPtr pOut = newMemoryStream();
    pSimplest->save(pOut.get());
    EXPECT_TRUE(streamBytes(pOut.get()) == item);
    EXPECT_EQ(pSimplest->userType(), WzString());

    const WzOleItemHandlerPtr pHandler = moduleHandler();
    loadInto(pHandler.get(), item);
    EXPECT_EQ(pHandler->itemType(), 2);
    EXPECT_EQ(narrow(pHandler->userType()), "Bitmap Image");
    EXPECT_TRUE(pHandler->linkPath().isEmpty());
    EXPECT_FALSE(pHandler->draw(0, WzGsDCRect{}));
    // Saved after the type, user type and link have been asked for, so the comparison also shows
    // that reading them leaves the item's bytes alone.
    const WzMemoryStreamPtr pOut2 = newMemoryStream();
    pHandler->save(pOut2.get());
    EXPECT_TRUE(streamBytes(pOut2.get()) == item);

    // The picture: the native stream holds a BMP file, the one the item's
    // bytes carry at 3,716 of the OLE data, 300 x 199 at 24 bits.
    WzCompoundFile cf;
    // The compound file starts after 106 + 22 = 128 bytes.
    ASSERT_TRUE(cf.open(data.data() + 128, data.size() - 128));
    const WzCompoundFile::Entry* pNative = cf.child(0, u"\u0001Ole10Native");
    ASSERT_NE(pNative, nullptr);
    Bytes native;
    ASSERT_TRUE(cf.readStream(*pNative, native));
    // Four length bytes come before the BMP, whose file and info headers take 14 + 40 = 54 bytes.
    // The check must stop the test on a shorter stream, because the lines below read past that
    // point.
    ASSERT_GT(native.size(), 4u + 54u);
    // The picture lies at 3716 - 128 = 3588 in the compound file, so its stream starts at 3584,
    // four bytes earlier. A compound file may scatter the sectors of a stream, so only a first
    // stretch of 512 bytes is compared in place and the rest is left to the decoder.
    EXPECT_TRUE(std::equal(native.begin() + 4, native.begin() + 4 + 512, data.begin() + 3716));
    wz::platform::WzDecodedImage image;
    ASSERT_TRUE(wz::platform::decodeBmp(native.data() + 4, native.size() - 4, kRasterImageCaps, image));
    EXPECT_EQ(image.width, 300u);
    EXPECT_EQ(image.height, 199u);
    EXPECT_EQ(image.bitsPerPixel, 24u);
}

TEST_F(OleItemHandlerTest, TypeUserTypeAndLinkComeFromTheItemsStreams)
{
    // The two paths differ in case and in one letter, so the expected link shows that the Unicode
    // path is preferred to the ANSI one.
    const Bytes path = fileMoniker("C:\\PICS\\A.BMP", u"C:\\pics\\\u00e4.bmp");
    const Bytes noClass(16, 0);
    // The expected type is 1 for a linked item, 2 for an embedded one and 3 for a static one. The
    // static cases differ from the case with no streams by their root class id, as neither has an
    // "Ole" stream. In the relative case the absolute moniker is 20 zero bytes, which carry no
    // file moniker's class id, so the link must come from the relative one. The cut CompObj of 30
    // bytes ends two bytes into the length that follows its 28-byte fixed part.
    const struct
    {
        const char* name;
        Bytes classId;
        std::vector<WzCompoundStream> streams;
        int type;
        std::string user;
        std::u16string link;
    } cases[] = {
        {"embedded", noClass, {{u"\u0001CompObj", compObj("Paint Picture")}, {u"\u0001Ole", oleStream(false)}}, 2,
         "Paint Picture", u""},
        {"embedded, Unicode user type",
         noClass,
         {{u"\u0001CompObj", compObj("Short", u"The Long Name")}, {u"\u0001Ole", oleStream(false)}},
         2,
         "The Long Name",
         u""},
        {"linked, absolute moniker",
         noClass,
         {{u"\u0001CompObj", compObj("Linked")}, {u"\u0001Ole", oleStream(true, {}, path)}},
         1,
         "Linked",
         u"C:\\pics\\\u00e4.bmp"},
        {"linked, relative ANSI moniker climbing two levels",
         noClass,
         {{u"\u0001Ole", oleStream(true, fileMoniker("x.doc", u"", 2), Bytes(20, 0))}},
         1,
         "",
         u"..\\..\\x.doc"},
        {"static picture", systemClass(0x316), {{u"\u0001CompObj", compObj("Picture (Device Independent Bitmap)")}}, 3,
         "Picture (Device Independent Bitmap)", u""},
        {"static metafile, a CompObj cut in its user type", systemClass(0x315),
         {{u"\u0001CompObj", Bytes(30, 0)}}, 3, "", u""},
        {"no streams at all", noClass, {}, 2, "", u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes cfBytes = wz::platform::buildCompoundFile(c.classId.data(), c.streams);
        ASSERT_FALSE(cfBytes.empty());
        Bytes stream = itemStream(cfBytes);
        const WzOleItemHandlerPtr p = moduleHandler();
        loadInto(p.get(), stream);
        EXPECT_EQ(p->itemType(), c.type);
        EXPECT_EQ(narrow(p->userType()), c.user);
        EXPECT_EQ(std::u16string(p->linkPath().chars(), std::size_t(p->linkPath().getLength())), c.link);
        EXPECT_EQ(p->linkName(), p->linkPath());
    }
    // Bytes that are no compound file: unreadable; no bytes: not initialised.
    Bytes junk = itemStream(Bytes(600, 0x5A));
    // One handler takes both streams in turn, so the second load also shows that an empty item
    // replaces the 600 bytes kept from the first.
    const WzOleItemHandlerPtr p = moduleHandler();
    loadInto(p.get(), junk);
    EXPECT_EQ(p->itemType(), 0);
    EXPECT_TRUE(p->userType().isEmpty());
    Bytes none = itemStream({});
    loadInto(p.get(), none);
    EXPECT_EQ(p->dataSize(), 0u);
    try
    {
        p->itemType();
        // Reached only when itemType returns; without it a missing error would go unnoticed.
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
}

TEST_F(OleItemHandlerTest, TheHeaderIsKeptAndTheDataMustBeInTheStream)
{
    // Both handlers must agree on the header and on what they refuse, so the same steps run on
    // each.
    for (const bool module : {false, true})
    {
        SCOPED_TRACE(module);
        const WzOleItemHandlerPtr p = module ? moduleHandler() : newOleItemSimplestHandler();
        // Defaults with no data: 22 bytes ending in a 32-bit 0.
        const WzMemoryStreamPtr pOut = newMemoryStream();
        p->save(pOut.get());
        EXPECT_TRUE(streamBytes(pOut.get()) == itemStream({}, 4));
        EXPECT_EQ(p->frameSetting(), 1u);
        p->setDrawAspect(1);
        const WzMemoryStreamPtr pOut1 = newMemoryStream();
        p->save(pOut1.get());
        // Byte 14 is the low byte of the draw aspect, the first field after the fixed 14 bytes.
        EXPECT_EQ(streamBytes(pOut1.get())[14], 1u);
        // Odd header values come back as read.
        Bytes odd = itemStream({9, 8, 7}, 0xDEADBEEF);
        // Bytes 0 and 13 are the first and last of the fixed part. A handler that wrote its
        // defaults instead of the values it read would fail the comparison.
        odd[0] = 0x7F;
        odd[13] = 0x80;
        loadInto(p.get(), odd);
        const WzMemoryStreamPtr pOut2 = newMemoryStream();
        p->save(pOut2.get());
        EXPECT_TRUE(streamBytes(pOut2.get()) == odd);
        // A size past the bytes left (up to 2^32 - 1) is refused before
        // anything is made for it; the data kept stay.
        for (const std::uint32_t declared : {4u, 0xFFFFFFFFu})
        {
            // Three bytes follow the header. 4 is the smallest length that must be refused, and
            // 0xFFFFFFFF would wrap round if 22 were added to it in 32 bits.
            Bytes cut = itemStream({1, 2, 3}, 4, declared);
            try
            {
                loadInto(p.get(), cut);
                ADD_FAILURE() << declared;
            }
            catch (const WzError& e)
            {
                EXPECT_EQ(e.code(), eUnexpectedEndOfFile);
            }
            // 3 is the size of the odd item loaded above, which the refused load must not have
            // replaced.
            EXPECT_EQ(p->dataSize(), 3u);
        }
        // The pointer starts out holding an object, so finding it empty afterwards shows that
        // rasterImage clears its argument as well as returning false.
        WzRxObjectPtr pImage(newMemoryStream().get());
        EXPECT_FALSE(p->rasterImage(pImage));
        EXPECT_FALSE(pImage);
    }
}

TEST_F(OleItemHandlerTest, TheClassMakesTheModulesHandlerOnlyWhileTheModuleRuns)
{
    ASSERT_NE(WzOleItemHandler::desc(), nullptr);
    // No module in this process's map: the simplest handler.
    const WzOleItemHandlerPtr pPlain = newOleItemHandler();
    ASSERT_TRUE(pPlain);
    EXPECT_EQ(pPlain->dynamicClass(), WzOleItemHandlerBase::desc());
    EXPECT_EQ(dynamic_cast<WzOleItemHandlerImpl*>(pPlain.get()), nullptr);
    EXPECT_FALSE(pPlain->draw(0, WzGsDCRect{}));
    EXPECT_TRUE(pPlain->userType().isEmpty() && pPlain->linkPath().isEmpty() && pPlain->linkName().isEmpty());
    {
        // The handler is declared after the module and so is released first, while the module
        // object still exists, though uninitApp has already run.
        WzRxStaticModule<WzOleItemHandlerModuleImpl> module(WzOleItemHandlerModuleImpl::kModuleName);
        module.initApp();
        const WzOleItemHandlerPtr p = newOleItemHandler();
        EXPECT_NE(dynamic_cast<WzOleItemHandlerImpl*>(p.get()), nullptr);
        module.uninitApp();
    }
    // Once the module has stopped, the class must answer the plain creating function; otherwise
    // the next creation would still call into the module.
    EXPECT_EQ(WzOleItemHandler::desc()->constructorFunction(), &createOleItemHandler);
    EXPECT_EQ(dynamic_cast<WzOleItemHandlerImpl*>(newOleItemHandler().get()), nullptr);
}

TEST_F(OleItemHandlerTest, AnEmbeddedPictureOpensWithItsThreeStreamsAndItsPixels)
{
    // 3 x 2 at 24 bits, rows padded to 12 bytes.
    wz::platform::WzDecodedImage picture;
    picture.width = 3;
    picture.height = 2;
    picture.bitsPerPixel = 24;
    picture.lineBytes = 12;
    // The 24 bytes run 1, 12, 23 up to 254 and all differ, row padding included, so a swapped row,
    // channel or padding byte would show in the final comparison.
    for (int k = 0; k < 24; ++k) picture.pixels.push_back(std::uint8_t(k * 11 + 1));
    // Copied now, because the picture is moved into the raster image on the next line and its
    // pixels can't be relied on after that.
    const Bytes pixels = picture.pixels;
    const WzRxObjectPtr pImage(WzRxObjectImpl<WzHvGiRasterImage>::createObject(std::move(picture)).get());
    const WzOleItemHandlerPtr p = moduleHandler();
    ASSERT_TRUE(p->embedRaster(pImage));
    EXPECT_EQ(p->drawAspect(), 1u);
    EXPECT_EQ(p->itemType(), 2);
    // The stored name is "PBrush"; the class's full name is answered.
    EXPECT_EQ(narrow(p->userType()), "Bitmap Image");
    const WzMemoryStreamPtr pOut = newMemoryStream();
    p->save(pOut.get());
    const Bytes saved = streamBytes(pOut.get());
    ASSERT_GT(saved.size(), 22u);
    WzCompoundFile cf;
    ASSERT_TRUE(cf.open(saved.data() + 22, saved.size() - 22));
    const std::uint8_t paintbrush[16] = {0x0A, 0, 3, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    EXPECT_EQ(std::memcmp(cf.root().classId, paintbrush, 16), 0);
    Bytes native, compObjBytes, ole;
    ASSERT_TRUE(cf.child(0, u"\u0001Ole10Native") && cf.readStream(*cf.child(0, u"\u0001Ole10Native"), native));
    ASSERT_TRUE(cf.child(0, u"\u0001CompObj") && cf.readStream(*cf.child(0, u"\u0001CompObj"), compObjBytes));
    ASSERT_TRUE(cf.child(0, u"\u0001Ole") && cf.readStream(*cf.child(0, u"\u0001Ole"), ole));
    EXPECT_EQ(compObjBytes.size(), 77u);
    EXPECT_EQ(ole.size(), 20u);
    // 54 + 2 rows of 12: the length field counts the BMP and 10 bytes more.
    ASSERT_EQ(native.size(), 4u + 78u + 10u);
    // The length is put together low byte first: 88 is stored as 58 00 00 00.
    EXPECT_EQ(native[0] | native[1] << 8 | native[2] << 16 | native[3] << 24, 78 + 10);
    wz::platform::WzDecodedImage back;
    // The BMP starts after the four length bytes, and its 78 bytes are passed without the 10 that
    // follow them.
    ASSERT_TRUE(wz::platform::decodeBmp(native.data() + 4, 78, kRasterImageCaps, back));
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_TRUE(back.pixels == pixels);
    // Nothing to embed: false, the item unchanged.
    EXPECT_FALSE(p->embedRaster(WzRxObjectPtr()));
    EXPECT_EQ(p->dataSize(), saved.size() - 22);
}
} // namespace ole_item_handler_test

namespace ole_frame_handler_test
{
using ole_item_handler_test::Bytes;

// Returns 0 when the call throws nothing, so comparing the result with an error code also fails on
// a missing error. Exceptions of other types pass through to the test.
int thrownCodeOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return 0;
}

// The map is handed over as a plain pointer with no length, so the table has static storage and
// closes with a null entry.
const WzStaticModuleEntry kHandlerModule[] = {
    {WzOleItemHandlerModuleImpl::kModuleName, &wzCreateStaticModule<WzOleItemHandlerModuleImpl>}, {nullptr, nullptr}};

class OleFrameHandlerTest : public DbContextEngineTest
{
protected:
    // The module map outlasts a single test, so a table left in it would change which handler
    // later tests get. This runs after a failed ASSERT too, which a reset at the end of a test
    // body would not.
    void TearDown() override
    {
        setStaticModuleMap(nullptr);
        DbContextEngineTest::TearDown();
    }
    // The first OLE frame of the drawing's model space.
    static WzDbOle2FramePtr firstFrame(WzDbDatabase* pDb)
    {
        // Gives an empty pointer when the block holds no OLE frame. The pointer returned has its
        // own reference to the frame, so it stays valid after the local one is gone.
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pSpace.get());
        if (!pBlock) return WzDbOle2FramePtr();
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr p = it->objectId().openOrThrow(WzDb::kForRead);
            if (auto* pFrame = dynamic_cast<WzDbOle2Frame*>(p.get())) return WzDbOle2FramePtr(pFrame);
        }
        return WzDbOle2FramePtr();
    }
};

// TS1's frame, read from DWG and DXF, holds a handler of the class as it
// stands: the module's while it runs, else the simplest; both write the OLE
// data back byte for byte.
TEST_F(OleFrameHandlerTest, Ts1sFrameHoldsAHandlerThatWritesItsDataBack)
{
    const Bytes data = ole_item_handler_test::oleDataOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf");
    ASSERT_EQ(data.size(), 364672u);
    for (const bool withModule : {false, true})
        for (const char* path : {"drawings/2000/TS1.dwg", "drawings/2000/TS1.dxf"})
        {
            SCOPED_TRACE(std::string(path) + (withModule ? " with the module" : " without it"));
            // Set before the drawing is read, because a frame record has its handler from the
            // moment it is made; changing the map later would not replace it.
            setStaticModuleMap(withModule ? kHandlerModule : nullptr);
            const WzDbDatabasePtr pDb = readDrawing(path);
            ASSERT_TRUE(pDb);
            const WzDbOle2FramePtr pFrame = firstFrame(pDb.get());
            ASSERT_TRUE(pFrame);
            const WzOleItemHandlerPtr pHandler = pFrame->itemHandler();
            ASSERT_TRUE(pHandler);
            EXPECT_EQ(dynamic_cast<WzOleItemHandlerImpl*>(pHandler.get()) != nullptr, withModule);
            EXPECT_EQ(pHandler->frameSetting(), std::uint32_t(pFrame->outputQuality()));
            // DWG files keep no item type: the simplest handler knows none.
            const bool dxf = std::string(path).ends_with(".dxf");
            // The condition groups as (withModule || dxf), so only a DWG file read without the
            // module expects 0.
            EXPECT_EQ(pFrame->itemType(), withModule || dxf ? 2 : 0);
            if (withModule)
            {
                EXPECT_EQ(ole_item_handler_test::narrow(pFrame->userType()), "Bitmap Image");
            }
            const WzArray<std::uint8_t> written = pFrame->oleData();
            ASSERT_EQ(written.length(), data.size());
            EXPECT_TRUE(std::equal(data.begin(), data.end(), written.asArrayPtr()));
        }
}

// Item parts a handler does not read exactly stay as the file's bytes.
TEST_F(OleFrameHandlerTest, ItemPartsTheHandlerCannotTakeStayAsBytes)
{
    const Bytes item = ole_item_handler_test::itemStream(Bytes(40, 0x5A));
    struct Case
    {
        const char* what;
        Bytes part;
        bool handler;
    };
    // The three bytes lie after the 40 that the item declares, so a handler that wrote back only
    // what it had read would lose them.
    Bytes longer = item;
    longer.insert(longer.end(), {1, 2, 3});
    const Case cases[] = {
        {"exact", item, true},
        {"data size past the part", ole_item_handler_test::itemStream(Bytes(40, 1), 4, 0xFFFFFFFFll), false},
        {"bytes after the data", longer, false},
        {"shorter than the item header", Bytes(21, 9), false},
        {"no item part", Bytes(), false},
    };
    for (const Case& c : cases)
    {
        // Zeros take the place of the head that comes before the item, and the part under test
        // follows directly.
        Bytes oleData(WzDbOle2FrameImpl::kHeadBytes, 0);
        oleData.insert(oleData.end(), c.part.begin(), c.part.end());
        WzDbOle2FrameImpl record;
        // A new record already has a handler, so an empty pointer after the read means that
        // readItemData dropped it.
        ASSERT_TRUE(record.m_pHandler) << c.what;
        // Reading succeeds even where no handler can take the part; the bytes are then kept as
        // they are, and writing must give them back, head included.
        ASSERT_TRUE(record.readItemData(oleData.data(), oleData.size())) << c.what;
        EXPECT_EQ(bool(record.m_pHandler), c.handler) << c.what;
        WzArray<std::uint8_t> written;
        record.writeItemData(written, false);
        ASSERT_EQ(written.length(), oleData.size()) << c.what;
        EXPECT_TRUE(std::equal(oleData.begin(), oleData.end(), written.asArrayPtr())) << c.what;
    }
}

// A DWG bit stream of one version over the drawing; references go as
// handles, as a file's do.
class RoundTripDwgFiler : public WzDwgStream
{
public:
    // The database is kept as a plain pointer, so it must outlive the filer.
    RoundTripDwgFiler(int version, WzDbDatabase* pDb) : m_version(version), m_pDb(pDb) {}
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }
    // The writing side gives each of the four kinds of reference its own code, 3 to 6. The reading
    // side looks only at the handle, so the kind depends on the fields being read in the order
    // they were written.
    void writeSoftOwnershipId(const WzDbObjectId& id) override { writeRef(3, id); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { writeRef(4, id); }
    void writeSoftPointerId(const WzDbObjectId& id) override { writeRef(5, id); }
    void writeHardPointerId(const WzDbObjectId& id) override { writeRef(6, id); }
    WzDbObjectId readSoftOwnershipId() override { return readRef(); }
    WzDbObjectId readHardOwnershipId() override { return readRef(); }
    WzDbObjectId readSoftPointerId() override { return readRef(); }
    WzDbObjectId readHardPointerId() override { return readRef(); }

private:
    void writeRef(int code, const WzDbObjectId& id)
    {
        // A null id goes out as handle 0, which readRef turns back into a null id.
        writeHandleWithCode(std::uint8_t(code), id.isNull() ? 0 : id.handleRef().value());
    }
    WzDbObjectId readRef()
    {
        const std::uint64_t h = readHandle();
        return h ? m_pDb->objectIdForHandle(WzDbHandle(h), false) : WzDbObjectId();
    }
    int m_version;
    WzDbDatabase* m_pDb;
};

// TS1's frame written as DWG and DXF of several releases and read back, with
// and without the handler module: the OLE data come back byte for byte, and
// the frame answers the same item type, user type and output quality.
TEST_F(OleFrameHandlerTest, Ts1sFrameSurvivesDwgAndDxfOfSeveralReleases)
{
    const Bytes data = ole_item_handler_test::oleDataOfDxf(std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf");
    ASSERT_EQ(data.size(), 364672u);
    for (const bool withModule : {false, true})
    {
        setStaticModuleMap(withModule ? kHandlerModule : nullptr);
        const WzDbDatabasePtr pDb = readDrawing("drawings/2000/TS1.dxf");
        ASSERT_TRUE(pDb);
        WzDbOle2FramePtr pRead = firstFrame(pDb.get());
        ASSERT_TRUE(pRead);
        const WzDbObjectId id = pRead->objectId();
        // These values from the first read are the reference for all eight rounds. Each round
        // reads into the same frame, so a loss in one would carry over into the next.
        const int type = pRead->itemType(), quality = pRead->outputQuality();
        const WzString user = pRead->userType();
        EXPECT_EQ(type, 2);
        // Released before the loop, which opens the same frame for write.
        pRead = WzDbOle2FramePtr();
        for (const int version : {19, 23, 27, 33})
            for (const bool dxf : {false, true})
            {
                SCOPED_TRACE(std::to_string(version) + (dxf ? " DXF" : " DWG") + (withModule ? " with the module" : ""));
                const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
                auto* pFrame = dynamic_cast<WzDbOle2Frame*>(pObject.get());
                ASSERT_TRUE(pFrame);
                if (dxf)
                {
                    WzDxfGroupFiler f;
                    f.setDatabase(pDb.get());
                    f.setFileVersion(version);
                    pFrame->writeDxfFields(&f);
                    // The group 0 string stands where the next object would begin in a file and so
                    // ends the frame's fields for the reader. The rewind must follow it, as
                    // reading goes on from the current position.
                    f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
                    f.rewind();
                    ASSERT_EQ(pFrame->readDxfFields(&f), eOk);
                }
                else
                {
                    WzUInt8Array bytes;
                    RoundTripDwgFiler w(version, pDb.get());
                    w.openWrite(bytes);
                    pFrame->writeDwgFields(&w);
                    // The writer is closed before the bytes are read. Reader and writer get the
                    // same version, or fields that depend on it would be read out of step.
                    w.closeWrite();
                    RoundTripDwgFiler r(version, pDb.get());
                    r.openRead(bytes);
                    ASSERT_EQ(pFrame->readDwgFields(&r), eOk);
                }
                EXPECT_EQ(bool(pFrame->itemHandler()), true);
                const WzArray<std::uint8_t> written = pFrame->oleData();
                ASSERT_EQ(written.length(), data.size());
                EXPECT_TRUE(std::equal(data.begin(), data.end(), written.asArrayPtr()));
                // DWG files keep no item type or user type: the simplest
                // handler reads none, the module's reads them from the item.
                if (withModule || dxf)
                {
                    EXPECT_EQ(pFrame->itemType(), type);
                    EXPECT_EQ(pFrame->userType(), user);
                }
                EXPECT_EQ(pFrame->outputQuality(), quality);
            }
    }
}

TEST_F(OleFrameHandlerTest, TheItemStreamNamesItsFrameAndReadsOnlyItsBytes)
{
    std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
    // The last argument is the error that a read past the end throws, as the sixth read below
    // shows.
    WzStaticRxObject<WzOleItemInitStream> stream(bytes, 5, WzDbObjectId(), eObjectImproperlyRead);
    ASSERT_NE(WzOleItemInitStream::desc(), WzStreamBuf::desc());
    // A successful query adds a reference, which the next line gives back.
    EXPECT_EQ(stream.queryProtocol(WzOleItemInitStream::desc()), &stream);
    stream.releaseReference();
    std::uint8_t out[4];
    stream.readBytes(out, 4);
    EXPECT_EQ(stream.readByte(), 5);
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(thrownCodeOf([&] { stream.readByte(); }), eObjectImproperlyRead);
    // The stream only runs forward: seeking is refused even to its start, and so is writing, each
    // with an error other than the one for running out of bytes.
    EXPECT_EQ(thrownCodeOf([&] { stream.seek(0, kSeekFromStart); }), eNotApplicable);
    EXPECT_EQ(thrownCodeOf([&] { stream.writeByte(1); }), eNotApplicable);
}
} // namespace ole_frame_handler_test

/*
 * Keeps the record behind an image placed in a drawing: the name of its file, the name it was last
 * found under, the loaded picture and the sizes taken from it. A name comes in through
 * setSourceFileName or through the filing rows, is searched for by the host services, and is then
 * given to a loader found at run time in the class dictionary. The load state lives in m_loaded,
 * m_loadFailed and m_image together, and image() reads all three to decide whether to try the
 * file. Closing, erasing and handing over the object keep the name's file tracking in step with
 * it.
 */
#include "database/raster/WzDbRasterImageDef.h"

#include <cmath>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiRasterImageLoaderPE.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileSearch.h"
#include "runtime/objects/WzRxDictionary.h"

WZ_DB_DEFINE_MEMBERS(WzDbRasterImageDef, WzDbObject, AcDbRasterImageDef)
WZ_DB_DEFINE_CREATOR(AcDbRasterImageDef, &WzDbRasterImageDef::pseudoConstructor)

namespace
{
WzDbRasterImageDefImpl* imageDefImpl(const WzDbRasterImageDef* p)
{
    return static_cast<WzDbRasterImageDefImpl*>(WzDbObjectImpl::getImpl(p));
}

// The loader the drawing context of a database attaches to its class: the
// graphics side registers it, the definition only finds it by name.
const WzGiRasterImageLoaderPE* registeredImageLoader()
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    // With no class dictionary or no loader class registered there is no loader, and loadImage
    // then ends as a failed load.
    if (!pDict || !WzGiRasterImageLoaderPE::desc()) return nullptr;
    const WzRxObjectPtr pEntry = pDict->getAt(WzString(u"WzGiContextForDbDatabase"));
    const WzRxClass* pClass = dynamic_cast<const WzRxClass*>(pEntry.get());
    if (!pClass) return nullptr;
    const WzRxObjectPtr pExt = pClass->protocolExtension(WzGiRasterImageLoaderPE::desc());
    return dynamic_cast<const WzGiRasterImageLoaderPE*>(pExt.get());
}
// A name read from a file enters the drawing's file dependency list; other
// filers (undo, copies) only store it.
void storeReadFileName(WzDbRasterImageDefImpl* p, const WzDbFiler* pFiler, const WzString& name)
{
    // The record's own database goes first; the filer's stands in while the record has none.
    WzDbDatabase* pDb = p->m_pDatabase ? p->m_pDatabase : pFiler->database();
    p->m_sourceFile.setTrackedFileName(name, pDb, pFiler->kind() == WzDbFiler::FileFiler);
}

// What the definition's table files: its record, and the names as filed,
// stored into the record only when the whole read was taken.
struct ImageDefFiling
{
    WzDbRasterImageDefImpl& impl;
    const WzDbRasterImageDef* pDef;
    WzString fileName{};
    WzString activeName{};
    // Stays false when the DXF input carries no group 1, and store() then leaves both names in the
    // record as they were.
    bool bNamed = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

struct ImageDefFileName
{
    static void readDwg(WzDbDwgFiler* pFiler, ImageDefFiling& r)
    {
        r.fileName = pFiler->readString();
        r.bNamed = true;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ImageDefFiling& r)
    {
        pFiler->writeString(r.impl.m_sourceFile.fileName());
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ImageDefFiling& r)
    {
        if (code != 1) return false;
        r.fileName = pFiler->readStringValue();
        r.bNamed = true;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ImageDefFiling& r)
    {
        pFiler->writeString(1, r.impl.m_sourceFile.fileName());
    }
};

// Only an undo record keeps the name the file was last found under.
struct ImageDefActiveName
{
    // Reading and writing each move the filer by one string, so both must run under the same
    // condition or the fields after this one are read out of step.
    static void readDwg(WzDbDwgFiler* pFiler, ImageDefFiling& r) { r.activeName = pFiler->readString(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ImageDefFiling& r)
    {
        pFiler->writeString(r.impl.m_activeFileName);
    }
};

// The name read enters the record (and, from a file, the drawing's file
// dependencies); the active name is the name itself unless an undo record
// kept one.
struct ImageDefStoreName
{
    static void store(const WzDbFiler* pFiler, ImageDefFiling& r, bool keptActiveName)
    {
        if (!r.bNamed) return;
        storeReadFileName(&r.impl, pFiler, r.fileName);
        // The source name has to be stored first, because the active name is copied from it here.
        // No search happens at this point; loadImage replaces the active name with the one it
        // finds.
        r.impl.m_activeFileName = keptActiveName ? r.activeName : r.impl.m_sourceFile.fileName();
    }
    static void readDwg(WzDbDwgFiler* pFiler, ImageDefFiling& r)
    {
        // Takes nothing from the filer itself. For an undo filer r.activeName must already have
        // been read, so this step has to come after that field.
        store(pFiler, r, pFiler->kind() == WzDbFiler::UndoFiler);
    }
    static WzResult endDxf(WzDbDxfFiler* pFiler, ImageDefFiling& r)
    {
        store(pFiler, r, false);
        return eOk;
    }
};

// A wblock copy takes the owning image dictionary along.
struct ImageDefWblockOwner
{
    static void writeDwg(WzDbDwgFiler* pFiler, const ImageDefFiling& r)
    {
        pFiler->addReference(r.pDef->ownerId(), WzDb::kHardPointerRef);
    }
};

// The rows of WzDbRasterImageDef.fields.def as one visit.
#define WZ_ROWS ImageDefFieldRows
#define WZ_ROWS_TABLE "database/raster/WzDbRasterImageDef.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace


WzResult WzDbRasterImageDefImpl::loadImage(WzDbDatabase* pDb)
{
    // A held picture ends the call before any search, so a changed file is read again only after
    // unload().
    if (m_image) return eOk;
    // Set before the outcome is known: m_loaded says that a load was asked for, m_loadFailed how
    // it went. After a failure isLoaded() therefore answers true.
    m_loaded = true;
    // A copy, since m_activeFileName is overwritten below while the loader still needs the name
    // that was searched for. If the search finds nothing the active name becomes empty, and the
    // next attempt starts from the source name again.
    const WzString name = m_activeFileName.isEmpty() ? m_sourceFile.fileName() : m_activeFileName;
    // Only the confined search: a name the drawing gives is never opened as
    // it stands.
    WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
    m_activeFileName = (pHost && !name.isEmpty()) ? pHost->findFile(name, pDb, kEmbeddedImageFile) : WzString();
    try
    {
        const WzGiRasterImageLoaderPE* pLoader = m_activeFileName.isEmpty() ? nullptr : registeredImageLoader();
        if (pLoader)
        {
            // The loader searches the name again the same way, never taking
            // it as it stands.
            const WzRxObjectPtr pLoaded = pLoader->loadImageFile(name, pDb, kEmbeddedImageFile);
            if (auto* pImage = dynamic_cast<WzGiRasterImage*>(pLoaded.get())) attachImage(pImage);
        }
    }
    catch (const WzError& error)
    {
        // Only a WzError is turned into a result code; other exceptions pass through to the
        // caller.
        m_loadFailed = true;
        return error.code();
    }
    // A file not found, a missing loader and a loader that gives no raster image all end here with
    // m_image null, and all answer eInvalidInput.
    m_loadFailed = !m_image;
    return m_image ? eOk : eInvalidInput;
}

// Null drops the picture but keeps the sizes and m_loaded, so size() still answers with the last
// known pixels.
void WzDbRasterImageDefImpl::attachImage(WzGiRasterImage* pImage)
{
    if (pImage != m_image.get()) m_image = WzGiRasterImagePtr(pImage);
    if (!pImage) return;
    m_loaded = true;
    m_imageSize[0] = double(pImage->pixelWidth());
    m_imageSize[1] = double(pImage->pixelHeight());
    // Both directions get 1 / width, which makes the image one unit wide with square pixels: 200
    // by 100 pixels give 0.005 each way, an image of 1 by 0.5. A zero width gives 0 instead of a
    // division by zero.
    const double width = m_imageSize[0];
    if (std::fabs(width) > 1e-10)
        m_pixelSize[0] = m_pixelSize[1] = 1.0 / width;
    else
        m_pixelSize[0] = m_pixelSize[1] = 0.0;
}

WzDbRasterImageDef::WzDbRasterImageDef(WzDbRasterImageDefImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbRasterImageDef> WzDbRasterImageDef::createObject()
{
    return wzCreateObjectWithImpl<WzDbRasterImageDef, WzDbRasterImageDefImpl>();
}

WzRxObjectPtr WzDbRasterImageDef::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// The flag only selects which open mode is demanded; the record's load state changes either way.
WzResult WzDbRasterImageDef::load(bool modifyDatabase)
{
    if (modifyDatabase)
        requireWriteOpen();
    else
        requireReadOpen();
    return imageDefImpl(this)->loadImage(database());
}

void WzDbRasterImageDef::unload(bool modifyDatabase)
{
    requireReadOpen();
    WzDbRasterImageDefImpl* p = imageDefImpl(this);
    // With nothing to unload the call returns before it asks for write access, so an object open
    // for reading is enough here even with modifyDatabase set.
    if (!p->m_loaded && !p->m_image) return;
    if (modifyDatabase) requireWriteOpen();
    // With m_loaded cleared, image(true) will not bring the picture back; that takes load() or
    // setImage(). The names and sizes stay.
    p->m_loaded = false;
    p->m_loadFailed = false;
    p->m_image = WzGiRasterImagePtr();
}

bool WzDbRasterImageDef::isLoaded() const
{
    requireReadOpen();
    return imageDefImpl(this)->m_loaded;
}

WzGeVector2d WzDbRasterImageDef::size() const
{
    requireReadOpen();
    const WzDbRasterImageDefImpl* p = imageDefImpl(this);
    return WzGeVector2d(p->m_imageSize[0], p->m_imageSize[1]);
}

WzGeVector2d WzDbRasterImageDef::pixelSize() const
{
    requireReadOpen();
    const WzDbRasterImageDefImpl* p = imageDefImpl(this);
    return WzGeVector2d(p->m_pixelSize[0], p->m_pixelSize[1]);
}

// Holds until the next picture is attached, which computes both values anew from its width.
void WzDbRasterImageDef::setPixelSize(const WzGeVector2d& size)
{
    requireWriteOpen();
    imageDefImpl(this)->m_pixelSize[0] = size.x;
    imageDefImpl(this)->m_pixelSize[1] = size.y;
}

std::uint8_t WzDbRasterImageDef::resolutionUnits() const
{
    requireReadOpen();
    return imageDefImpl(this)->m_resolutionUnits;
}

void WzDbRasterImageDef::setResolutionUnits(std::uint8_t units)
{
    requireWriteOpen();
    imageDefImpl(this)->m_resolutionUnits = units;
}

WzGiRasterImagePtr WzDbRasterImageDef::image(bool load)
{
    requireReadOpen();
    WzDbRasterImageDefImpl* p = imageDefImpl(this);
    // Loads on demand only where a load was asked for before and has not failed, as after
    // setImage(nullptr) on a loaded definition. A failed file is not tried again at each call. The
    // result code is dropped; a null pointer tells the caller.
    if (load && p->m_loaded && !p->m_loadFailed && !p->m_image) p->loadImage(database());
    return p->m_image;
}

void WzDbRasterImageDef::setImage(WzGiRasterImage* pImage, bool modifyDatabase)
{
    if (modifyDatabase)
        requireWriteOpen();
    else
        requireReadOpen();
    imageDefImpl(this)->attachImage(pImage);
}

WzString WzDbRasterImageDef::sourceFileName() const
{
    requireReadOpen();
    return imageDefImpl(this)->m_sourceFile.fileName();
}

WzString WzDbRasterImageDef::activeFileName() const
{
    requireReadOpen();
    return imageDefImpl(this)->m_activeFileName;
}

bool WzDbRasterImageDef::loadFailed() const
{
    requireReadOpen();
    return imageDefImpl(this)->m_loadFailed;
}

// The name is stored even when the file is not found, so eFileAccessError does not mean that
// nothing changed. A picture already held stays in place.
WzResult WzDbRasterImageDef::setSourceFileName(const WzString& name)
{
    requireWriteOpen();
    WzDbRasterImageDefImpl* p = imageDefImpl(this);
    WzDbDatabase* pDb = database();
    WzDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
    // Without a database there is no drawing folder to confine the name to:
    // nothing is looked up.
    p->m_activeFileName = pHost ? pHost->findFile(name, pDb, kEmbeddedImageFile) : WzString();
    // Setting the same name again only refreshes the active name. A different one also clears
    // m_loadFailed, so that image(true) may try the new file.
    if (name != p->m_sourceFile.fileName())
    {
        p->m_sourceFile.setTrackedFileName(name, pDb, true);
        p->m_loadFailed = false;
    }
    return p->m_activeFileName.isEmpty() ? eFileAccessError : eOk;
}

void WzDbRasterImageDef::subClose()
{
    WzDbRasterImageDefImpl* p = imageDefImpl(this);
    // Catches a name that was stored without being registered, such as one read by an undo or copy
    // filer. It runs before the base class closes the object.
    if (!p->m_sourceFile.fileName().isEmpty() && !p->m_sourceFile.isRegistered())
        p->m_sourceFile.registerTrackedFileName(database());
    WzDbObject::subClose();
}

WzResult WzDbRasterImageDef::subErase(bool erasing)
{
    // The flag is passed on as it is, so erasing and bringing back reach the tracking with
    // opposite values.
    imageDefImpl(this)->m_sourceFile.trackFileName(erasing, database());
    return WzDbObject::subErase(erasing);
}

void WzDbRasterImageDef::subHandOverTo(WzDbObject* pNew)
{
    // The same value as for an erase: this object gives up its tracked name when another takes its
    // place.
    imageDefImpl(this)->m_sourceFile.trackFileName(true, database());
    WzDbObject::subHandOverTo(pNew);
}

// Looks up without creating: a null id means that the named objects dictionary did not open as a
// dictionary or has no such entry. A null database throws.
WzDbObjectId WzDbRasterImageDef::imageDictionary(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(pNamed.get());
    return pDict ? pDict->getAt(WzString(u"ACAD_IMAGE_DICT")) : WzDbObjectId();
}

// Opens the named objects dictionary for writing even when the entry exists, and throws if that
// fails. Repeated calls answer the same id, since a new dictionary is added only where the lookup
// gave null.
WzDbObjectId WzDbRasterImageDef::createImageDictionary(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(pNamed.get());
    WzDbObjectId id = pDict->getAt(WzString(u"ACAD_IMAGE_DICT"));
    if (id.isNull())
    {
        const WzDbDictionaryPtr pNew = WzDbDictionary::createObject();
        id = pDict->setAt(WzString(u"ACAD_IMAGE_DICT"), pNew.get());
    }
    return id;
}

const WzRxClass* WzDbRasterImageDef::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// The image definition's filing for its entry points (WzDbFiledClass.h).
struct ImageDefFiledClass
{
    using Impl = WzDbRasterImageDefImpl;
    using Rows = ImageDefFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbRasterImageDef";
    // Each filing starts with empty names and bNamed false. The result refers to the record and
    // the object without owning them, so it must not outlive either.
    static ImageDefFiling filed(WzDbRasterImageDefImpl* pImpl, const WzDbRasterImageDef* pSelf)
    {
        return ImageDefFiling{*pImpl, pSelf};
    }
};
} // namespace

WZ_FILED_OBJECT(WzDbRasterImageDef, WzDbObject, ImageDefFiledClass)

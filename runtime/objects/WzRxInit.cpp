#include "runtime/objects/WzRxInit.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "runtime/values/WzBigInteger.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzEdCommandStack.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzFontServices.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/host/WzGsModule.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxOverrule.h"
#include "runtime/objects/WzRxProtocolReactors.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

namespace
{
// Every class the runtime registers at start-up. Classes whose interfaces live
// in this library register through their own rxInit; the others (interfaces
// of the graphics, plot style, font, selection and text-file subsystems) are
// registered here by name until their subsystems take the entry over.
struct KernelClass
{
    const char16_t* name;
    void (*init)();
    void (*uninit)();
    WzRxClass* (*desc)();
    const char16_t* parent;  // by-name entries only
};

#define WZ_REAL(C) {u"" #C, &C::rxInit, &C::rxUninit, &C::desc, nullptr}
#define WZ_NAMED(C, P) {u"" #C, nullptr, nullptr, nullptr, u"" #P}

const KernelClass kKernelClasses[] = {
    WZ_REAL(WzRxClass), WZ_REAL(WzRxIterator), WZ_REAL(WzRxDictionaryIterator), WZ_REAL(WzRxDictionary),
    WZ_REAL(FilePx), WZ_REAL(TFSQL), WZ_REAL(RxFS), WZ_REAL(WzRxModule), WZ_REAL(WzRxDLinkerReactor),
    WZ_REAL(WzRxDynamicLinker), WZ_REAL(WzEdCommandContext), WZ_REAL(WzEdCommand),
    WZ_REAL(WzEdCommandStackReactor), WZ_REAL(GroupHolder), WZ_REAL(WzEdCommandStack),
    WZ_REAL(WzStreamBuf), WZ_REAL(WzMemoryStream), WZ_REAL(WzFlatMemStream), WZ_REAL(WzRxOverrule),
    WZ_REAL(WzRxProtocolReactor), WZ_REAL(WzRxProtocolReactorIterator), WZ_REAL(WzRxProtocolReactorList),
    WZ_REAL(WzRxProtocolReactorListIterator), WZ_REAL(WzRxProtocolReactorManager),
    WZ_REAL(WzRxProtocolReactorManagerFactory),
    WZ_NAMED(WzEdUserIO, WzRxObject), WZ_NAMED(WzEdBaseUserIO, WzEdUserIO),
    WZ_NAMED(WzEdInputTracker, WzRxObject), WZ_NAMED(WzEdIntegerTracker, WzEdInputTracker),
    WZ_NAMED(WzEdRealTracker, WzEdInputTracker), WZ_NAMED(WzEdStringTracker, WzEdInputTracker),
    WZ_NAMED(WzEdPointTracker, WzEdInputTracker), WZ_NAMED(WzEdPointDefTracker, WzEdPointTracker),
    WZ_NAMED(WzEdColorTracker, WzEdInputTracker), WZ_NAMED(WzSSetTracker, WzEdInputTracker),
    WZ_NAMED(WzGiContext, WzRxObject), WZ_NAMED(WzGiMetafile, WzRxObject),
    WZ_NAMED(WzGiRasterImage, WzRxObject), WZ_NAMED(WzGiRasterImageParam, WzGiRasterImage),
    WZ_NAMED(WzRasterConvertPE, WzRxObject), WZ_NAMED(WzRasterProcessingServices, WzRxModule),
    WZ_NAMED(WzGiCommonDraw, WzRxObject), WZ_NAMED(WzGiWorldDraw, WzGiCommonDraw),
    WZ_NAMED(WzGiViewportDraw, WzGiCommonDraw), WZ_NAMED(WzGiGeometry, WzRxObject),
    WZ_NAMED(WzGiViewportGeometry, WzGiGeometry), WZ_NAMED(WzGiWorldGeometry, WzGiGeometry),
    WZ_NAMED(AcGiDrawable, WzRxObject), WZ_NAMED(WzGiDrawableTraits, WzRxObject),
    WZ_NAMED(WzGiSubEntityTraits, WzGiDrawableTraits), WZ_NAMED(WzGiMaterialTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiLayerTraits, WzGiDrawableTraits), WZ_NAMED(WzGiLinetypeTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiTextStyleTraits, WzGiDrawableTraits), WZ_NAMED(WzGiLightTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiViewportTraits, WzGiDrawableTraits), WZ_NAMED(WzGiVisualStyleTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiStandardLightTraits, WzGiLightTraits), WZ_NAMED(WzGiPointLightTraits, WzGiStandardLightTraits),
    WZ_NAMED(WzGiSpotLightTraits, WzGiStandardLightTraits), WZ_NAMED(WzGiDistantLightTraits, WzGiStandardLightTraits),
    WZ_NAMED(WzGiWebLightTraits, WzGiPointLightTraits), WZ_NAMED(WzGiRenderEnvironmentTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiRenderSettingsTraits, WzGiDrawableTraits), WZ_NAMED(WzGiMentalRayRenderSettingsTraits, WzGiRenderSettingsTraits),
    WZ_NAMED(WzGiRapidRTRenderSettingsTraits, WzGiRenderSettingsTraits), WZ_NAMED(WzGiSolidBackgroundTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiGradientBackgroundTraits, WzGiDrawableTraits), WZ_NAMED(WzGiImageBackgroundTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiGroundPlaneBackgroundTraits, WzGiDrawableTraits), WZ_NAMED(WzGiSkyBackgroundTraits, WzGiDrawableTraits),
    WZ_NAMED(WzGiIBLBackgroundTraits, WzGiDrawableTraits), WZ_NAMED(WzGiViewport, WzRxObject),
    WZ_REAL(WzGsDevice), WZ_NAMED(WzGsView, WzRxObject), WZ_NAMED(WzGsModel, WzRxObject),
    WZ_NAMED(WzGsCache, WzRxObject), WZ_NAMED(WzGiSelfGdiDrawable, WzRxObject), WZ_NAMED(WzFont, WzRxObject),
    WZ_NAMED(WzGiMaterialTexture, WzRxObject), WZ_NAMED(WzGiImageTexture, WzGiMaterialTexture),
    WZ_NAMED(WzGiImageFileTexture, WzGiImageTexture), WZ_NAMED(WzGiRasterImageTexture, WzGiImageTexture),
    WZ_NAMED(WzGiProceduralTexture, WzGiMaterialTexture), WZ_NAMED(WzGiWoodTexture, WzGiProceduralTexture),
    WZ_NAMED(WzGiMarbleTexture, WzGiProceduralTexture), WZ_NAMED(WzGiVariant, WzRxObject),
    WZ_NAMED(WzGiGenericTexture, WzGiProceduralTexture), WZ_NAMED(WzGiFaceStyle, WzRxObject),
    WZ_NAMED(WzGiEdgeStyle, WzRxObject), WZ_NAMED(WzGiDisplayStyle, WzRxObject),
    WZ_NAMED(WzGiVisualStyle, WzRxObject), WZ_NAMED(WzGiToneOperatorParameters, WzRxObject),
    WZ_NAMED(WzGiPhotographicExposureParameters, WzGiToneOperatorParameters), WZ_NAMED(WzGiFill, WzRxObject),
    WZ_NAMED(WzGiHatchPattern, WzGiFill), WZ_NAMED(WzGsLight, WzRxObject), WZ_REAL(WzGsModule),
    WZ_NAMED(WzPsPlotStyleServices, WzRxModule), WZ_NAMED(WzPsPlotStyleTable, WzRxObject),
    WZ_NAMED(WzPsPlotStyle, WzRxObject), WZ_NAMED(WzEdLispEngineReactor, WzRxObject),
    WZ_NAMED(WzEdLispEngine, WzRxObject), WZ_NAMED(WzEdLispModule, WzRxModule),
    WZ_NAMED(WzRxRasterServices, WzRxModule), WZ_NAMED(WzGiDrawableOverrule, WzRxOverrule),
    WZ_NAMED(WzRxThreadPoolService, WzRxModule), WZ_NAMED(WzSelectionSetIterator, WzRxObject),
    WZ_NAMED(WzSelectionSet, WzRxObject), WZ_REAL(WzFontServices),
    WZ_NAMED(WzTfWriter, WzRxObject), WZ_NAMED(WzTfReader, WzRxObject), WZ_NAMED(WzTfIOFactory, WzRxObject),
    WZ_NAMED(WzTfStorage, WzRxObject), WZ_NAMED(WzUnitsFormatter, WzRxObject),
    WZ_NAMED(WzGiLightTraitsVpDep, WzGiDrawableTraits),
};

#undef WZ_REAL
#undef WZ_NAMED

const char16_t* const kStartupCore[] = {
    u"WzRxClass", u"WzRxIterator", u"WzRxDictionaryIterator", u"WzRxDictionary", u"FilePx", u"TFSQL",
    u"WzRxModule", u"WzRxDLinkerReactor", u"WzRxDynamicLinker",
};
const char16_t* const kStartupCommands[] = {
    u"RxFS", u"WzEdCommandContext", u"WzEdCommand", u"WzEdCommandStackReactor", u"GroupHolder",
    u"WzEdCommandStack", u"WzEdUserIO", u"WzEdBaseUserIO", u"WzEdInputTracker", u"WzEdIntegerTracker",
    u"WzEdRealTracker", u"WzEdStringTracker", u"WzEdPointTracker", u"WzEdPointDefTracker",
    u"WzEdColorTracker", u"WzSSetTracker",
};
const char16_t* const kStartupGraphics[] = {
    u"WzGiContext", u"WzGiMetafile", u"WzGiRasterImage", u"WzGiRasterImageParam", u"WzRasterConvertPE",
    u"WzRasterProcessingServices", u"WzGiCommonDraw", u"WzGiWorldDraw", u"WzGiViewportDraw", u"WzGiGeometry",
    u"WzGiViewportGeometry", u"WzGiWorldGeometry", u"AcGiDrawable", u"WzGiDrawableTraits",
    u"WzGiSubEntityTraits", u"WzGiMaterialTraits", u"WzGiLayerTraits", u"WzGiLinetypeTraits",
    u"WzGiTextStyleTraits", u"WzGiLightTraits", u"WzGiViewportTraits", u"WzGiVisualStyleTraits",
    u"WzGiStandardLightTraits", u"WzGiPointLightTraits", u"WzGiSpotLightTraits", u"WzGiDistantLightTraits",
    u"WzGiWebLightTraits", u"WzGiRenderEnvironmentTraits", u"WzGiRenderSettingsTraits",
    u"WzGiMentalRayRenderSettingsTraits", u"WzGiRapidRTRenderSettingsTraits", u"WzGiSolidBackgroundTraits",
    u"WzGiGradientBackgroundTraits", u"WzGiImageBackgroundTraits", u"WzGiGroundPlaneBackgroundTraits",
    u"WzGiSkyBackgroundTraits", u"WzGiIBLBackgroundTraits", u"WzGiViewport", u"WzGsDevice", u"WzGsView",
    u"WzGsModel", u"WzGsCache", u"WzGiSelfGdiDrawable", u"WzStreamBuf", u"WzMemoryStream", u"WzFlatMemStream",
    u"WzFont", u"WzGiMaterialTexture", u"WzGiImageTexture", u"WzGiImageFileTexture",
    u"WzGiRasterImageTexture", u"WzGiProceduralTexture", u"WzGiWoodTexture", u"WzGiMarbleTexture",
    u"WzGiVariant", u"WzGiGenericTexture", u"WzGiFaceStyle", u"WzGiEdgeStyle", u"WzGiDisplayStyle",
    u"WzGiVisualStyle", u"WzGiToneOperatorParameters", u"WzGiPhotographicExposureParameters", u"WzGiFill",
    u"WzGiHatchPattern", u"WzGsLight", u"WzGsModule", u"WzPsPlotStyleServices", u"WzPsPlotStyleTable",
    u"WzPsPlotStyle", u"WzEdLispEngineReactor", u"WzEdLispEngine", u"WzEdLispModule", u"WzRxProtocolReactor",
    u"WzRxProtocolReactorIterator", u"WzRxProtocolReactorList", u"WzRxProtocolReactorListIterator",
    u"WzRxProtocolReactorManager", u"WzRxProtocolReactorManagerFactory",
};
const char16_t* const kStartupServices[] = {
    u"WzRxRasterServices", u"WzRxOverrule", u"WzGiDrawableOverrule", u"WzRxThreadPoolService",
    u"WzSelectionSetIterator", u"WzSelectionSet", u"WzFontServices", u"WzTfWriter", u"WzTfReader",
    u"WzTfIOFactory", u"WzTfStorage", u"WzUnitsFormatter", u"WzGiLightTraitsVpDep",
};
const char16_t* const kShutdownServices[] = {
    u"WzUnitsFormatter", u"WzTfWriter", u"WzTfReader", u"WzTfIOFactory", u"WzTfStorage", u"WzFontServices",
    u"WzSelectionSet", u"WzSelectionSetIterator", u"WzGiDrawableOverrule", u"WzRxOverrule",
    u"WzRxThreadPoolService", u"WzRxRasterServices",
};
const char16_t* const kShutdownReactors[] = {
    u"WzRxProtocolReactor", u"WzRxProtocolReactorIterator", u"WzRxProtocolReactorList",
    u"WzRxProtocolReactorListIterator", u"WzRxProtocolReactorManager", u"WzRxProtocolReactorManagerFactory",
};
const char16_t* const kShutdownCommandsGraphics[] = {
    u"WzEdCommandContext", u"WzEdCommand", u"WzEdCommandStackReactor", u"GroupHolder", u"WzEdCommandStack",
    u"WzSSetTracker", u"WzEdIntegerTracker", u"WzEdRealTracker", u"WzEdStringTracker", u"WzEdPointTracker",
    u"WzEdPointDefTracker", u"WzEdColorTracker", u"WzEdInputTracker", u"WzEdBaseUserIO", u"WzEdUserIO",
    u"WzGiContext", u"WzGiMetafile", u"WzGiRasterImageParam", u"WzGiRasterImage", u"WzRasterConvertPE",
    u"WzRasterProcessingServices", u"WzGiCommonDraw", u"WzGiWorldDraw", u"WzGiViewportDraw", u"WzGiGeometry",
    u"WzGiViewportGeometry", u"WzGiWorldGeometry", u"AcGiDrawable", u"WzGiMaterialTraits", u"WzGiLayerTraits",
    u"WzGiLinetypeTraits", u"WzGiTextStyleTraits", u"WzGiVisualStyleTraits", u"WzGiViewportTraits",
    u"WzGiWebLightTraits", u"WzGiPointLightTraits", u"WzGiSpotLightTraits", u"WzGiDistantLightTraits",
    u"WzGiStandardLightTraits", u"WzGiLightTraits", u"WzGiLightTraitsVpDep", u"WzGiRenderEnvironmentTraits",
    u"WzGiRenderSettingsTraits", u"WzGiMentalRayRenderSettingsTraits", u"WzGiRapidRTRenderSettingsTraits",
    u"WzGiSolidBackgroundTraits", u"WzGiGradientBackgroundTraits", u"WzGiImageBackgroundTraits",
    u"WzGiGroundPlaneBackgroundTraits", u"WzGiSkyBackgroundTraits", u"WzGiIBLBackgroundTraits",
    u"WzGiSubEntityTraits", u"WzGiDrawableTraits", u"WzGiViewport", u"WzGsDevice", u"WzGsView", u"WzGsCache",
    u"WzGsModel", u"WzGiSelfGdiDrawable", u"WzStreamBuf", u"WzMemoryStream", u"WzFlatMemStream", u"WzFont",
    u"WzGiMaterialTexture", u"WzGiImageTexture", u"WzGiImageFileTexture", u"WzGiRasterImageTexture",
    u"WzGiProceduralTexture", u"WzGiWoodTexture", u"WzGiMarbleTexture", u"WzGiVariant", u"WzGiGenericTexture",
    u"WzGiFaceStyle", u"WzGiEdgeStyle", u"WzGiDisplayStyle", u"WzGiVisualStyle",
    u"WzGiPhotographicExposureParameters", u"WzGiToneOperatorParameters", u"WzGiHatchPattern", u"WzGiFill",
    u"WzGsLight", u"WzGsModule", u"WzPsPlotStyleServices", u"WzPsPlotStyleTable", u"WzPsPlotStyle",
    u"WzEdLispEngineReactor", u"WzEdLispEngine", u"WzEdLispModule",
};
const char16_t* const kShutdownCore[] = {
    u"WzRxModule", u"WzRxDLinkerReactor", u"WzRxDynamicLinker", u"WzRxDictionary", u"WzRxDictionaryIterator",
    u"WzRxIterator", u"WzRxClass",
};
const char16_t* const kShutdownLast[] = {
    u"TFSQL", u"FilePx", u"RxFS",
};

constexpr std::size_t kNumKernelClasses = std::size(kKernelClasses);
static_assert(kNumKernelClasses <= 0xFFFF, "rows are held as 16-bit numbers");

// Descriptor slots of the by-name entries; a bound entry uses its binder's
// slot and creation function instead.
WzRxClass* g_namedSlots[kNumKernelClasses] = {};
WzRxClass** g_boundSlots[kNumKernelClasses] = {};
WzPseudoConstructor g_boundCreate[kNumKernelClasses] = {};

WzRxClass*& namedSlot(std::size_t i)
{
    return g_boundSlots[i] ? *g_boundSlots[i] : g_namedSlots[i];
}

WzString g_fontServicesKey;

// Code-unit order of two names.
int compareNames(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    return int(*a) - int(*b);
}

// Rows of kKernelClasses in name order (rows of one name in table order):
// start-up and shut-down look every row up by name.
const std::array<std::uint16_t, kNumKernelClasses>& kernelClassesByName()
{
    static const std::array<std::uint16_t, kNumKernelClasses> order = [] {
        std::array<std::uint16_t, kNumKernelClasses> rows{};
        for (std::size_t i = 0; i < kNumKernelClasses; ++i) rows[i] = std::uint16_t(i);
        std::stable_sort(rows.begin(), rows.end(), [](std::uint16_t a, std::uint16_t b) {
            return compareNames(kKernelClasses[a].name, kKernelClasses[b].name) < 0;
        });
        return rows;
    }();
    return order;
}

// The first row of the name; kNumKernelClasses for none.
std::size_t indexOfClass(const char16_t* name)
{
    const auto& order = kernelClassesByName();
    const auto it = std::lower_bound(order.begin(), order.end(), name, [](std::uint16_t row, const char16_t* key) {
        return compareNames(kKernelClasses[row].name, key) < 0;
    });
    return it != order.end() && compareNames(kKernelClasses[*it].name, name) == 0 ? *it : kNumKernelClasses;
}

WzRxClass* descOf(std::size_t i)
{
    return kKernelClasses[i].desc ? kKernelClasses[i].desc() : namedSlot(i);
}

WzRxClass* parentDesc(const char16_t* parent)
{
    const std::size_t i = indexOfClass(parent);
    return i < kNumKernelClasses ? descOf(i) : WzRxObject::desc();
}

void registerClasses(const char16_t* const* names, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t i = indexOfClass(names[k]);
        const KernelClass& c = kKernelClasses[i];
        if (c.init) c.init();
        else rxInitClass(namedSlot(i), c.name, parentDesc(c.parent), g_boundCreate[i], 0, 0, 0, u"", u"", 0);
    }
}

void removeClasses(const char16_t* const* names, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t i = indexOfClass(names[k]);
        const KernelClass& c = kKernelClasses[i];
        if (c.uninit) c.uninit();
        else rxUninitClass(namedSlot(i));
    }
}

template <std::size_t N>
void registerClasses(const char16_t* const (&names)[N])
{
    registerClasses(names, N);
}

template <std::size_t N>
void removeClasses(const char16_t* const (&names)[N])
{
    removeClasses(names, N);
}

const WzConstString kClassDictionaryKey(u"ClassDictionary");
const WzConstString kServiceDictionaryKey(u"ServiceDictionary");
const WzConstString kCommandsKey(u"WZRX_REGISTERED_COMMANDS");
const WzConstString kProtocolReactorManagerKey(u"ProtocolReactorManager");
}  // namespace

bool rxInitialize(WzRxSystemServices* pServices)
{
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
    {
        pLinker->addReference();
        return false;
    }
    if (!pServices) throw WzError(eNullObjectPointer);
    // The decimal conversion's table must have been built at load time.
    checkPowersOfFive();
    WzCharMapper::initialize();

    rxSetClassDictionaryPointer(nullptr);
    g_fontServicesKey = WzString(u"WzDbFontServices");

    // Registered before the class dictionary exists, so never entered in it.
    registerClasses(kStartupCore);

    WzRxDynamicLinkerPtr pLinker = newDynamicLinker(pServices);
    WzRxDictionaryPtr pRegistry = pLinker->systemRegistry();
    rxSetDynamicLinker(pLinker.detach());
    rxSetSystemRegistry(pRegistry.get());

    WzRxDictionaryPtr pClasses = newCaseInsensitiveDictionary();
    pRegistry->putAt(kClassDictionaryKey, pClasses.get());
    pRegistry->putAt(kServiceDictionaryKey, newCaseInsensitiveDictionary().get());
    rxSetClassDictionaryPointer(pClasses.get());

    registerClasses(kStartupCommands);

    WzRxClass* pStackClass = WzEdCommandStack::desc();
    WzRxObjectPtr pStack = pStackClass ? pStackClass->createObject() : WzRxObjectPtr();
    if (!pStack) throw WzError(eNotInitializedYet);
    pRegistry->putAt(kCommandsKey, pStack.get());

    registerClasses(kStartupGraphics);

    rxServiceDictionary()->putAt(kProtocolReactorManagerKey, newProtocolReactorManagerFactory().get());

    registerClasses(kStartupServices);
    return true;
}

void rxUninitialize()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    if (!pLinker) throw WzError(eNotInitializedYet);
    if (pLinker->referenceCount() > 1)
    {
        pLinker->releaseReference();
        return;
    }

    // Overrules go first and stay gone even when the modules refuse to unload.
    if (WzRxDictionaryPtr pClasses = rxClassDictionary())
    {
        for (WzRxDictionaryIteratorPtr pIt = pClasses->newIterator(kDictBySlot); !pIt->done(); pIt->next())
        {
            WzRxObjectPtr pObject = pIt->object();
            if (WzRxObject* pClass = pObject ? pObject->queryProtocol(WzRxClass::desc()) : nullptr)
            {
                static_cast<WzRxClass*>(pClass)->clearOverrules();
                pClass->releaseReference();
            }
        }
    }

    if (!pLinker->unloadUnreferenced())
    {
        WzString text(u"Can't unload locked modules\n");
        text += lockedModulesText();
        throw WzError(text);
    }

    removeClasses(kShutdownServices);
    if (WzRxDictionaryPtr pServices = rxServiceDictionary()) pServices->remove(kProtocolReactorManagerKey);
    removeClasses(kShutdownReactors);
    WzRxDictionaryPtr pRegistry = pLinker->systemRegistry();
    pRegistry->remove(kCommandsKey);
    removeClasses(kShutdownCommandsGraphics);

    rxSetClassDictionaryPointer(nullptr);
    pRegistry->remove(kServiceDictionaryKey);
    pRegistry->remove(kClassDictionaryKey);
    pRegistry = nullptr;

    rxSetSystemRegistry(nullptr);
    rxSetDynamicLinker(nullptr);
    pLinker->releaseReference();

    removeClasses(kShutdownCore);
    g_fontServicesKey = WzString();
    globalThreadCounter().dropThreadTable();
    removeClasses(kShutdownLast);
    WzCharMapper::uninitialize();
}

const WzString& rxFontServicesKey() noexcept { return g_fontServicesKey; }

WzRxClass* rxKernelClassDesc(const char16_t* className) noexcept
{
    const std::size_t i = className ? indexOfClass(className) : kNumKernelClasses;
    return i < kNumKernelClasses ? descOf(i) : nullptr;
}

std::size_t rxKernelClassCount() noexcept { return kNumKernelClasses; }

const char16_t* rxKernelClassName(std::size_t index) noexcept
{
    return index < kNumKernelClasses ? kKernelClasses[index].name : nullptr;
}

bool rxBindKernelClasses(const WzRxKernelClassBinding* pRows, std::size_t count) noexcept
{
    if (!pRows || rxDynamicLinker()) return false;
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t i = pRows[k].name ? indexOfClass(pRows[k].name) : kNumKernelClasses;
        if (i >= kNumKernelClasses || kKernelClasses[i].init || !pRows[k].pSlot) return false;
    }
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t i = indexOfClass(pRows[k].name);
        g_boundSlots[i] = pRows[k].pSlot;
        g_boundCreate[i] = pRows[k].pfnCreate;
    }
    return true;
}

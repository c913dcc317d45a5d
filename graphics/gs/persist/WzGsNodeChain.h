#pragma once
// Runs of cached nodes in the graphics cache stream: one node section per
// node, its kind, its drawable's handle and the node's own record. A load
// finds each node again through its drawable (the model makes it when it
// has none yet) and hands it the record; kinds whose records are not filed,
// and nodes of drawables that cannot be named again, are left out of a run:
// they record again on their next update. A node its container has already
// placed (a model shared with a device that drew it) keeps its state.
// A block reference's record holds its plain list of its block's contents,
// a section per node (nested references with theirs); a load makes those
// nodes anew, as drawing the block does. A reference drawing a shared
// definition files its placement and the definition's key; the block node's
// record files each definition once, after its key, with its content's list.
// (Nodes and definitions are named by their drawables' handles and keys,
// not by addresses to substitute: a load finds them through the drawing.)
// An array
// insert's record adds its learned cell layout, taken on a load only while
// the drawable still has those counts and spacings. A block node's record
// names the references drawing it by handles (a nested one by those down the
// filed contents holding it), so a model's block nodes follow its entities.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"

class WzGsBaseModel;
class WzGsBaseVectorizeDevice;
class WzDbObjectId;
class WzGiDrawable;
template <class T> class WzSmartPtr;
class WzGsCacheVectorizer;
class WzGsFiler;
class WzGsNode;
class WzGsViewImpl;

// A node's drawable opened by id through the view's drawing context, else
// the model's own open function; null when it does not open.
WzSmartPtr<WzGiDrawable> openGsNodeDrawable(const WzGsBaseModel& model, const WzGsViewImpl* pView,
                                            const WzDbObjectId& id);

// Extents as node records file them: whether they are valid, then the two
// corners. Reading refuses corners not finite or not in order (5).
void writeGsFiledExtents(WzGsFiler& filer, const WzGeExtents3d& extents);
WzGeExtents3d readGsFiledExtents(WzGsFiler& filer);

// The kind code of a node in the stream; -1 for a node whose record is not
// filed.
std::int32_t gsNodeKindCode(const WzGsNode& node);

// Writes the nodes of a model list from pFirst on (following the list's
// next links); false when a node refuses to save (its section stays open).
// Containers file their viewports by the views of the device saved (without
// one, the first device showing the model); a load maps them through the
// device of the given view.
bool saveGsNodesChain(const WzGsNode* pFirst, WzGsFiler& filer, WzGsCacheVectorizer* pContext,
                      const WzGsBaseVectorizeDevice* pDevice = nullptr);
// Reads node sections until the enclosing section's end (sections of other
// kinds are passed over). False when a node's drawable no longer opens, it
// holds a node of another kind or the node refuses its record; a damaged
// record is WzError 5.
// Drawables open through the view's drawing context, else the model's own
// open function.
bool loadGsNodesChain(WzGsBaseModel& model, WzGsFiler& filer, WzGsCacheVectorizer* pContext,
                      const WzGsViewImpl* pView);

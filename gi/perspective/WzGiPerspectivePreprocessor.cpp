#include "gi/perspective/WzGiPerspectivePreprocessor.h"

WzRxObjectPtr wzGiCreatePerspectivePreprocessor()
{
    return rxCreateCounted<WzGiPerspectivePreprocessorPassThrough>();
}

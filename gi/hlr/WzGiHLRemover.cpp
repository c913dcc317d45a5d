#include "gi/hlr/WzGiHLRemover.h"

WzRxObjectPtr wzGiCreateHLRemover()
{
    return rxCreateCounted<WzGiHLRemoverPassThrough>();
}

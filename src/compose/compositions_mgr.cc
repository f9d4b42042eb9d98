// Construction of the compositions manager.
#include "compose/compositions_mgr.h"

#include "library/components_mgr.h"

TWCompositionsMgr::TWCompositionsMgr(TWComponentsMgr& bases) : bases_(bases) {}

TWCompositionsMgr::~TWCompositionsMgr() = default;

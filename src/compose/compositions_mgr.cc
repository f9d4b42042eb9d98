// Construction and destruction of the compositions manager.
#include "compose/compositions_mgr.h"

#include "compose/composition.h"
#include "library/components_mgr.h"

TWCompositionsMgr::TWCompositionsMgr(TWComponentsMgr& bases, const TWCompositionServices& services)
    : bases_(bases), services_(services) {}

// The undo copy (a member declared after the compositions) goes first, then
// the compositions. Practice parts are saved by the host's Exit
// (savePracticeParts), not here: the manager is destroyed at library unload,
// when the host's threads may still be running.
TWCompositionsMgr::~TWCompositionsMgr() = default;

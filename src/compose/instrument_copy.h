// A track's own copy of a loaded base's instrument, library included.
//
// A practice track that changes its instrument must list and choose the
// cycles and tunes of the new one, and must be able to change their tempo
// without touching the loaded base. So it owns a copy of the base's
// instrument together with the base's main library, as a practice part file
// carries it; the copy is made the same way a file is: written to memory and
// read back.
#pragma once

#include <memory>

class TWInstrument;
struct TWCompositionServices;

// A copy of `base` owning a copy of its main library (the library's items
// bound to the copy). Null when `base` has no library or the copy cannot be
// made; nothing read is left behind then. Never throws.
std::unique_ptr<TWInstrument> copyInstrumentWithLibrary(const TWInstrument& base,
                                                        const TWCompositionServices& services);

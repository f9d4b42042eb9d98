/*
 * Copies an instrument by writing it to an in-memory stream and reading it back, with the caller's
 * note and stroke managers installed as stream services for the read. A failed write, or a result
 * without a library, gives null. A standard exception on the way also ends as null, after the
 * managers have been tidied.
 */
#include "compose/instrument_copy.h"

#include <exception>
#include <sstream>

#include "compose/composition_services.h"
#include "instruments/instrument.h"
#include "library/factory.h"
#include "library/swar_manager.h"
#include "library/symbol_manager.h"
#include "model/strokes_manager.h"
#include "model/version_tags.h"
#include "platform/rw_stream.h"

std::unique_ptr<TWInstrument> copyInstrumentWithLibrary(const TWInstrument& base,
                                                        const TWCompositionServices& services) {
  if (base.library() == nullptr) return nullptr;
  const std::size_t strokesBefore = services.strokes != nullptr ? services.strokes->ownedCount() : 0;
  try {
    std::stringstream bytes;
    {
      RWpostream out(bytes);
      out << static_cast<const RWCollectable*>(&base);
      if (!out.good()) return nullptr;
    }
    RWpistream in(bytes);
    // Written in the newest layout, so read as such.
    in.setVersion(kCurrentVersionTag);
    // Registered by address, so this local has to stay alive for as long as `in` is being read.
    TWCompositionServices shared = services;
    in.services().set<TWCompositionServices>(&shared);
    if (services.notes != nullptr) in.services().set<TWSwarManager>(services.notes);
    if (services.strokes != nullptr) in.services().set<TWStrokesManager>(services.strokes);
    std::unique_ptr<TWInstrument> copy = in.restoreOwned<TWInstrument>();
    if (copy == nullptr || copy->library() == nullptr) return nullptr;
    // Strings the stream handed out twice are settled once it is done.
    for (std::size_t k = 0; k < copy->libraryCount(); ++k) copy->libraryAt(k)->symbols().releaseReadDuplicates();
    return copy;
  } catch (const std::exception&) {
    // What the shared managers adopted for the objects read goes with them.
    if (services.notes != nullptr) services.notes->resetStrays();
    // Clearing is not limited to what this read added, so it is done only if the manager owned
    // nothing beforehand; with 12 strokes already there it is skipped.
    if (services.strokes != nullptr && strokesBefore == 0) services.strokes->clear();
    return nullptr;
  }
}

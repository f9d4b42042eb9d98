// Bases of the previous product generation: a library file (".twb" for the
// rhythmic libraries with unnamed roots, other extensions for the rest) is
// read into a new library, given a new instrument and entered as a new base
// with its own alias and a component file that a later save writes.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <string>

#include "library/bases_settings.h"
#include "library/components_file.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "library/swar_manager.h"
#include "library/symbol_manager.h"
#include "model/rhythmic_sequence.h"
#include "model/strokes_manager.h"
#include "instruments/instrument.h"
#include "instruments/instrument_alias.h"
#include "platform/rw_stream.h"

namespace {

bool endsWithTwb(const std::string& path) {
  if (path.size() < 3) return false;
  std::string tail = path.substr(path.size() - 3);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::toupper(c); });
  return tail == "TWB";
}

// Turns the legacy strokes of every item into strokes of the library's
// instrument, in the items' order, stopping at the first item that refuses;
// then the glides of every sequence. False when an item refused.
bool convertItems(TWFactory& library, const TWTempoPresets& tempoPresets) {
  bool converted = true;
  for (RWCollectable* member : library.container().items()) {
    auto* item = static_cast<TWRhythmicItem*>(member);
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(item);
    if (!(sequence != nullptr ? sequence->convertLegacy(tempoPresets) : item->convertLegacy())) {
      converted = false;
      break;
    }
  }
  for (RWCollectable* member : library.container().items())
    if (auto* sequence = dynamic_cast<TWRhythmicSequence*>(member)) sequence->convertLegacyGlides();
  return converted;
}

}  // namespace

TWInstrument* TWComponentsMgr::importLegacyBase(const std::string& path) {
  const std::string native = existingFile(path);
  if (native.empty()) return nullptr;
  std::ifstream bytes;
  if (!openForReading(path, native, bytes)) return nullptr;

  // The notes adopted by earlier reads are referred to by nothing that lives.
  notes_.resetStrays();
  const std::size_t strokesBefore = strokes_.ownedCount();
  const bool legacyLayout = endsWithTwb(path);
  auto library = std::make_unique<TWFactory>();
  library->container().setLegacyLayout(legacyLayout);
  loadingLibrary_ = library.get();
  try {
    RWpistream in(bytes);
    setServices(in);
    RWCollectableString tag;
    tag.recursiveRestoreFrom(in);
    library->setVersion(tag);
    in.setVersion(tag);
    library->readContainer(in);
    library->symbols().releaseReadDuplicates();
  } catch (const std::exception& error) {
    loadingLibrary_ = nullptr;
    library.reset();
    discardFailedRead(strokesBefore);
    reportUnreadable(path, error.what());
    return nullptr;
  }
  library->setVersion(TWComponentsFile::kVersionTag);

  const RWCString containerName = library->container().name();
  std::unique_ptr<TWInstrument> instrument;
  if (legacyLayout) instrument = std::make_unique<TWRhythmicInstrument>(containerName);
  else if (containerName == "Tanpura") instrument = std::make_unique<TWDroneInstrument>(containerName);
  else instrument = std::make_unique<TWStringsInstrument>("Strings");

  // "V2" and the name, then the first number whose base name is free: free
  // of aliases and bases, and of files that would take its file name.
  const std::string stem = "V2" + (instrument->name().isNull() ? std::string("Instrument") : instrument->name().str());
  RWCString suffix;
  if (!instrument->isRhythmic() && !instrument->isDrone())
    if (TWRootFolder* root = library->firstRootFolder()) suffix = root->storedName();
  std::string fileName;
  for (unsigned n = 1;; ++n) {
    RWCString candidate(stem + std::to_string(n));
    if (findBase(candidate) != nullptr || baseNamed(candidate) != nullptr) continue;
    fileName = fileNameFor(candidate, suffix);
    if (!fileName.empty() && findFile(fileName) != nullptr) continue;
    instrument->setName(candidate);
    break;
  }
  if (fileName.empty()) {
    // The container or root name would make a file name outside the bases
    // directory.
    loadingLibrary_ = nullptr;
    reportUnreadable(path, "its name cannot be a file name");
    return nullptr;
  }

  TWFactory* attached = instrument->setLibrary(std::move(library));
  // The strokes manager's tables served this one file; once every item
  // holds strokes of its own they are dropped.
  if (convertItems(*attached, settings_.legacyTempoPresets()) && strokesBefore == 0) strokes_.clear();

  TWInstrument* base = enterBase(std::move(instrument));
  if (findBase(base->name()) == nullptr)
    addAlias(std::make_unique<TWInstrumentAlias>(base->name(), base->name(), true, false, base->name()));
  enterFile(std::make_unique<TWComponentsFile>(RWCString(fileName), base, attached));
  loadingLibrary_ = nullptr;
  return base;
}

#include "library/components_file.h"

#include <ostream>

#include "library/factory.h"
#include "instruments/instrument.h"
#include "platform/rw_stream.h"

TWComponentsFile::TWComponentsFile() = default;

TWComponentsFile::TWComponentsFile(const RWCString& fileName, TWInstrument* instrument, TWFactory* library)
    : fileName_(fileName), instrument_(instrument), library_(library) {}

TWComponentsFile::TWComponentsFile(const TWComponentsFile& other)
    : RWCollectable(other),
      fileName_(other.fileName_),
      dirty_(other.dirty_),
      instrument_(other.instrument_),
      library_(other.library_),
      versionRead_(other.versionRead_),
      fromNewerVersion_(other.fromNewerVersion_) {}

TWComponentsFile::~TWComponentsFile() = default;

std::unique_ptr<TWInstrument> TWComponentsFile::takeReadInstrument() { return std::move(readInstrument_); }

void TWComponentsFile::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  RWCollectableString(kVersionTag).recursiveSaveOn(out);
  // The instrument writes its main library: make that this file's, so that a
  // base merged from several files writes each file's own library into it.
  if (instrument_ != nullptr && library_ != nullptr && instrument_->library() != library_)
    instrument_->makeMainLibrary(library_);
  if (instrument_ != nullptr && library_ == nullptr && instrument_->library() != nullptr) {
    // A file that held no library merged into a base that has some: it must
    // not write another file's library, so it writes a copy without one.
    std::unique_ptr<TWInstrument> bare(instrument_->clone());
    if (bare == nullptr) throw RWStreamError("an instrument of this class cannot be written without its library");
    out << static_cast<const RWCollectable*>(bare.get());
    return;
  }
  out << static_cast<const RWCollectable*>(instrument_);
}

void TWComponentsFile::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  versionRead_.recursiveRestoreFrom(in);
  in.setVersion(versionRead_);
  if (RWCString(kVersionTag) < versionRead_) {
    fromNewerVersion_ = true;
    return;
  }
  bool created = false;
  TWInstrument* instrument = in.restoreTyped<TWInstrument>(created);
  // Only an instrument that is new in this stream can be ours to own.
  if (instrument == nullptr || !created) throw RWCorruptStreamError("a component file holds no instrument of its own");
  readInstrument_.reset(instrument);
  instrument_ = instrument;
  library_ = instrument->library();
}

void writeComponentsFile(const TWComponentsFile& file, std::ostream& bytes) {
  RWpostream out(bytes);
  if (file.lastWrite_ != nullptr) out.reserve(*file.lastWrite_);
  out << static_cast<const RWCollectable*>(&file);
  if (!out.good()) throw RWStreamError("the component file could not be written");
  file.lastWrite_ = std::make_unique<RWStreamExtent>(out.extent());
}

// One component file (".vnb"): the envelope in which one library of a base is
// stored together with the instrument it belongs to.
//
// On disk the file is one object stream holding one reference to this object:
// the version tag, then the instrument, which writes its parts and, in place,
// the container of the library it is told to write (perform/instrument.h).
// The path and the dirty flag are not stored.
//
// The file record refers to its instrument and library and owns neither: the
// bases manager owns the instruments, and an instrument owns its libraries.
// Only while a file is being read does the record own the instrument it has
// just read, until the manager takes it over (takeReadInstrument); a record
// destroyed in the middle of a read therefore frees everything read so far.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "model/version_tags.h"
#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

struct RWStreamExtent;
class TWFactory;
class TWInstrument;

class TWComponentsFile : public RWCollectable {
  VELA_COLLECTABLE(TWComponentsFile, 318)

 public:
  // The tag every file is written with; a file whose tag sorts after it was
  // written by a newer version of the program.
  static constexpr const char* kVersionTag = kCurrentVersionTag;
  static constexpr const char* kDefaultFileName = "ComponentsFile.vnb";

  TWComponentsFile();
  // A record for a file not read from disk (a new library, an imported base).
  TWComponentsFile(const RWCString& fileName, TWInstrument* instrument, TWFactory* library);
  // A copy refers to the same instrument and library; it never owns what a
  // read left in the original.
  TWComponentsFile(const TWComponentsFile& other);
  TWComponentsFile& operator=(const TWComponentsFile&) = delete;
  ~TWComponentsFile() override;

  const RWCollectableString& fileName() const { return fileName_; }
  void setFileName(const RWCString& name) { fileName_ = RWCollectableString(name); }
  bool dirty() const { return dirty_; }
  void setDirty(bool dirty) { dirty_ = dirty; }
  TWInstrument* instrument() const { return instrument_; }
  TWFactory* library() const { return library_; }
  void setInstrument(TWInstrument* instrument) { instrument_ = instrument; }
  void setLibrary(TWFactory* library) { library_ = library; }

  // The tag the file was read with ("VN309" for a record made in memory).
  const RWCollectableString& versionRead() const { return versionRead_; }
  // Set when the tag read sorts after kVersionTag: nothing after the tag was
  // read, and the file must not be used.
  bool fromNewerVersion() const { return fromNewerVersion_; }
  // After a successful read: hands over the instrument read (null when there
  // was none or it was already taken).
  std::unique_ptr<TWInstrument> takeReadInstrument();

  // The tag, then the instrument, which first gets this file's library as
  // its main library so that the library written is this file's.
  void saveGuts(RWvostream& out) const override;
  // The tag (which becomes the stream's version for everything that
  // follows), then the instrument, which must be a TWInstrument; the
  // instrument's main library becomes this file's library. A tag newer than
  // kVersionTag stops the read after the tag (see fromNewerVersion).
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableString fileName_{kDefaultFileName};
  bool dirty_ = false;
  TWInstrument* instrument_ = nullptr;
  TWFactory* library_ = nullptr;
  RWCollectableString versionRead_{kVersionTag};
  bool fromNewerVersion_ = false;
  std::unique_ptr<TWInstrument> readInstrument_;
  // What the stream of the last write held in its tables, so that the next
  // write of this file reserves as much (RWvostream::reserve).
  mutable std::unique_ptr<RWStreamExtent> lastWrite_;

  friend void writeComponentsFile(const TWComponentsFile& file, std::ostream& out);
};

// Writes `file` as a component file to `out` (one stream, one reference).
// Throws RWStreamError when an object cannot be written.
void writeComponentsFile(const TWComponentsFile& file, std::ostream& out);

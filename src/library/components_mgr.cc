// Construction, aliases, lookups, lists and file names of the bases manager.
#include "library/components_mgr.h"

#include <algorithm>

#include "library/bases_settings.h"
#include "library/components_file.h"
#include "library/factory.h"
#include "library/names_list.h"
#include "instruments/instrument.h"
#include "instruments/instrument_alias.h"
#include "platform/native_path.h"

TWComponentsMgr::TWComponentsMgr(const TWBasesSettings& settings, TWSwarManager& notes, TWStrokesManager& strokes)
    : settings_(settings), notes_(notes), strokes_(strokes) {
  addAlias(std::make_unique<TWInstrumentAlias>("Tanpura", "Tanpura", false, false, "Tanpura"));
  addAlias(std::make_unique<TWInstrumentAlias>("Tabla", "Tabla", true, false, "Tabla"));
  // findBase looks for a base named "Harmonium" first and settles for "General" when none is
  // loaded.
  addAlias(std::make_unique<TWInstrumentAlias>("Harmonium", "Harmonium", false, true, "General"));
}

TWComponentsMgr::~TWComponentsMgr() { dropBases(); }

std::string TWComponentsMgr::upgradeMessage() {
  return std::string(
             "This base has been created with a new version of VelaNudra. Please upgrade your software by "
             "downloading and installing the latest patch from ") +
         kWebSite + ".";
}

void TWComponentsMgr::dropBases() {
  // Files only refer to instruments and libraries: they go first.
  filesByKey_.clear();
  // The map emptied above held bare pointers to these records.
  files_.clear();
  // Later bases may hold libraries merged from files that earlier ones also
  // read; each instrument destroys only its own.
  while (!bases_.empty()) bases_.pop_back();
}

// ---------------------------------------------------------------- aliases and bases

TWInstrumentAlias* TWComponentsMgr::findAlias(const RWCString& name) const {
  for (const auto& alias : aliases_)
    if (alias->aliasName() == name) return alias.get();
  return nullptr;
}

bool TWComponentsMgr::addAlias(std::unique_ptr<TWInstrumentAlias> alias) {
  // A refused alias is destroyed with the parameter, so the first alias entered under a name keeps
  // it.
  if (alias == nullptr || findAlias(alias->aliasName()) != nullptr) return false;
  aliases_.push_back(std::move(alias));
  return true;
}

TWInstrument* TWComponentsMgr::findBase(const RWCString& name) const {
  const TWInstrumentAlias* alias = findAlias(name);
  if (alias == nullptr) return nullptr;
  // The instrument name wins over the base name, so loading a base of the preferred name changes
  // what the alias gives without any change to the alias.
  if (TWInstrument* preferred = baseNamed(alias->instrumentName())) return preferred;
  return baseNamed(alias->baseName());
}

TWInstrumentAlias* TWComponentsMgr::pickAlias(const RWCString& current, const TWInstrument* instrument) const {
  if (aliases_.empty()) return nullptr;
  if (instrument != nullptr) {
    // Several aliases may share one instrument; this first pass keeps the current choice if it
    // still fits, before the second takes the first alias that does.
    for (const auto& alias : aliases_)
      if (alias->aliasName() == current && alias->instrumentName() == instrument->name()) return alias.get();
    for (const auto& alias : aliases_)
      if (alias->instrumentName() == instrument->name()) return alias.get();
  }
  // Also reached when no alias carries the instrument's name, so the result need not belong to
  // `instrument`. The check at the top guarantees that a front element exists.
  return aliases_.front().get();
}

TWInstrument* TWComponentsMgr::baseNamed(const RWCString& name) const {
  for (const auto& base : bases_)
    if (base->name() == name) return base.get();
  return nullptr;
}

TWInstrument* TWComponentsMgr::baseAt(std::size_t index) const {
  return index < bases_.size() ? bases_[index].get() : nullptr;
}

bool TWComponentsMgr::holdsBase(const TWInstrument* instrument) const {
  // Compares addresses without reading through `instrument`; null gives false.
  return std::any_of(bases_.begin(), bases_.end(), [instrument](const auto& base) { return base.get() == instrument; });
}

TWInstrument* TWComponentsMgr::enterBase(std::unique_ptr<TWInstrument> instrument) {
  // The size before the push is the position the base is about to take: 0 for the first, 1 for the
  // second. Removing a base from the middle would break this match, and dropBases removes them
  // all.
  instrument->setBaseIndex(static_cast<std::int32_t>(bases_.size()));
  bases_.push_back(std::move(instrument));
  // The pointer stays good when the vector grows, since only the unique_ptr moves and not the
  // instrument.
  return bases_.back().get();
}

void TWComponentsMgr::enterOwnAlias(const TWInstrument& base) {
  // The built-in aliases name some bases by another name ("Harmonium" stands
  // for the base General): such a base keeps only the alias it has.
  if (base.name().isNull()) return;
  for (const auto& alias : aliases_)
    if (alias->instrumentName() == base.name() || alias->baseName() == base.name()) return;
  // The fourth argument is true only for a base that is neither rhythmic nor a drone, as for the
  // built-in "Harmonium". If an alias of this name already stands for other bases, addAlias
  // refuses and the base gets none of its own.
  const bool rhythmic = base.isRhythmic();
  addAlias(std::make_unique<TWInstrumentAlias>(base.name(), base.name(), rhythmic, !rhythmic && !base.isDrone(),
                                               base.name()));
}

// ---------------------------------------------------------------- files

TWComponentsFile* TWComponentsMgr::findFile(const std::string& path) const {
  // Lookup and entry both go through fileKey; a raw path used as a key would miss other spellings
  // of the same file.
  auto found = filesByKey_.find(fileKey(path));
  return found == filesByKey_.end() ? nullptr : found->second;
}

TWComponentsFile* TWComponentsMgr::fileAt(std::size_t index) const {
  return index < files_.size() ? files_[index].get() : nullptr;
}

void TWComponentsMgr::enterFile(std::unique_ptr<TWComponentsFile> file) {
  // The library and the map take the bare pointer before the move below empties `file`. The record
  // itself stays at the same address. The file name must be set by now, because the key is made
  // from it.
  if (file->library() != nullptr) file->library()->setFile(file.get());
  // Assignment replaces an existing entry of the same key, so a caller that must not displace a
  // file checks findFile first, as addLibraryFile does.
  filesByKey_[fileKey(file->fileName().str())] = file.get();
  files_.push_back(std::move(file));
}

std::string TWComponentsMgr::basesDirectory() const { return settings_.basesFolder(); }

std::string TWComponentsMgr::makeBaseFileName(const TWInstrument& instrument, const RWCString& suffix) const {
  if (instrument.library() == nullptr) return "";
  return fileNameFor(instrument.name(), suffix);
}

std::string TWComponentsMgr::fileNameFor(const RWCString& instrumentName, const RWCString& suffix) const {
  // "Tabla" with suffix "Slow" gives "Tabla-Slow.vnb", "Tabla" alone gives "Tabla.vnb", and
  // "General" with "Slow" gives "Slow.vnb", without a leading "-".
  std::string name = instrumentName == "General" ? std::string() : instrumentName.str();
  if (!name.empty() && !suffix.isNull()) name += "-";
  name += suffix.str();
  name += ".vnb";
  // The instrument and suffix come from file contents and host text (raga,
  // container and root names): they must not name a file elsewhere.
  if (!isPlainFileName(name)) return "";
  return joinPath(basesDirectory(), name);
}

TWFactory* TWComponentsMgr::addLibraryFile(TWInstrument& instrument, const RWCString& suffix) {
  std::string fileName = fileNameFor(instrument.name(), suffix);
  // Both refusals come before anything is made, so a null result leaves the instrument and the
  // file list as they were.
  if (fileName.empty() || findFile(fileName) != nullptr) return nullptr;
  // The instrument takes ownership of the library; the pointer returned is what the file record
  // refers to.
  TWFactory* library = instrument.setLibrary(std::make_unique<TWFactory>(&instrument));
  library->container().setLegacyLayout(false);
  enterFile(std::make_unique<TWComponentsFile>(RWCString(fileName), &instrument, library));
  return library;
}

// ---------------------------------------------------------------- lists

namespace {

bool selected(const TWInstrument& instrument, TWBaseKind kind) {
  switch (kind) {
    case TWBaseKind::rhythmic:
      return instrument.isRhythmic();
    case TWBaseKind::melodic:
      return !instrument.isRhythmic() && !instrument.isDrone() && instrument.name() != "Duggis" &&
             instrument.name() != "Tumbi";
    case TWBaseKind::drone:
      return instrument.isDrone();
    case TWBaseKind::all:
      return true;
  }
  // Reached only by a value outside the enumerators, which selects no base.
  return false;
}

}  // namespace

std::string TWComponentsMgr::listBases(TWBaseKind kind, bool all) const {
  std::string list;
  for (const auto& base : bases_) {
    if (!selected(*base, kind)) continue;
    for (const auto& alias : aliases_) {
      // Matches the base name, not the instrument name: this is how a loaded "General" is listed
      // as "Harmonium".
      if (alias->baseName() != base->name()) continue;
      // The function is tested before it is called, because calling an empty std::function throws;
      // until one is set, only "Tumbi" is held back.
      if (!all && (alias->aliasName() == "Tumbi" || (aliasOffered_ && !aliasOffered_(alias->aliasName()))))
        continue;
      list += alias->aliasName().view();
      list += kNamesSeparator;
    }
    // Stops after the first drone even if all its aliases were left out, in which case the list is
    // empty.
    if (kind == TWBaseKind::drone) break;
  }
  return list;
}

std::string TWComponentsMgr::trackInstrumentNames() const {
  std::string list;
  // Unlike listBases, this applies neither a kind nor the offered filter, so "Tumbi" and aliases
  // that cannot be played appear as well. The outer loop over bases sets the order: names follow
  // the order of loading, then that of the aliases.
  for (const auto& base : bases_)
    for (const auto& alias : aliases_)
      if (alias->baseName() == base->name()) {
        list += alias->aliasName().view();
        list += kNamesSeparator;
      }
  return list;
}

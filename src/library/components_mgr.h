// The bases manager: every loaded base (an instrument with its libraries),
// every component file read or created, and the alias names by which the
// host refers to bases.
//
// A base is looked up by its instrument's name. Loading a second file whose
// instrument has the name of a loaded base merges the file's library into
// that base; the base then has one library per file. Files are keyed by the
// canonical form of their path, so two spellings of one path are one file.
//
// Reading is all or nothing: a file is read into fresh objects, and only a
// file read whole is entered into bases and files. Saving writes beside the
// file and renames over it, after a backup copy (".~nb") in the bases
// directory; a save that fails keeps the old file and the dirty flag.
//
// The implementation is split by area: components_mgr.cc (construction,
// aliases, lookups, lists, file names), components_mgr_files.cc (loading
// and saving component files) and components_mgr_legacy.cc (bases of the
// previous product generation).
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rw_collectable_string.h"

class RWvistream;
class TWComponentsFile;
class TWFactory;
class TWInstrument;
class TWInstrumentAlias;
class TWBasesSettings;
class TWStrokesManager;
class TWSwarManager;

// The kinds of base listBases selects.
enum class TWBaseKind {
  rhythmic = 0,
  // Neither rhythmic nor drones, without the folk drums "Duggis" and "Tumbi".
  melodic = 1,
  // The first drone only.
  drone = 2,
  all = 3,
};

class TWComponentsMgr {
 public:
  // The product's web site, named in the upgrade message.
  static constexpr const char* kWebSite = "https://www.velanudra.com";

  // With the three built-in aliases, no bases and no files. The managers
  // given are those readers need (notes, legacy strokes) and the settings
  // (bases directory, auto-load list, tempo levels); they must outlive this.
  TWComponentsMgr(const TWBasesSettings& settings, TWSwarManager& notes, TWStrokesManager& strokes);
  TWComponentsMgr(const TWComponentsMgr&) = delete;
  TWComponentsMgr& operator=(const TWComponentsMgr&) = delete;
  ~TWComponentsMgr();

  // The message sent to the host for a file of a newer version.
  static std::string upgradeMessage();

  // ---- loading (components_mgr_files.cc)

  // loadBase of every plain file name of the auto-load list, joined to the
  // bases directory, in list order; missing files are skipped. True.
  bool loadAutoLoadBases();
  // The base whose library the file at `path` holds: the instrument of a
  // file already loaded under that path (any spelling of it), else the file
  // read now, entered as a new base or merged into the loaded base of its
  // instrument's name. A new base that no alias names gets an alias of its
  // instrument's name, so that it can be listed and selected. Null when the
  // file is missing, from a newer version (the upgrade message goes to the
  // host) or cannot be decoded (a message naming the file goes to the host);
  // nothing changes then.
  TWInstrument* loadBase(const std::string& path);
  // loadBase of a file whose bytes are `bytes`, entered under `path`.
  TWInstrument* loadBaseFrom(std::istream& bytes, const std::string& path);
  // A base made from a library file of the previous product generation
  // (components_mgr_legacy.cc): a new base "V2<name><n>" with an alias of
  // that name, and a new component file in the bases directory that is
  // written only by a later save. Null, nothing changed, when the file is
  // missing or cannot be decoded.
  TWInstrument* importLegacyBase(const std::string& path);

  // ---- saving

  // Writes the file safely (platform/safe_file.h), keeping the existing file
  // as its backup in the bases directory. True and the dirty flag cleared
  // when the file was written; false, the old file, its backup and the flag
  // untouched and the reason in lastError(), otherwise.
  bool saveFile(TWComponentsFile& file);
  // saveFile of every file, dirty or not; true only when every one was
  // written.
  bool saveAll();
  bool anyDirty() const;
  // The backup path of a component file: the bases directory, the file's
  // name after its last separator up to its last ".", and ".~nb".
  std::string backupFileName(const std::string& fileName) const;

  // ---- aliases and bases (components_mgr.cc)

  TWInstrumentAlias* findAlias(const RWCString& name) const;
  // Enters an alias (owned); false when an alias of that name exists.
  bool addAlias(std::unique_ptr<TWInstrumentAlias> alias);
  // The base the alias `name` stands for: the base of the alias's instrument
  // name, else that of its base name. Null for a name that is not an alias.
  TWInstrument* findBase(const RWCString& name) const;
  // The first alias named `current` whose instrument name is the
  // instrument's, else the first alias of the instrument's name, else the
  // first alias; null only without aliases.
  TWInstrumentAlias* pickAlias(const RWCString& current, const TWInstrument* instrument) const;
  // The loaded base whose instrument has exactly this name, or null.
  TWInstrument* baseNamed(const RWCString& name) const;
  std::size_t baseCount() const { return bases_.size(); }
  // Null outside 0 to baseCount() - 1.
  TWInstrument* baseAt(std::size_t index) const;
  // Whether `instrument` is one of the loaded bases.
  bool holdsBase(const TWInstrument* instrument) const;

  // ---- files

  // The record of the file at `path` (any spelling of it), or null.
  TWComponentsFile* findFile(const std::string& path) const;
  std::size_t fileCount() const { return files_.size(); }
  TWComponentsFile* fileAt(std::size_t index) const;
  // The bases directory, "/", and the instrument's name ("" for "General")
  // joined by "-" to `suffix` when both are non-empty, and ".vnb". "" when
  // the instrument has no library, or when the name made is not a plain
  // file name (a name holding a separator or ".." must not lead outside the
  // bases directory).
  std::string makeBaseFileName(const TWInstrument& instrument, const RWCString& suffix) const;
  // A new library of `instrument` (its main library from now on) with a new
  // file record named makeBaseFileName(instrument, suffix), written only by
  // a later save. Null, nothing made, when no file name can be made or a
  // file of that name is already known.
  TWFactory* addLibraryFile(TWInstrument& instrument, const RWCString& suffix);

  // ---- lists for the host

  // The aliases of the selected bases, base by base, each followed by the
  // names separator. Unless `all`, an alias named "Tumbi" and aliases the
  // playback side does not offer (setAliasOffered) are left out.
  std::string listBases(TWBaseKind kind, bool all) const;
  // Every alias whose base name is a loaded instrument's name, base by base.
  std::string trackInstrumentNames() const;
  // Which aliases the playback side can play; every alias until it is set.
  void setAliasOffered(std::function<bool(const RWCString& alias)> offered) { aliasOffered_ = std::move(offered); }

  // ---- end

  // Destroys every file record and every base, saving nothing. Aliases stay.
  void dropBases();

  // The reason the last load or save failed ("" after a success).
  const std::string& lastError() const { return lastError_; }

  const TWBasesSettings& settings() const { return settings_; }

 private:
  // The file name makeBaseFileName makes for an instrument of that name.
  std::string fileNameFor(const RWCString& instrumentName, const RWCString& suffix) const;
  // The key of `path` in files: its canonical absolute form.
  static std::string fileKey(const std::string& path);
  // Enters a new base and gives it its base index.
  TWInstrument* enterBase(std::unique_ptr<TWInstrument> instrument);
  // An alias of the base's own name, with the flags of its kind, unless an
  // alias already stands for it (by instrument or base name) or it has no name.
  void enterOwnAlias(const TWInstrument& base);
  void enterFile(std::unique_ptr<TWComponentsFile> file);
  // Readers' services on `in`.
  void setServices(RWvistream& in) const;
  // Forgets what a failed read left in the shared tables. `strokesBefore`:
  // how many legacy objects the strokes manager held before the read.
  void discardFailedRead(std::size_t strokesBefore);
  // Records a failed load and tells the host.
  void reportUnreadable(const std::string& path, const std::string& reason);
  // The native form of `path` when it names a regular file; empty, with
  // lastError_ set, otherwise.
  std::string existingFile(const std::string& path);
  // Opens `native` into `bytes`; false, reported, when it cannot be opened.
  bool openForReading(const std::string& path, const std::string& native, std::ifstream& bytes);
  // The bases directory as a native path.
  std::string basesDirectory() const;

  const TWBasesSettings& settings_;
  TWSwarManager& notes_;
  TWStrokesManager& strokes_;
  // Bases in the order they were entered; baseIndex is the position.
  std::vector<std::unique_ptr<TWInstrument>> bases_;
  // The library being read by importLegacyBase, null otherwise. (Component
  // files hand their library to the readers on the stream.)
  TWFactory* loadingLibrary_ = nullptr;
  std::vector<std::unique_ptr<TWInstrumentAlias>> aliases_;
  // Files in the order they were entered, and their canonical keys.
  std::vector<std::unique_ptr<TWComponentsFile>> files_;
  std::unordered_map<std::string, TWComponentsFile*> filesByKey_;
  std::function<bool(const RWCString&)> aliasOffered_;
  std::string lastError_;
};

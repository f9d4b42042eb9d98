/*
 * Keeps the program's settings and moves them to and from one versioned file. saveValues() and
 * restoreValues() are mirror images: the file holds a version tag and then bare values, so both
 * must name the fields in the same order. load() reads into a copy and takes it over only when
 * complete, then derives the folders from the given directory whatever the outcome; save() passes
 * the writer to replaceFileSafely(). The remaining methods compute values from the fields, with
 * one notation flag choosing between two sets of font settings.
 */
#include "settings/preferences.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/native_path.h"
#include "platform/rw_ctokenizer.h"
#include "platform/rw_stream.h"
#include "platform/safe_file.h"
#include "platform/working_folder.h"

namespace {

// Assigns through the RWCString base, so only the text of the field is replaced.
void assignText(RWCollectableString& field, std::string_view text) { static_cast<RWCString&>(field) = RWCString(text); }

// Flags take a whole 32-bit integer in the file, written as 1 or 0; readFlag() accepts any nonzero
// value as true.
void writeFlag(RWvostream& out, bool flag) { out << std::int32_t{flag ? 1 : 0}; }

bool readFlag(RWvistream& in) {
  std::int32_t value = 0;
  in >> value;
  return value != 0;
}

}  // namespace

// One string with ";" between the names, as autoLoadFileNames() splits it. Adjacent literals join
// with nothing between them, so each line except the last must end in ";" or two names would run
// together.
const char* defaultAutoLoadBases() {
  return
      "All.vnb;Harmonium-All.vnb;Veena-All.vnb;Carnatic-All.vnb;Strings-All.vnb;Santoor-All.vnb;"
      "Asavari.vnb;Bageshri.vnb;Chandrakauns.vnb;Chende.vnb;Chimta.vnb;Dhol.vnb;Dholak.vnb;Dimdi.vnb;"
      "Dollu.vnb;Duff.vnb;Duggis.vnb;Durga .vnb;Ghat-Singhari.vnb;Ghatam.vnb;Gorakh Kalyan.vnb;"
      "Guitar-All.vnb;Gunghroo.vnb;Gunkari.vnb;Harmonium-Asavari.vnb;Harmonium-Chandrakauns.vnb;"
      "Harmonium-Durga.vnb;Harmonium-Gunkari.vnb;Harmonium-JaiJaivanti.vnb;Harmonium-Lalit.vnb;"
      "Harmonium-Sohini.vnb;Harmonium-Todi.vnb;Harmonium-Yaman.vnb;Jaijaivanti.vnb;Kanjeera.vnb;"
      "Lalit.vnb;Malkauns.vnb;Manjeera.vnb;Morsing.vnb;Mridangam.vnb;Naal.vnb;Nagara.vnb;Pakhawaj.vnb;"
      "Santoor-Asavari.vnb;Santoor-Chandrakauns.vnb;Santoor-Durga.vnb;Santoor-Gunkari.vnb;"
      "Santoor-JaiJaivanti.vnb;Santoor-Lalit.vnb;Santoor-Malkauns.vnb;Santoor-Sohini.vnb;"
      "Santoor-Todi.vnb;Santoor-Yaman.vnb;Sohini.vnb;Strings-Asavari.vnb;Strings-Bageshri.vnb;"
      "Strings-Chandrakauns.vnb;Strings-Durga.vnb;Strings-Gorakh Kalyan.vnb;Strings-Gunkari.vnb;"
      "Strings-Jaijaivanti.vnb;Strings-Lalit.vnb;Strings-Malkauns.vnb;Strings-Sohini.vnb;"
      "Strings-Todi.vnb;Strings-Yaman.vnb;Tabla.vnb;Tambourines.vnb;Tamte.vnb;Tanpura.vnb;Tavil.vnb;"
      "Todi.vnb;Tudd.vnb;Tumbak.vnb;Tumbi.vnb;Udukke.vnb;Yaman.vnb";
}

TWPreferences::TWPreferences() : autoLoadBases(defaultAutoLoadBases()) {
  tempoPresets = defaultTempoPresets();
}

// ---------------------------------------------------------------- the file

void TWPreferences::saveValues(RWvostream& out) const {
  // Lives until the last value is written: the stream remembers every object
  // it wrote by address for the whole stream.
  const RWCollectableString tag(kVersionTag);
  // Goes first because restoreValues() decides by it how far to read. Values added later belong at
  // the end, under a newer tag, or older files would be read out of step.
  tag.recursiveSaveOn(out);
  for (const LMFraction& preset : tempoPresets) preset.recursiveSaveOn(out);
  writeFlag(out, indianTerminology);
  out << playbackQuality;
  writeFlag(out, romanScript);
  exportDirectory.recursiveSaveOn(out);
  autoLoadBases.recursiveSaveOn(out);
  basesDirectory.recursiveSaveOn(out);
  out << defaultSa << pitchAdjustment;
  trackViewScale.recursiveSaveOn(out);
  hindusthaniFontName.recursiveSaveOn(out);
  out << hindusthaniFontSize;
  // From "VN306".
  out << baseVelocity << defaultVolume;
  audioDevice.recursiveSaveOn(out);
  writeFlag(out, angloSaxonNotation);
  writeFlag(out, useAlternateChannels);
  // From "VN308".
  writeFlag(out, hindusthaniNotation);
  carnaticFontName.recursiveSaveOn(out);
  out << carnaticFontSize;
  writeFlag(out, spareFlag);
  for (const RWCollectableString& text : spareTexts) text.recursiveSaveOn(out);
  out << exportNrOfLoops << exportPatchType;
  writeFlag(out, includeMIDIHeader);
}

bool TWPreferences::restoreValues(RWvistream& in) {
  RWCollectableString tag;
  tag.recursiveRestoreFrom(in);
  // The tags are compared as text, which puts "VN306" before "VN308" because their lengths are
  // equal. A file newer than this program is refused before any setting is read.
  if (static_cast<const RWCString&>(tag) > RWCString(kVersionTag)) return false;
  // Must come before the readsAtLeast() checks below, which depend on the file's version.
  in.setVersion(tag);
  for (LMFraction& preset : tempoPresets) preset.recursiveRestoreFrom(in);
  indianTerminology = readFlag(in);
  in >> playbackQuality;
  romanScript = readFlag(in);
  exportDirectory.recursiveRestoreFrom(in);
  autoLoadBases.recursiveRestoreFrom(in);
  basesDirectory.recursiveRestoreFrom(in);
  in >> defaultSa >> pitchAdjustment;
  trackViewScale.recursiveRestoreFrom(in);
  hindusthaniFontName.recursiveRestoreFrom(in);
  in >> hindusthaniFontSize;
  // An older file ends here, and the later fields keep the values they already had. A "VN306" file
  // likewise goes on to useAlternateChannels and stops at the next check.
  if (!in.readsAtLeast("VN306")) return true;
  in >> baseVelocity >> defaultVolume;
  audioDevice.recursiveRestoreFrom(in);
  angloSaxonNotation = readFlag(in);
  useAlternateChannels = readFlag(in);
  if (!in.readsAtLeast("VN308")) return true;
  hindusthaniNotation = readFlag(in);
  carnaticFontName.recursiveRestoreFrom(in);
  in >> carnaticFontSize;
  spareFlag = readFlag(in);
  for (RWCollectableString& text : spareTexts) text.recursiveRestoreFrom(in);
  in >> exportNrOfLoops >> exportPatchType;
  includeMIDIHeader = readFlag(in);
  return true;
}

TWPreferencesLoadResult TWPreferences::load(const std::string& directory) {
  TWPreferencesLoadResult result;
  const std::string path = joinPath(directory, kFileName);
  std::error_code missing;
  // With the error code passed in, a path that cannot be examined counts as absent instead of
  // throwing; `result` then stays as it was constructed.
  if (std::filesystem::exists(path, missing)) {
    auto refuse = [&result](const std::string& reason) {
      result.status = TWPreferencesLoadStatus::unreadable;
      result.message = std::string(kFileName) + " could not be read (" + reason + "); the settings stay as they were.";
    };
    std::ifstream bytes(path, std::ios::binary);
    if (!bytes) {
      refuse("cannot open the file");
    } else {
      try {
        // Read into a copy: a file that breaks off half way leaves nothing of
        // itself behind, and the broken file stays on disk until the next save.
        TWPreferences read(*this);
        RWpistream in(bytes);
        // `read` began as a copy of the current settings, so whatever the file does not hold, such
        // as the pane widths, survives the assignment. On false the copy is dropped.
        if (read.restoreValues(in)) {
          *this = read;
          result.status = TWPreferencesLoadStatus::loaded;
        } else {
          result.status = TWPreferencesLoadStatus::newerVersion;
        }
      } catch (const std::exception& e) {
        refuse(e.what());
      }
    }
  }
  // Runs after every outcome and overrides the bases and export folders just read from the file,
  // so the settings follow `directory` even if the file was written elsewhere.
  setDirectories(directory);
  return result;
}

bool TWPreferences::save(const std::string& directory, std::string* error) const {
  // Without a backup argument no copy of the previous settings is kept, but a failed save still
  // leaves the existing file in place.
  return replaceFileSafely(
      joinPath(directory, kFileName),
      [this](std::ostream& bytes) {
        RWpostream out(bytes);
        saveValues(out);
      },
      error);
}

void TWPreferences::setDirectories(const std::string& directory) {
  workingDirectory = joinPath(directory, "");
  assignText(basesDirectory, joinPath(directory, "Bases"));
  // Unlike the other two folders, this one is not written by saveValues(), so load() depends on
  // this call to set it.
  assignText(compositionsDirectory, joinPath(directory, "Compositions"));
  assignText(exportDirectory, joinPath(directory, "Exported Files"));
}

std::vector<std::string> TWPreferences::workingFolders() const {
  return {nativePath(basesDirectory.view()), nativePath(compositionsDirectory.view()),
          nativePath(exportDirectory.view())};
}

bool TWPreferences::createWorkingFolders() const {
  bool all = true;
  // The call stands before `&& all` on purpose: the other way round, one failed folder would keep
  // the rest from being tried.
  for (const std::string& folder : workingFolders()) all = ensureWorkingFolder(folder) && all;
  return all;
}

// ---------------------------------------------------------------- derived values

const LMFraction& TWPreferences::tempoPreset(int index) const {
  // Indexes 0 to 5 select their own preset; any other value, such as -1 or 6, gives the last one,
  // tempoPresets[6].
  if (index < 0 || index > 5) return tempoPresets[6];
  return tempoPresets[static_cast<std::size_t>(index)];
}

// The leading `::` selects the free function; without it the name would find this method, which
// takes different arguments.
int TWPreferences::tempoLevel(const LMFraction& tempo) const { return ::tempoLevel(tempoPresets, tempo); }

std::string TWPreferences::basesFolder() const { return nativePath(basesDirectory.view()); }

std::vector<std::string> TWPreferences::autoLoadFileNames() const {
  std::vector<std::string> names;
  RWCTokenizer next(autoLoadBases);
  // Entries that are not plain file names are skipped without notice, so the result can be shorter
  // than the list; the order is kept.
  for (RWCString token = next(";"); !token.isNull(); token = next(";"))
    if (isPlainFileName(token.view())) names.push_back(token.str());
  return names;
}

// The notation flag picks the font, and the size methods below follow the same flag. Switching the
// notation therefore brings back the other font and size, not a changed copy of the current ones.
const RWCString& TWPreferences::indianFont() const {
  return hindusthaniNotation ? hindusthaniFontName : carnaticFontName;
}

void TWPreferences::setIndianFont(std::string_view name) {
  assignText(hindusthaniNotation ? hindusthaniFontName : carnaticFontName, name);
}

std::int32_t TWPreferences::indianFontSize() const {
  return hindusthaniNotation ? hindusthaniFontSize : carnaticFontSize;
}

void TWPreferences::setIndianFontSize(std::int32_t size) {
  (hindusthaniNotation ? hindusthaniFontSize : carnaticFontSize) = size;
}

// A pane outside 0 to kPracticeViewCount - 1 reads as width 0, and the setter ignores it. The
// widths are not part of the saved file.
std::int32_t TWPreferences::practiceViewWidth(std::int32_t pane) const {
  if (pane < 0 || pane >= kPracticeViewCount) return 0;
  return practiceViewWidths[static_cast<std::size_t>(pane)];
}

void TWPreferences::setPracticeViewWidth(std::int32_t pane, std::int32_t width) {
  if (pane < 0 || pane >= kPracticeViewCount) return;
  practiceViewWidths[static_cast<std::size_t>(pane)] = width;
}

// Returns the former pane so that a caller can tell what changed or switch back.
std::int32_t TWPreferences::setCurrentPane(std::int32_t pane) {
  std::int32_t previous = currentPane;
  currentPane = pane;
  return previous;
}

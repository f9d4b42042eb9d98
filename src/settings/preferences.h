// The user's settings and a few values of the running program: notation and
// script choices, fonts, audio and export options, defaults for new tracks, the
// tempo presets, the component files loaded at start and the directories the
// program works in. The running core keeps one instance
// (host/jni/singletons.h), loads it at start-up and saves it at shut-down; the
// other subsystems read the fields directly.
//
// "Preferences.dat" is one portable stream of plain values: a version tag, then
// the stored fields in a fixed order, later versions appending fields
// ("VN306", "VN308"). The directory is always passed in, so tests use a
// temporary one; the running core passes its current directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/fraction.h"
#include "model/tempo_presets.h"
#include "library/bases_settings.h"
#include "model/version_tags.h"
#include "platform/rw_collectable_string.h"

class RWvistream;
class RWvostream;

// What load found.
enum class TWPreferencesLoadStatus {
  loaded,        // the file was read
  missing,       // no file: the defaults stand
  newerVersion,  // written by a newer version: ignored as a whole
  unreadable,    // cannot be opened, truncated or corrupt: nothing applied
};

struct TWPreferencesLoadResult {
  TWPreferencesLoadStatus status = TWPreferencesLoadStatus::missing;
  // For the user when a file was there but could not be used; empty otherwise.
  std::string message;
};

class TWPreferences : public TWBasesSettings {
 public:
  static constexpr const char* kFileName = "Preferences.dat";
  static constexpr const char* kVersionTag = kCurrentVersionTag;
  static constexpr int kTempoPresetCount = ::kTempoPresetCount;
  static constexpr int kPracticeViewCount = 3;
  // Ticks of the two-beat lead-in in front of rendered music.
  static constexpr int kLeadInTicks = 960;

  // Every field at its default.
  TWPreferences();

  // Reads `directory`/Preferences.dat (a native or "\"-separated path) into a
  // temporary copy and applies it only when the whole file was read, so a
  // truncated or corrupt file changes nothing. Then, in every case, the four
  // directories are set from `directory`: the ones in the file are replaced
  // at every start. Never throws.
  TWPreferencesLoadResult load(const std::string& directory);
  // Writes every stored field to `directory`/Preferences.dat with the tag
  // "VN309", replacing the file only once it is completely written. False
  // (the old file untouched, the reason in `error` when given) when it
  // cannot be written.
  bool save(const std::string& directory, std::string* error = nullptr) const;

  // The stored fields in file order; the reader follows the file's tag.
  void saveValues(RWvostream& out) const;
  // Throws RWStreamError or LMFractionError on bytes that do not read; the
  // fields read so far are then changed, which is why load reads a copy.
  // Returns false, reading only the tag, for a tag newer than "VN309".
  bool restoreValues(RWvistream& in);

  // The directories of `directory`: working directory (with a trailing
  // separator), Bases, Compositions, Exported Files.
  void setDirectories(const std::string& directory);
  // The native paths of the folders the program writes into: Bases,
  // Compositions and the export directory.
  std::vector<std::string> workingFolders() const;
  // Makes whichever of them is missing; each that cannot be made is reported
  // to the user (platform/working_folder.h). True when all three exist.
  bool createWorkingFolders() const;

  // Presets 0 to 5 for those indexes; preset 6 for any other index.
  const LMFraction& tempoPreset(int index) const;
  // The highest level 1 to 6 whose preset the tempo reaches, else 0.
  int tempoLevel(const LMFraction& tempo) const;
  // 960 ticks, or 0 for a MIDI file export without includeMIDIHeader.
  int exportLeadIn(bool midiExport) const { return midiExport && !includeMIDIHeader ? 0 : kLeadInTicks; }

  // The file names of the auto-load list ("; "-free tokens between ";"), only
  // those that are plain file names: they are joined to the bases directory,
  // so a name with a separator or ".." could reach outside it and is left out.
  std::vector<std::string> autoLoadFileNames() const override;
  std::string basesFolder() const override;
  const TWTempoPresets& legacyTempoPresets() const override { return tempoPresets; }

  // The font of the notation in use (Hindustani or Carnatic).
  const RWCString& indianFont() const;
  void setIndianFont(std::string_view name);
  std::int32_t indianFontSize() const;
  void setIndianFontSize(std::int32_t size);
  // 0 when romanScript is set, 1 otherwise; setting stores romanScript := (value == 0).
  std::int32_t strokesScript() const { return romanScript ? 0 : 1; }
  void setStrokesScript(std::int32_t value) { romanScript = value == 0; }
  // indianTerminology as 0 or 1; setting stores value != 0.
  std::int32_t terminology() const { return indianTerminology ? 1 : 0; }
  void setTerminology(std::int32_t value) { indianTerminology = value != 0; }
  // Panes 0 to 2; any other index reads 0 and stores nothing.
  std::int32_t practiceViewWidth(std::int32_t pane) const;
  void setPracticeViewWidth(std::int32_t pane, std::int32_t width);
  // Stores the pane and returns the previous one.
  std::int32_t setCurrentPane(std::int32_t pane);

  // Fields in declaration order. Setters store what they get: no range checks.
  std::int32_t playbackQuality = 0;
  bool indianTerminology = false;
  bool romanScript = true;
  std::array<std::int32_t, kPracticeViewCount> practiceViewWidths{240, 290, 290};  // not stored
  std::int32_t currentPane = 0;                                                     // not stored
  // Beats per minute.
  TWTempoPresets tempoPresets;
  RWCollectableString exportDirectory;
  // Component file names separated by ";".
  RWCollectableString autoLoadBases;
  RWCollectableString basesDirectory;
  std::int32_t currentPracticePart = 0;  // not stored
  std::int32_t defaultSa = 0;
  std::int32_t pitchAdjustment = 0;
  LMFraction trackViewScale{1};
  std::int32_t currentComposeView = -1;  // not stored
  RWCollectableString hindusthaniFontName{"Shusha"};
  std::int32_t hindusthaniFontSize = 14;
  RWCollectableString compositionsDirectory;  // not stored
  std::string workingDirectory;               // not stored
  std::int32_t baseVelocity = 100;
  // 0 to 100.
  std::int32_t defaultVolume = 100;
  RWCollectableString audioDevice;
  bool angloSaxonNotation = false;
  bool useAlternateChannels = true;
  bool hindusthaniNotation = true;
  RWCollectableString carnaticFontName{"e-Tamil"};
  std::int32_t carnaticFontSize = 14;
  bool spareFlag = false;
  std::array<RWCollectableString, 3> spareTexts{RWCollectableString("Manjeera"), RWCollectableString("open"),
                                                RWCollectableString("closed")};
  std::int32_t exportNrOfLoops = 30;
  // 0, 1 or 2.
  std::int32_t exportPatchType = 0;
  std::int32_t applicationMode = 0;  // not stored
  bool includeMIDIHeader = false;
};

// The 77 component files loaded at start unless the user changed the list.
const char* defaultAutoLoadBases();

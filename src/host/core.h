// The running core: every long-lived manager, as members in their order of
// construction, so that the destructor tears them down in the reverse order
// (the performance stops first, the compositions go before the bases whose items they copied, the bases
// before the notes and strokes their files refer to, the settings last).
//
// The library keeps one instance behind the accessors of host/jni/singletons.h;
// tests build a fresh one wherever they need the whole stack.
#pragma once

#include <cstdint>
#include <string>

#include "compose/compositions_mgr.h"
#include "library/components_mgr.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"
#include "perform/midi_export.h"
#include "perform/playback_mgr.h"
#include "perform/practice_timing.h"
#include "perform/wave_export.h"
#include "settings/preferences.h"

class TWCore {
 public:
  TWCore();
  TWCore(const TWCore&) = delete;
  TWCore& operator=(const TWCore&) = delete;
  ~TWCore();

  TWPreferences& preferences() { return preferences_; }
  TWSwarManager& notes() { return notes_; }
  TWStrokesManager& strokes() { return strokes_; }
  TWComponentsMgr& bases() { return bases_; }
  const TWPatchTable& patches() const { return playback_.patches(); }
  TWCompositionsMgr& compositions() { return compositions_; }
  TWPracticeTiming& practiceTiming() { return practiceTiming_; }
  TWMidiExporter& midiExporter() { return midiExporter_; }
  TWPlaybackMgr& playback() { return playback_; }
  TWWaveExporter& waveExporter() { return waveExporter_; }

  // Start-up (InitNudra): reads the preferences of `directory` (the working
  // directory; a message for the user when the file is there but unusable),
  // makes the missing working folders, loads the auto-load bases and, in
  // mode 0, the three practice parts and the default composition. A file
  // that cannot be read leaves a stand-in in its slot and the other loads
  // still happen; a practice part's stand-in is the bundled part (see
  // TWCompositionsMgr::loadPracticePart), and the user is told of those in
  // one message. Status texts go to the host as each step begins.
  void start(std::int32_t mode, const std::string& directory);

 private:
  TWPreferences preferences_;
  TWSwarManager notes_;
  TWStrokesManager strokes_{&notes_};
  TWComponentsMgr bases_{preferences_, notes_, strokes_};
  TWCompositionsMgr compositions_;
  TWPracticeTiming practiceTiming_{compositions_, preferences_};
  TWMidiExporter midiExporter_{compositions_, preferences_};
  // Last: it stops the performance before anything it plays goes, and owns
  // the patch table the compositions' tracks find their patches in.
  TWPlaybackMgr playback_{preferences_};
  // Writes "Default.mid" through the player; holds nothing of its own.
  TWWaveExporter waveExporter_{compositions_, preferences_, playback_};
};

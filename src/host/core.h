// The running core: every long-lived manager, as members in their order of
// construction, so that the destructor tears them down in the reverse order
// (the performance stops first, the compositions go before the bases whose items they copied, the bases
// before the notes and strokes their files refer to, the settings last).
//
// The library keeps one instance behind the accessors of host/jni/singletons.h;
// tests build a fresh one wherever they need the whole stack.
#pragma once

#include "compose/compositions_mgr.h"
#include "library/components_mgr.h"
#include "library/swar_manager.h"
#include "model/strokes_manager.h"
#include "perform/midi_export.h"
#include "perform/playback_mgr.h"
#include "perform/practice_timing.h"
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
};

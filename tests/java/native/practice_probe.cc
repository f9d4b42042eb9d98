// Natives of the JVM test class PracticeProbe: write a practice part from
// the loaded bases the way the practice parts choose their items, and list
// the tracks of a composition slot, so that the host can check what a
// practice part read from a file holds.

#include <jni.h>

#include <memory>
#include <string>

#include "compose/composition.h"
#include "compose/composition_file.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "settings/preferences.h"
#include "library/components_mgr.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/rhythmic_sequence.h"
#include "instruments/instrument.h"

namespace {

// The first item of the folder at `path` of base `base` that is a practice
// cycle for `tempo`: a sequence whose tempo range holds the tempo's level
// and whose style is "Practice Cycle". Null when there is none.
TWRhythmicSequence* practiceItem(const std::string& base, const std::string& path, int tempo) {
  TWInstrument* instrument = componentsMgr().findBase(RWCString(base));
  if (instrument == nullptr || instrument->library() == nullptr) return nullptr;
  TWFolder* folder = instrument->library()->findFolder(RWCString(path));
  if (folder == nullptr) return nullptr;
  const int level = preferences().tempoLevel(LMFraction(tempo));
  for (RWCollectable* member : folder->items()) {
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(member);
    if (sequence != nullptr && sequence->fromTempo() <= level && level <= sequence->toTempo() &&
        sequence->attribute(TWSequenceAttribute::style) == "Practice Cycle")
      return sequence;
  }
  return nullptr;
}

}  // namespace

extern "C" {

// Writes to `path` a practice part of three tracks, Tabla, Harmonium and
// Tanpura, each playing the practice cycle its folder holds for `tempo`;
// the melody track plays raga `raga`. False when an item is missing or the
// file cannot be written.
JNIEXPORT jboolean JNICALL Java_PracticeProbe_writePracticePart(JNIEnv* env, jclass, jstring path, jstring rhythm,
                                                                jstring melody, jstring drone, jstring raga,
                                                                jint tempo) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    const HostString folders[] = {{env, rhythm}, {env, melody}, {env, drone}};
    const char* bases[] = {"Tabla", "Harmonium", "Tanpura"};
    TWComposition part(compositionsMgr().compositionServices());
    part.setPracticePart(true);
    if (!part.setTempo(LMFraction(tempo))) return toHostBool(false);
    for (int i = 0; i < 3; ++i) {
      TWRhythmicSequence* item = practiceItem(bases[i], folders[i].str(), tempo);
      if (item == nullptr) return toHostBool(false);
      // The track refers to the base's item; writing it writes the
      // instrument whole, and reading makes it the track's own.
      auto track = std::make_unique<TWInstrumentTrack>(RWCString(bases[i]), &part, item,
                                                       compositionsMgr().compositionServices());
      track->setChannel(static_cast<std::uint16_t>(i));
      if (i == 1) track->setRagaName(RWCString(HostString(env, raga).str()));
      if (i != 2) part.setCycleBeats(item->length());
      part.adoptTrack(std::move(track));
    }
    return toHostBool(writeCompositionFile(part, HostString(env, path).str(), ""));
  });
}

// The tracks of composition slot `slot`, one a line: the track's name, the
// name of its instrument, whether it owns it, the full path of its
// arrangement and the arrangement's beats, separated by " | ".
JNIEXPORT jstring JNICALL Java_PracticeProbe_tracksOf(JNIEnv* env, jclass, jint slot) {
  return guardedText(env, [&] {
    std::string lines;
    const TWComposition* held = compositionsMgr().composition(slot);
    for (std::size_t i = 0; held != nullptr && i < held->trackCount(); ++i) {
      const TWInstrumentTrack* track = held->track(static_cast<std::int64_t>(i));
      lines += track->name().str() + " | ";
      lines += (track->instrument() != nullptr ? track->instrument()->name().str() : std::string("-")) + " | ";
      lines += std::string(track->ownsInstrument() ? "own" : "shared") + " | ";
      if (track->arrangement() != nullptr)
        lines += track->arrangement()->fullPath().str() + " | " +
                 std::to_string(track->arrangement()->length().integerPart());
      lines += "\n";
    }
    return ToHostString(env, lines);
  });
}

}  // extern "C"

// Natives of the JVM test class ModelProbe: build a small tabla with a
// library and a cycle, so that exports taking instrument and sequence
// handles can be driven from the host before bases are loaded from files.

#include <jni.h>

#include <map>
#include <memory>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "library/factory.h"
#include "library/folder.h"
#include "model/fraction.h"
#include "model/rhythmic_cycle.h"
#include "instruments/instrument.h"

namespace {

// The instruments made for the tests, by handle text; the host releases them.
std::map<std::string, std::unique_ptr<TWRhythmicInstrument>>& instruments() {
  static std::map<std::string, std::unique_ptr<TWRhythmicInstrument>> made;
  return made;
}

}  // namespace

extern "C" {

// A tabla whose library has a root "All" holding one 16-beat cycle
// "Teentaal"; returns the instrument's handle.
JNIEXPORT jstring JNICALL Java_ModelProbe_newTabla(JNIEnv* env, jclass) {
  return guarded(env, jstring{}, [&] {
    auto instrument = std::make_unique<TWRhythmicInstrument>("Tabla");
    TWFactory* library = instrument->setLibrary(std::make_unique<TWFactory>(instrument.get()));
    library->container().setLegacyLayout(false);
    TWFolder* root = library->addRootFolder("All");
    LMFraction sixteen(16);
    library->newRhythmicCycle("Teentaal", "", root, LMFraction(1), sixteen, sixteen, sixteen);
    jstring handle = toHostHandle(env, instrument.get());
    instruments()[handleText(instrument.get())] = std::move(instrument);
    return handle;
  });
}

// The handle of the tabla's cycle "Teentaal".
JNIEXPORT jstring JNICALL Java_ModelProbe_cycleOf(JNIEnv* env, jclass, jstring instrumentHandle) {
  return guarded(env, jstring{}, [&]() -> jstring {
    TWInstrument* instrument = objectFromHost<TWInstrument>(env, instrumentHandle);
    if (instrument == nullptr || instrument->library() == nullptr) return nullptr;
    return toHostHandle(env, instrument->library()->findItem("All:Teentaal"));
  });
}

JNIEXPORT jboolean JNICALL Java_ModelProbe_release(JNIEnv* env, jclass, jstring instrumentHandle) {
  return guarded(env, jboolean{JNI_FALSE}, [&] {
    return toHostBool(instruments().erase(HostString(env, instrumentHandle).str()) == 1);
  });
}

// The text of the undo copy's serial, as a host could forge it; null without
// an undo copy. The core never hands this text out.
JNIEXPORT jstring JNICALL Java_ModelProbe_undoCopyHandle(JNIEnv* env, jclass) {
  return guarded(env, jstring{}, [&]() -> jstring {
    const TWRhythmicItem* copy = compositionsMgr().undoCopy();
    return copy != nullptr ? ToHostString(env, handleText(copy)) : nullptr;
  });
}

}  // extern "C"

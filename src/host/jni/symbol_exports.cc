// The attribute exports: the five shared attribute texts of a sequence
// (gharana, composer, reporter, style, cycle), read and set by sequence
// handle, and listed per instrument from its main library's symbol manager.

#include <jni.h>

#include "compose/compositions_mgr.h"
#include "host/jni/guard.h"
#include "host/jni/host_arguments.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "library/factory.h"
#include "library/names_list.h"
#include "library/symbol_manager.h"
#include "model/rhythmic_sequence.h"
#include "instruments/instrument.h"

namespace {

// Every name in the instrument's main library of that category; "" for a
// handle that names no live instrument or an instrument without a library.
jstring listAttribute(JNIEnv* env, jstring instrumentHandle, TWSequenceAttribute which) {
  return guardedText(env, [&] {
    TWInstrument* instrument = instrumentFromHost(env, instrumentHandle);
    if (instrument == nullptr || instrument->library() == nullptr) return ToHostString(env, "");
    std::string list = instrument->library()->symbols().listCategory(static_cast<int>(which), kNamesSeparator);
    return ToHostString(env, list);
  });
}

jstring sequenceAttribute(JNIEnv* env, jstring sequenceHandle, TWSequenceAttribute which) {
  return guardedText(env, [&] {
    TWRhythmicSequence* sequence = sequenceFromHost(env, sequenceHandle);
    if (sequence == nullptr) return ToHostString(env, "");
    return ToHostString(env, sequence->attribute(which).view());
  });
}

// Through the compositions manager, which drops the undo copy first.
void setSequenceAttribute(JNIEnv* env, jstring sequenceHandle, jstring text, TWSequenceAttribute which) {
  guarded(env, [&] {
    TWRhythmicSequence* sequence = sequenceFromHost(env, sequenceHandle);
    if (sequence == nullptr) return;
    HostString value(env, text);
    compositionsMgr().setSequenceAttribute(sequence, which, RWCString(value.str()));
  });
}

}  // namespace

extern "C" {

#define VELA_ATTRIBUTE_EXPORTS(Plural, Singular, Which)                                              \
  JNIEXPORT jstring JNICALL Java_PerformanceManager_GetAll##Plural(JNIEnv* env, jclass, jstring h) { \
    return listAttribute(env, h, TWSequenceAttribute::Which);                                        \
  }                                                                                                  \
  JNIEXPORT jstring JNICALL Java_PerformanceManager_GetSequence##Singular(JNIEnv* env, jclass,       \
                                                                          jstring h) {               \
    return sequenceAttribute(env, h, TWSequenceAttribute::Which);                                    \
  }                                                                                                  \
  JNIEXPORT void JNICALL Java_PerformanceManager_Set##Singular(JNIEnv* env, jclass, jstring h,       \
                                                               jstring text) {                       \
    setSequenceAttribute(env, h, text, TWSequenceAttribute::Which);                                  \
  }

VELA_ATTRIBUTE_EXPORTS(Gharanas, Gharana, gharana)
VELA_ATTRIBUTE_EXPORTS(Composers, Composer, composer)
VELA_ATTRIBUTE_EXPORTS(Reporters, Reporter, reporter)
VELA_ATTRIBUTE_EXPORTS(Styles, Style, style)
VELA_ATTRIBUTE_EXPORTS(Cycles, Cycle, cycle)

#undef VELA_ATTRIBUTE_EXPORTS

}  // extern "C"

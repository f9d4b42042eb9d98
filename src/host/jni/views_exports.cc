// The layout exports: the track view and the bol view (RefreshLayouts), the
// practice views (RefreshPracticeLayouts, RefreshPracticeLayout) and the
// folder of the practice view's photographs, and the placeholder style of
// the bol view's headers. Each recomputes the slot, then
// hands the host a copy of it as host objects (host_layouts.h); null when
// there is nothing to show or the host objects cannot be made.

#include <jni.h>

#include "host/core.h"
#include "host/jni/guard.h"
#include "host/jni/host_layouts.h"
#include "host/jni/host_values.h"
#include "host/jni/singletons.h"
#include "views/views_mgr.h"

extern "C" {

// The second argument is not used.
JNIEXPORT jobject JNICALL Java_PerformanceManager_RefreshLayouts(JNIEnv* env, jclass factory, jint view, jint,
                                                                 jint width) {
  return guarded(env, jobject{nullptr}, [&]() -> jobject {
    TWViewsMgr& views = core().views();
    views.refreshLayouts(view, width);
    const TWViewLayouts* layouts = views.layoutsOf(view);
    if (layouts == nullptr) return nullptr;
    return toHostLayouts(env, factory, *layouts, TWHostLayoutOptions{true});
  });
}

// The three integers after the practice number are not used.
JNIEXPORT jobject JNICALL Java_PerformanceManager_RefreshPracticeLayouts(JNIEnv* env, jclass factory, jint number,
                                                                         jint, jint, jint) {
  return guarded(env, jobject{nullptr}, [&]() -> jobject {
    TWViewsMgr& views = core().views();
    views.refreshPracticeLayouts(number);
    const TWViewLayouts* layouts = views.layoutsOf(TWViewsMgr::practiceView(number));
    if (layouts == nullptr) return nullptr;
    return toHostLayouts(env, factory, *layouts, TWHostLayoutOptions{false});
  });
}

JNIEXPORT jobject JNICALL Java_PerformanceManager_RefreshPracticeLayout(JNIEnv* env, jclass factory, jint number,
                                                                        jint track) {
  return guarded(env, jobject{nullptr}, [&]() -> jobject {
    TWViewsMgr& views = core().views();
    views.refreshPracticeLayout(number, track);
    const TWViewLayouts* layouts = views.layoutsOf(TWViewsMgr::practiceView(number));
    if (layouts == nullptr || track < 0 || static_cast<std::size_t>(track) >= layouts->layoutCount()) return nullptr;
    const TWViewLayout* layout = layouts->layout(static_cast<std::size_t>(track));
    if (layout == nullptr) return nullptr;
    return toHostLayout(env, factory, *layout, static_cast<std::size_t>(track), TWHostLayoutOptions{false});
  });
}

// The style of the bol view's headers has no content of its own: an empty
// element format, or null when the host cannot make one.
JNIEXPORT jobject JNICALL Java_PerformanceManager_GetBVHeadersStyle(JNIEnv* env, jclass) {
  return guarded(env, jobject{nullptr}, [&]() -> jobject {
    jclass type = env->FindClass("ViewElementFormat");
    if (type == nullptr) return nullptr;
    jobject format = nullptr;
    if (jmethodID make = env->GetMethodID(type, "<init>", "()V")) format = env->NewObject(type, make);
    env->DeleteLocalRef(type);
    return format;
  });
}

JNIEXPORT jstring JNICALL Java_PerformanceManager_GetPVPath(JNIEnv* env, jclass, jstring name) {
  return guardedText(env, [&] { return ToHostString(env, TWViewsMgr::photosPath(HostString(env, name).str())); });
}

}  // extern "C"

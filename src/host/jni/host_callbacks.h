// The core's calls into the host: Nudra.stopPerformance,
// Nudra.ShowCurrentlyPlayingElement, Nudra.BroadcastCoreMessage and
// PerformanceManager.SetStatusBarText.
//
// Deep code reports through host/host_messages.h; installHostCallbacks (at
// library load) points those reports here.
//
// The Nudra callbacks may come from threads the JVM did not create (the audio
// engine's). FindClass on such a thread sees only the system class loader, so
// the Nudra class and its three method IDs are looked up once, on the host
// thread that registers the VM, and kept (a global reference) for use from any
// thread. A callback takes the current thread's environment, attaching the
// thread only if it is not attached yet and detaching only a thread it
// attached itself, calls the method and clears any Java exception the method
// raised. Before a VM is registered, callbacks are dropped.
//
// SetStatusBarText reaches the host only inside a StatusBarScope (start-up),
// on the scope's thread, through the class the scope was given.
#pragma once

#include <jni.h>

#include <string>

// Points the host-message sinks at the callbacks below; at library load.
void installHostCallbacks();
// Removes the sinks and releases the registered VM's references; at unload.
void releaseHostCallbacks();

// Registers the VM of `env` and binds the Nudra callbacks. `self` is what the
// host passed to RegisterSelf: the Nudra class (a static native) or a Nudra
// object. A second call replaces the binding; callbacks running on other
// threads finish with the one they started with. Returns the result of
// GetJavaVM (0 on success).
jint registerHostVm(JNIEnv* env, jobject self);

// While one of these lives on a thread, SetStatusBarText on that thread calls
// the host's static SetStatusBarText(String) of `performanceManager` (the
// class an export received). The method ID is looked up on the first scope
// and cached for the process. Scopes nest.
class StatusBarScope {
 public:
  StatusBarScope(JNIEnv* env, jclass performanceManager);
  ~StatusBarScope();
  StatusBarScope(const StatusBarScope&) = delete;
  StatusBarScope& operator=(const StatusBarScope&) = delete;

  // Shows `text` through the innermost scope of this thread; dropped when
  // there is none. This is where SetStatusBarText (host/host_messages.h) goes.
  static void show(const std::string& text) noexcept;

 private:
  JNIEnv* env_;
  jclass class_;
  StatusBarScope* outer_;
};

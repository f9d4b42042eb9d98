#include "host/jni/host_callbacks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/host_messages.h"
#include "host/jni/host_values.h"

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_8;

// What a registration produced. The global class reference is released when
// the last user lets go; a callback keeps its thread attached until then.
struct NudraBinding {
  JavaVM* vm = nullptr;
  jclass nudra = nullptr;  // global reference
  jmethodID stopPerformance = nullptr;
  jmethodID showCurrentlyPlayingElement = nullptr;
  jmethodID broadcastCoreMessage = nullptr;

  NudraBinding() = default;
  NudraBinding(const NudraBinding&) = delete;
  NudraBinding& operator=(const NudraBinding&) = delete;
  ~NudraBinding() {
    JNIEnv* env = nullptr;
    if (nudra && vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) == JNI_OK) {
      env->DeleteGlobalRef(nudra);
    }
  }
};

struct BindingSlot {
  std::mutex lock;
  std::shared_ptr<const NudraBinding> binding;
};

// Never destroyed: at process exit engine threads may still call back, and
// releasing JNI references from a static destructor is not allowed then.
BindingSlot& bindingSlot() {
  static BindingSlot* const slot = new BindingSlot;
  return *slot;
}

std::shared_ptr<const NudraBinding> currentBinding() {
  BindingSlot& slot = bindingSlot();
  std::lock_guard guard(slot.lock);
  return slot.binding;
}

std::shared_ptr<const NudraBinding> replaceBinding(std::shared_ptr<const NudraBinding> binding) {
  BindingSlot& slot = bindingSlot();
  std::lock_guard guard(slot.lock);
  return std::exchange(slot.binding, std::move(binding));
}

jmethodID staticMethod(JNIEnv* env, jclass cls, const char* name, const char* signature) {
  jmethodID method = env->GetStaticMethodID(cls, name, signature);
  if (!method) env->ExceptionClear();  // NoSuchMethodError: that callback is dropped
  return method;
}

// The class the host registered from: `self` is the Nudra class itself when
// RegisterSelf is static, a Nudra object otherwise.
jclass nudraClassOf(JNIEnv* env, jobject self) {
  if (!self) {
    jclass found = env->FindClass("Nudra");
    if (!found) env->ExceptionClear();
    return found;
  }
  jclass classClass = env->FindClass("java/lang/Class");
  if (!classClass) {
    env->ExceptionClear();
    return nullptr;
  }
  const bool isClass = env->IsInstanceOf(self, classClass);
  env->DeleteLocalRef(classClass);
  return isClass ? static_cast<jclass>(env->NewLocalRef(self)) : env->GetObjectClass(self);
}

// A thread of ours (the player's reporter) is attached on its first call and
// detached when it ends, not once per note.
struct ThreadAttachment {
  JavaVM* vm = nullptr;
  ThreadAttachment() = default;
  ThreadAttachment(const ThreadAttachment&) = delete;
  ThreadAttachment& operator=(const ThreadAttachment&) = delete;
  ~ThreadAttachment() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment attachment;

// Runs `call` with an environment for the current thread and the binding's
// class, attaching the thread (as a daemon, so that an idle reporter never
// holds up the virtual machine's exit) until it ends. `call` gets
// the environment and returns nothing; Java exceptions it leaves are cleared.
template <class Call>
void callHost(Call&& call) noexcept {
  auto binding = currentBinding();
  if (!binding || !binding->vm || !binding->nudra) return;
  JavaVM* vm = binding->vm;
  JNIEnv* env = nullptr;
  const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion);
  if (state == JNI_EDETACHED) {
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return;
    attachment.vm = vm;
  } else if (state != JNI_OK) {
    return;
  }
  // A host thread with an exception already pending must not call Java; the
  // report is dropped and the exception left for its owner.
  if (!env->ExceptionCheck()) {
    try {
      call(env, *binding);
    } catch (...) {
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
  }
  binding.reset();  // may release the global reference, which needs `env`
}

void callWithText(jmethodID NudraBinding::*method, const std::string& text) {
  callHost([&](JNIEnv* env, const NudraBinding& binding) {
    if (!(binding.*method)) return;
    jstring hostText = ToHostString(env, text);
    env->CallStaticVoidMethod(binding.nudra, binding.*method, hostText);
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(hostText);
  });
}

void broadcastToHost(const std::string& text) { callWithText(&NudraBinding::broadcastCoreMessage, text); }

void showElementOnHost(int layout, int element) {
  callHost([&](JNIEnv* env, const NudraBinding& binding) {
    if (!binding.showCurrentlyPlayingElement) return;
    env->CallStaticVoidMethod(binding.nudra, binding.showCurrentlyPlayingElement, jint{layout},
                              jint{element});
  });
}

void stopPerformanceOnHost() {
  callHost([](JNIEnv* env, const NudraBinding& binding) {
    if (!binding.stopPerformance) return;
    env->CallStaticVoidMethod(binding.nudra, binding.stopPerformance);
  });
}

thread_local StatusBarScope* activeStatusBar = nullptr;
std::atomic<jmethodID> statusBarMethod{nullptr};

}  // namespace

void StatusBarScope::show(const std::string& text) noexcept {
  StatusBarScope* scope = activeStatusBar;
  if (!scope || !scope->env_) return;
  jmethodID method = statusBarMethod.load();
  JNIEnv* env = scope->env_;
  if (!method || !scope->class_ || env->ExceptionCheck()) return;
  try {
    jstring hostText = ToHostString(env, text);
    env->CallStaticVoidMethod(scope->class_, method, hostText);
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(hostText);
  } catch (...) {
  }
  if (env->ExceptionCheck()) env->ExceptionClear();
}

StatusBarScope::StatusBarScope(JNIEnv* env, jclass performanceManager)
    : env_(env), class_(performanceManager), outer_(activeStatusBar) {
  if (env && performanceManager && !statusBarMethod.load()) {
    statusBarMethod.store(
        staticMethod(env, performanceManager, "SetStatusBarText", "(Ljava/lang/String;)V"));
  }
  activeStatusBar = this;
}

StatusBarScope::~StatusBarScope() { activeStatusBar = outer_; }

void installHostCallbacks() {
  HostMessageSinks sinks;
  sinks.broadcastCoreMessage = broadcastToHost;
  sinks.showCurrentlyPlayingElement = showElementOnHost;
  sinks.stopPerformance = stopPerformanceOnHost;
  sinks.setStatusBarText = StatusBarScope::show;
  installHostMessageSinks(std::move(sinks));
}

void releaseHostCallbacks() {
  installHostMessageSinks({});
  replaceBinding(nullptr);
}

jint registerHostVm(JNIEnv* env, jobject self) {
  if (!env) return JNI_ERR;
  auto binding = std::make_shared<NudraBinding>();
  const jint result = env->GetJavaVM(&binding->vm);
  if (result != JNI_OK) return result;
  jclass nudra = nudraClassOf(env, self);
  if (nudra) {
    binding->nudra = static_cast<jclass>(env->NewGlobalRef(nudra));
    env->DeleteLocalRef(nudra);
  }
  if (binding->nudra) {
    binding->stopPerformance = staticMethod(env, binding->nudra, "stopPerformance", "()V");
    binding->showCurrentlyPlayingElement =
        staticMethod(env, binding->nudra, "ShowCurrentlyPlayingElement", "(II)V");
    binding->broadcastCoreMessage =
        staticMethod(env, binding->nudra, "BroadcastCoreMessage", "(Ljava/lang/String;)V");
  }
  replaceBinding(std::move(binding));  // the old binding is released here or by its last user
  return result;
}

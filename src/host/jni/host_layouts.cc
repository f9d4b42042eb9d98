/*
 * Builds host objects from a core layout set, or from one layout, by calling the host's factory
 * methods through JNI. Both entry functions create a host set first and then let a HostLayoutCalls
 * walk down from layout to element, format and rectangle, attaching what it makes to the parent.
 * IDs are taken from the first object met of a kind, so an object has to exist before its know
 * function can run. LocalRef releases references on the way out, and a HostCallFailed thrown at
 * any depth unwinds to the entry functions, which turn it into null.
 */
#include "host/jni/host_layouts.h"

#include <string>

#include "host/jni/host_values.h"
#include "views/view_layout.h"
#include "views/views_mgr.h"

namespace {

// One local reference, released when it goes (also while an exception is
// pending, which DeleteLocalRef allows).
class LocalRef {
 public:
  LocalRef(JNIEnv* env, jobject object) : env_(env), object_(object) {}
  // A copy would delete the same reference a second time.
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  ~LocalRef() {
    if (object_ != nullptr) env_->DeleteLocalRef(object_);
  }
  jobject get() const { return object_; }
  // Clears object_ so that the destructor does not delete the reference being handed to the
  // caller.
  jobject release() {
    jobject kept = object_;
    object_ = nullptr;
    return kept;
  }

 private:
  JNIEnv* env_;
  jobject object_;
};

// Must follow a JNI call before the next ordinary one, since most JNI functions may not be called
// while an exception is pending. The Java exception stays pending; the throw only unwinds the C++
// side.
void check(JNIEnv* env, const char* what) {
  if (env->ExceptionCheck()) throw HostCallFailed(what);
}

// The object a factory method returned; a null one is a failure too.
jobject made(JNIEnv* env, jobject object, const char* what) {
  if (env->ExceptionCheck() || object == nullptr) {
    // The reference has no owner yet, so it would stay in the local table if it were not deleted
    // before the throw.
    if (object != nullptr) env->DeleteLocalRef(object);
    throw HostCallFailed(what);
  }
  return object;
}

// The identities of the host classes' methods and fields, looked up from
// the class of the first object of each kind of this handover.
class HostLayoutCalls {
 public:
  explicit HostLayoutCalls(JNIEnv* env) : env_(env) {}

  void knowLayouts(jobject layouts) {
    // createLayout_ doubles as the mark that this group is known. It is set before addLayout_, so
    // a failed second lookup leaves the group half filled; the throw then ends the handover and
    // this object goes with it, so the group is not used again.
    if (createLayout_ != nullptr) return;
    LocalRef type(env_, env_->GetObjectClass(layouts));
    createLayout_ = method(type.get(), "createNewViewLayout", "(I)LViewLayout;");
    addLayout_ = method(type.get(), "addViewLayout", "(LViewLayout;)V");
  }
  void knowLayout(jobject layout) {
    // createElement_ is the mark for this group, which also holds the field IDs.
    if (createElement_ != nullptr) return;
    LocalRef type(env_, env_->GetObjectClass(layout));
    auto* c = static_cast<jclass>(type.get());
    beatWidth_ = field(c, "beatWidth", "F");
    noOfBeats_ = field(c, "noOfBeats", "I");
    wrapAtCount_ = field(c, "wrapAtCount", "I");
    zooming_ = field(c, "PRZoomingFactor", "I");
    setRepresentation_ = method(c, "setVeRepresentation", "(I)V");
    setInstrument_ = method(c, "setInstrument", "(Ljava/lang/String;)V");
    createElement_ = method(c, "createNewViewElement", "(I)LViewElement;");
    addElement_ = method(c, "addViewElement", "(LViewElement;)V");
  }
  void knowElement(jobject element) {
    // createFormat_ is the mark here, although it is not the first ID looked up.
    if (createFormat_ != nullptr) return;
    LocalRef type(env_, env_->GetObjectClass(element));
    auto* c = static_cast<jclass>(type.get());
    setRoman_ = method(c, "setRomanCaption", "(Ljava/lang/String;)V");
    setVernacular_ = method(c, "setVernacularCaption", "(Ljava/lang/String;)V");
    createSign_ = method(c, "createNewStrokeSign", "(Ljava/lang/String;)LStrokeSign;");
    setSign_ = method(c, "setStrokeSign", "(LStrokeSign;)V");
    createFormat_ = method(c, "createNewViewElementFormat", "()LViewElementFormat;");
    setFormat_ = method(c, "setViewElementFormat", "(LViewElementFormat;I)V");
  }
  void knowFormat(jobject format) {
    if (createRect_ != nullptr) return;
    LocalRef type(env_, env_->GetObjectClass(format));
    createRect_ = method(type.get(), "createNewViewRect", "(IIII)LViewRect;");
    addRect_ = method(type.get(), "addRect", "(LViewRect;)V");
  }
  void knowRect(jobject rect) {
    if (setVeID_ != nullptr) return;
    LocalRef type(env_, env_->GetObjectClass(rect));
    setVeID_ = method(type.get(), "setVeID", "(I)V");
    setToolTip_ = method(type.get(), "setToolTip", "(Ljava/lang/String;)V");
  }

  // A layout object for `layout`, already added to `set`; the caller owns
  // the reference.
  jobject layout(jobject set, const TWViewLayout& layout, std::size_t number, TWHostLayoutOptions options);
  // Keeps the place of a missing layout: the host set receives a null entry, so the layouts after
  // it do not move up.
  void addEmptyLayout(jobject set) {
    knowLayouts(set);
    env_->CallVoidMethod(set, addLayout_, static_cast<jobject>(nullptr));
    check(env_, "addViewLayout");
  }

 private:
  jmethodID method(jobject type, const char* name, const char* signature) {
    if (type == nullptr) throw HostCallFailed("GetObjectClass");
    jmethodID id = env_->GetMethodID(static_cast<jclass>(type), name, signature);
    // A missing method gives a null ID with a NoSuchMethodError pending. The name becomes the text
    // of the C++ exception.
    if (id == nullptr || env_->ExceptionCheck()) throw HostCallFailed(name);
    return id;
  }
  jfieldID field(jclass type, const char* name, const char* signature) {
    jfieldID id = env_->GetFieldID(type, name, signature);
    if (id == nullptr || env_->ExceptionCheck()) throw HostCallFailed(name);
    return id;
  }
  // The host string is released when this returns, so a long run of captions does not pile up
  // local references.
  void callWithText(jobject target, jmethodID id, const std::string& text, const char* what) {
    LocalRef host(env_, ToHostString(env_, text));
    env_->CallVoidMethod(target, id, host.get());
    check(env_, what);
  }
  void element(jobject hostLayout, const TWViewElement& element, std::size_t number, TWHostLayoutOptions options);

  // Valid only on the thread it belongs to, so this object must not be passed to another thread.
  JNIEnv* env_;
  // IDs are not references and need no release. They stay valid while their class is loaded, which
  // is why the know functions can drop the class reference after the lookup.
  jmethodID createLayout_ = nullptr, addLayout_ = nullptr;
  jfieldID beatWidth_ = nullptr, noOfBeats_ = nullptr, wrapAtCount_ = nullptr, zooming_ = nullptr;
  jmethodID setRepresentation_ = nullptr, setInstrument_ = nullptr, createElement_ = nullptr, addElement_ = nullptr;
  jmethodID setRoman_ = nullptr, setVernacular_ = nullptr, createSign_ = nullptr, setSign_ = nullptr;
  jmethodID createFormat_ = nullptr, setFormat_ = nullptr;
  jmethodID createRect_ = nullptr, addRect_ = nullptr;
  jmethodID setVeID_ = nullptr, setToolTip_ = nullptr;
};

jobject HostLayoutCalls::layout(jobject set, const TWViewLayout& layout, std::size_t number,
                                TWHostLayoutOptions options) {
  knowLayouts(set);
  const auto index = static_cast<jint>(number);
  LocalRef made_layout(env_, made(env_, env_->CallObjectMethod(set, createLayout_, index), "createNewViewLayout"));
  jobject hostLayout = made_layout.get();
  // The layout joins the set before it is filled. If a later step fails, the set holds an
  // unfinished layout, but the entry function then drops the set as well.
  env_->CallVoidMethod(set, addLayout_, hostLayout);
  check(env_, "addViewLayout");
  knowLayout(hostLayout);
  env_->SetFloatField(hostLayout, beatWidth_, layout.beatWidth());
  env_->SetIntField(hostLayout, noOfBeats_, layout.noOfBeats());
  env_->SetIntField(hostLayout, wrapAtCount_, layout.wrapAtCount());
  check(env_, "ViewLayout fields");
  env_->CallVoidMethod(hostLayout, setRepresentation_, jint{0});
  check(env_, "setVeRepresentation");
  // The instrument comes from the layout number and not from the layout, so a caller of
  // toHostLayout has to pass the number the layout has in the core.
  callWithText(hostLayout, setInstrument_, TWViewsMgr::layoutInstrument(number), "setInstrument");
  env_->SetIntField(hostLayout, zooming_, jint{1});
  check(env_, "PRZoomingFactor");
  for (std::size_t e = 0; e < layout.elementCount(); ++e) element(hostLayout, layout.element(e), e, options);
  // Reached only when all elements are in place; an earlier throw leaves the reference to
  // LocalRef, which deletes it.
  return made_layout.release();
}

// Adds the element to its layout first and fills it afterwards, as layout() does with the set.
void HostLayoutCalls::element(jobject hostLayout, const TWViewElement& element, std::size_t number,
                              TWHostLayoutOptions options) {
  const auto index = static_cast<jint>(number);
  LocalRef hostElement(env_, made(env_, env_->CallObjectMethod(hostLayout, createElement_, index),
                                  "createNewViewElement"));
  env_->CallVoidMethod(hostLayout, addElement_, hostElement.get());
  check(env_, "addViewElement");
  knowElement(hostElement.get());
  callWithText(hostElement.get(), setRoman_, element.romanCaption(), "setRomanCaption");
  callWithText(hostElement.get(), setVernacular_, element.vernacularCaption(), "setVernacularCaption");
  {
    // The inner block releases the text and the sign before the formats are built, since nothing
    // below uses them.
    LocalRef text(env_, ToHostString(env_, element.strokeSign()));
    LocalRef sign(env_, made(env_, env_->CallObjectMethod(hostElement.get(), createSign_, text.get()),
                             "createNewStrokeSign"));
    env_->CallVoidMethod(hostElement.get(), setSign_, sign.get());
    check(env_, "setStrokeSign");
  }
  // One host string for the tooltip of all the element's rectangles.
  LocalRef toolTip(env_, options.toolTips ? ToHostString(env_, element.toolTip()) : nullptr);
  // Element 3 with two formats of 4 and 2 rectangles gets setVeID(3) six times, because the ID is
  // the element's number and not the rectangle's; its formats are then set under 0 and 1.
  for (std::size_t j = 0; j < element.formatCount(); ++j) {
    const TWViewElementFormat& format = element.format(j);
    LocalRef hostFormat(env_, made(env_, env_->CallObjectMethod(hostElement.get(), createFormat_),
                                   "createNewViewElementFormat"));
    knowFormat(hostFormat.get());
    for (const TWViewRect& r : format.rects()) {
      // The braces make the compiler reject a narrowing coordinate. A variadic JNI call would not
      // check the argument types itself.
      LocalRef rect(env_, made(env_,
                               env_->CallObjectMethod(hostFormat.get(), createRect_, jint{r.left}, jint{r.top},
                                                      jint{r.right}, jint{r.bottom}),
                               "createNewViewRect"));
      knowRect(rect.get());
      env_->CallVoidMethod(rect.get(), setVeID_, index);
      check(env_, "setVeID");
      // Without tooltips the setter is not called at all, so the rectangle keeps what the factory
      // gave it.
      if (options.toolTips) {
        env_->CallVoidMethod(rect.get(), setToolTip_, toolTip.get());
        check(env_, "setToolTip");
      }
      env_->CallVoidMethod(hostFormat.get(), addRect_, rect.get());
      check(env_, "addRect");
    }
    // A format is handed over after its rectangles are in, unlike layouts and elements, which join
    // their parent empty.
    env_->CallVoidMethod(hostElement.get(), setFormat_, hostFormat.get(), static_cast<jint>(j));
    check(env_, "setViewElementFormat");
  }
}

jobject newHostSet(JNIEnv* env, jclass factoryClass) {
  jmethodID create = env->GetStaticMethodID(factoryClass, "createNewViewLayouts", "()LViewLayouts;");
  if (create == nullptr || env->ExceptionCheck()) throw HostCallFailed("createNewViewLayouts");
  return made(env, env->CallStaticObjectMethod(factoryClass, create), "createNewViewLayouts");
}

}  // namespace

jobject toHostLayouts(JNIEnv* env, jclass factoryClass, const TWViewLayouts& layouts, TWHostLayoutOptions options) {
  try {
    LocalRef set(env, newHostSet(env, factoryClass));
    HostLayoutCalls calls(env);
    for (std::size_t i = 0; i < layouts.layoutCount(); ++i) {
      const TWViewLayout* layout = layouts.layout(i);
      // For layouts A, null, C the host set receives A, null, C, and C is still made with number
      // 2, so its instrument lookup matches its place.
      if (layout == nullptr) {
        calls.addEmptyLayout(set.get());
        continue;
      }
      // Takes the reference that layout() returns and frees it at the end of the pass; the set
      // keeps the object alive.
      LocalRef added(env, calls.layout(set.get(), *layout, i, options));
    }
    return set.release();
  } catch (const HostCallFailed&) {
    // The LocalRefs of the try block are gone by now. Other C++ exceptions are not caught here and
    // pass to the caller.
    return nullptr;
  }
}

jobject toHostLayout(JNIEnv* env, jclass factoryClass, const TWViewLayout& layout, std::size_t number,
                     TWHostLayoutOptions options) {
  try {
    LocalRef set(env, newHostSet(env, factoryClass));
    HostLayoutCalls calls(env);
    // The returned reference is separate from the one to the set, which is deleted on return.
    return calls.layout(set.get(), layout, number, options);
  } catch (const HostCallFailed&) {
    return nullptr;
  }
}

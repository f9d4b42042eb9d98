// Handing layouts to the host: a copy of a core layout set (views/) built
// as host objects through the host's factory methods, from the class
// `factoryClass` (its static createNewViewLayouts) down to each rectangle.
//
// Every local reference is released as soon as its object is in its parent,
// so a set of any size (a bol view of thousands of cells) stays within the
// JVM's local reference table; method and field identities are looked up
// once per handover. After every call a pending Java exception (a factory
// that threw, a missing method or field) ends the handover: the partial
// tree is dropped and the result is null, with the exception left pending
// for the export's guard to clear.
#pragma once

#include <jni.h>

#include <cstddef>

class TWViewLayout;
class TWViewLayouts;

struct TWHostLayoutOptions {
  // Rectangles carry their element's tooltip (the composition views; the
  // practice views have none).
  bool toolTips = true;
};

// The host's ViewLayouts for `layouts`; null when it cannot be built.
jobject toHostLayouts(JNIEnv* env, jclass factoryClass, const TWViewLayouts& layouts, TWHostLayoutOptions options);
// A host ViewLayouts holding the one ViewLayout `layout`, made with layout
// number `number`; the result is that ViewLayout, null when it cannot be
// built.
jobject toHostLayout(JNIEnv* env, jclass factoryClass, const TWViewLayout& layout, std::size_t number,
                     TWHostLayoutOptions options);

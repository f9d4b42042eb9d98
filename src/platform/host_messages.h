// How code deep in the core reaches the host's message callbacks.
//
// Readers, the playback manager and the audio engine's threads report to the
// host (messages for the user, the element being played, the end of a
// performance, start-up status texts) without knowing about JNI: they call the
// functions below, which forward to sinks that the JNI layer installs when the
// library is loaded. With no sink installed a report is dropped, which is what
// unit tests get unless they install a recorder.
//
// The functions may be called from any thread; a sink runs on the caller's
// thread, outside any lock of this file, and must not throw (reports are fire
// and forget).
#pragma once

#include <functional>
#include <string>

struct HostMessageSinks {
  std::function<void(const std::string& text)> broadcastCoreMessage;
  // layout: the view whose element plays; element: its running note number.
  std::function<void(int layout, int element)> showCurrentlyPlayingElement;
  std::function<void()> stopPerformance;
  std::function<void(const std::string& text)> setStatusBarText;
};

// Replaces all four sinks (empty members drop those reports) and returns the
// previous set, so a test can restore it. Calls already running keep using
// the sinks they started with.
HostMessageSinks installHostMessageSinks(HostMessageSinks sinks);

// A message for the user, in the core's code page (UTF-8).
void BroadcastCoreMessage(const std::string& text);
void ShowCurrentlyPlayingElement(int layout, int element);
// The performance being played has reached its end.
void StopPerformance();
// A progress text for the status bar; reaches the host only during start-up.
void SetStatusBarText(const std::string& text);

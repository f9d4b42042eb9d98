// Where the player's audio goes. One renderer, several sinks: the sink only
// decides who pulls frames from the render source and when.
//
//  - the device sink: FluidSynth's audio driver (PulseAudio, PipeWire, ALSA,
//    or the driver named by VELA_AUDIO_DRIVER) calls the source from its
//    own real-time thread;
//  - the null sink: a thread of ours pulls the source at the pace of the audio
//    clock and drops the frames, for machines without an audio device (or
//    VELA_AUDIO_DRIVER=null), so a performance still runs, reports its notes
//    and ends;
//  - offline rendering does not need a sink: the caller pulls frames itself
//    (CVelaPlayerController::renderOffline).
#pragma once

#include <memory>
#include <string>

// Renders audio on demand; called on the sink's thread, which must not block.
class CVelaRenderSource {
 public:
  virtual ~CVelaRenderSource() = default;
  virtual void renderAudio(float* left, float* right, int frames) noexcept = 0;
};

class CVelaAudioSink {
 public:
  virtual ~CVelaAudioSink() = default;
  // Starts pulling frames; false when the sink cannot run.
  virtual bool start() = 0;
  // Stops pulling; when it returns the source is no longer called.
  virtual void stop() = 0;
};

// The null sink: pulls `source` in periods of about ten milliseconds.
std::unique_ptr<CVelaAudioSink> makeNullSink(CVelaRenderSource& source, int sampleRate);

// The device sink for the driver named by VELA_AUDIO_DRIVER (the platform's
// default when unset), started; when there is no such device (or the name is
// "null"), a started null sink, and `notice` says so. Never blocks for long.
std::unique_ptr<CVelaAudioSink> startRealtimeSink(CVelaRenderSource& source, int sampleRate, std::string& notice);

// What the compositions manager asks of whoever plays its compositions: to
// stop before the selection changes or a composition it may be playing is
// replaced. The playback manager (a layer above) implements it; the core
// wires it in, tests may leave it out.
#pragma once

class TWPerformanceControl {
 public:
  virtual ~TWPerformanceControl() = default;
  // Stops and releases the prepared performance, if any.
  virtual void stopPerformance() = 0;
  // Also forgets the play position (the next play starts at the beginning).
  virtual void stopAndRewind() = 0;
};

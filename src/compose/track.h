// A track of a composition: the settings every track has (name, grid
// signature, pitch of Sa, volume, pan, whether it may take an alternate
// channel) and the operations that instrument tracks give substance to.
// TWTrack itself plays nothing; a composition keeps one as its control track,
// which carries the tempo map when the composition is rendered.
#pragma once

#include <cstdint>

#include "model/fraction.h"
#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"

class TWComposition;
class TWInstrument;
class TWTrackRenderer;

class TWTrack : public RWCollectable {
  VELA_COLLECTABLE(TWTrack, 314)

 public:
  // Volume of a track made without preferences, 0 to 100.
  static constexpr std::int32_t kDefaultVolume = 80;

  TWTrack() = default;
  TWTrack(const RWCString& name, TWComposition* composition);
  // Copies every field, the composition reference included.
  TWTrack(const TWTrack& other) = default;
  TWTrack& operator=(const TWTrack&) = delete;
  ~TWTrack() override = default;

  // ---- Slots 12 to 16.
  // The instrument played; null for a plain track.
  virtual TWInstrument* instrument() const;
  // Renders the track through `renderer` (see compose/track_renderer.h),
  // its set-up events at `headerTick`, which is advanced past them; returns
  // the tick of the track's end. A plain track renders nothing.
  virtual std::int64_t render(TWTrackRenderer& renderer, std::int64_t& headerTick) const;
  // The sound-bank file of the track's patch followed by `suffix`; "" when
  // the track has no patch.
  virtual RWCString soundBankName(const RWCString& suffix) const;
  // The grid units the track's arrangement needs; 0 without one.
  virtual std::int32_t usedLength() const;
  // Cuts the arrangement back to `units` grid units; nothing here.
  virtual void trimLength(std::int32_t units);

  // ---- Fields.
  const RWCollectableString& name() const { return name_; }
  void setName(const RWCString& name) { name_ = RWCollectableString(name); }
  TWComposition* composition() const { return composition_; }
  void setComposition(TWComposition* composition) { composition_ = composition; }
  // Beats per grid unit of the arrangement; the host sees its integer part.
  const LMFraction& signature() const { return signature_; }
  // Refuses (false, nothing changed) a signature of 0 or less: grid
  // positions are divided by it.
  bool setSignature(const LMFraction& signature);
  std::int32_t sa() const { return sa_; }
  void setSa(std::int32_t sa) { sa_ = sa; }
  // 0 to 100.
  std::int32_t volume() const { return volume_; }
  void setVolume(std::int32_t volume) { volume_ = volume; }
  // -64 to 63.
  std::int32_t pan() const { return pan_; }
  void setPan(std::int32_t pan) { pan_ = pan; }
  bool useAlternateChannel() const { return useAlternateChannel_; }
  void setUseAlternateChannel(bool use) { useAlternateChannel_ = use; }
  // Stored and copied; nothing else uses them.
  bool flagA() const { return flagA_; }
  bool flagB() const { return flagB_; }
  bool flagC() const { return flagC_; }
  void setFlags(bool a, bool b, bool c) {
    flagA_ = a;
    flagB_ = b;
    flagC_ = c;
  }

  // name; flagA; signature; flagB; flagC; sa; composition (reference);
  // volume; pan; useAlternateChannel. Pan is read from "VN304" on and the
  // alternate-channel flag from "VN308" on (the stream's version, which the
  // composition being read sets). The composition read must be the one
  // being read (or null); its owner sets the reference afterwards. A
  // signature of 0 or less is refused as a corrupt stream; volume and pan
  // are clamped to their ranges.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  bool flagA_ = false;
  bool flagB_ = false;
  LMFraction signature_{1};
  std::int32_t sa_ = 0;
  bool flagC_ = false;
  TWComposition* composition_ = nullptr;
  RWCollectableString name_;
  std::int32_t volume_ = kDefaultVolume;
  std::int32_t pan_ = 0;
  bool useAlternateChannel_ = true;
};

/*
 * Supplies the neutral behaviour of a track with no instrument, and stores and reads back the
 * settings that tracks share. saveGuts and restoreGuts form a pair: the stream carries no field
 * names, so both must walk the fields in one order. Values that only newer streams hold come last
 * and are read behind a version test.
 */
#include "compose/track.h"

#include <algorithm>

#include "compose/composition.h"
#include "compose/track_renderer.h"
#include "platform/rw_stream.h"

TWTrack::TWTrack(const RWCString& name, TWComposition* composition) : composition_(composition), name_(name) {}

TWInstrument* TWTrack::instrument() const { return nullptr; }
std::int64_t TWTrack::render(TWTrackRenderer& renderer, std::int64_t& headerTick) const {
  // The renderer gets the track but not headerTick, so the position stays put: with 960 coming in,
  // 960 is returned as the end.
  renderer.renderSilentTrack(*this);
  return headerTick;
}
RWCString TWTrack::soundBankName(const RWCString&) const { return RWCString(); }
std::int32_t TWTrack::usedLength() const { return 0; }
void TWTrack::trimLength(std::int32_t) {}

bool TWTrack::setSignature(const LMFraction& signature) {
  if (signature <= LMFraction(0)) return false;
  signature_ = signature;
  return true;
}

void TWTrack::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  name_.recursiveSaveOn(out);
  out << static_cast<std::int32_t>(flagA_);
  signature_.recursiveSaveOn(out);
  out << static_cast<std::int32_t>(flagB_) << static_cast<std::int32_t>(flagC_);
  out << sa_;
  out << static_cast<const RWCollectable*>(composition_);
  out << volume_ << pan_;
  out << static_cast<std::int32_t>(useAlternateChannel_);
}

void TWTrack::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  name_.recursiveRestoreFrom(in);
  // Flags travel as 32-bit integers, and anything but 0 reads back as true.
  std::int32_t flag;
  in >> flag;
  flagA_ = flag != 0;
  signature_.recursiveRestoreFrom(in);
  if (signature_ <= LMFraction(0)) throw RWCorruptStreamError("a track signature of 0 or less");
  in >> flag;
  flagB_ = flag != 0;
  in >> flag;
  flagC_ = flag != 0;
  in >> sa_;
  // The composition being read, met again; a new object here would belong
  // to nobody.
  bool created = false;
  TWComposition* composition = in.restoreTyped<TWComposition>(created);
  if (created) {
    delete composition;
    throw RWCorruptStreamError("a track refers to a composition of its own");
  }
  // A null reference also gets here, since nothing was created for it.
  composition_ = composition;
  in >> volume_;
  // A stored 130 becomes 100 and a stored -5 becomes 0.
  volume_ = std::clamp(volume_, 0, 100);
  if (in.readsAtLeast("VN304")) {
    in >> pan_;
    pan_ = std::clamp(pan_, -64, 63);
  }
  if (in.readsAtLeast("VN308")) {
    in >> flag;
    useAlternateChannel_ = flag != 0;
  }
}

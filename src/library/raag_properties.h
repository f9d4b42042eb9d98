// The description of a raga, owned by the root folder of the raga's library:
// its name, thaat, jati and time of day as numbers the host chooses, its vadi
// and samvadi notes, its ascending and descending notes, and its moods.
//
// The notes are the note-name manager's shared notes and are never owned.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_ordered.h"

class TWSwar;

// A list of shared notes as it is stored: reading replaces each note by the
// note-name manager's own (which takes over the object read).
class TWNoteList : public RWOrdered {
 public:
  TWNoteList() = default;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
};

class TWRaagProperties : public RWCollectable {
  VELA_COLLECTABLE(TWRaagProperties, 164)

 public:
  static constexpr std::size_t kMoodCount = 9;
  using Moods = std::array<bool, kMoodCount>;

  TWRaagProperties() = default;
  TWRaagProperties(const RWCString& name, std::int32_t thaat, std::int32_t jati, TWSwar* vadi, TWSwar* samvadi,
                   std::int32_t time, const std::vector<TWSwar*>& aroha, const std::vector<TWSwar*>& avaroha,
                   const Moods& moods);
  // Copies every field; the lists hold the same shared notes.
  TWRaagProperties(const TWRaagProperties& other);
  TWRaagProperties& operator=(const TWRaagProperties&) = delete;
  ~TWRaagProperties() override = default;

  const RWCollectableString& name() const { return name_; }
  void setName(const RWCString& name) { name_ = RWCollectableString(name); }
  std::int32_t thaat() const { return thaat_; }
  std::int32_t jati() const { return jati_; }
  std::int32_t time() const { return time_; }
  TWSwar* vadi() const { return vadi_; }
  TWSwar* samvadi() const { return samvadi_; }
  void setValues(std::int32_t thaat, std::int32_t jati, TWSwar* vadi, TWSwar* samvadi, std::int32_t time,
                 const Moods& moods);
  // Ascending and descending notes in order (shared notes, never null).
  const RWOrdered& aroha() const { return aroha_; }
  const RWOrdered& avaroha() const { return avaroha_; }
  std::vector<TWSwar*> arohaNotes() const;
  std::vector<TWSwar*> avarohaNotes() const;
  const Moods& moods() const { return moods_; }

  // jati; name; samvadi; thaat, time; vadi; aroha, avaroha; the nine moods.
  // Reading replaces every note by the note-name manager's own. Files older
  // than "VN300" hold two more note lists after avaroha (dropped) and counted
  // the scale notes two octaves lower.
  void saveGuts(RWvostream& out) const override;
  void restoreGuts(RWvistream& in) override;
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

 private:
  RWCollectableString name_ = "New Raag";
  std::int32_t thaat_ = 0;
  std::int32_t jati_ = 0;
  TWSwar* vadi_ = nullptr;
  TWSwar* samvadi_ = nullptr;
  std::int32_t time_ = 0;
  TWNoteList aroha_;
  TWNoteList avaroha_;
  Moods moods_{};
  // The two lists old files hold after avaroha. Kept, not dropped: the
  // stream may refer back to them until it is done.
  std::unique_ptr<std::array<TWNoteList, 2>> legacyLists_;
};

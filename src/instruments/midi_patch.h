// The patches the player knows: for each, the sound bank file in ".\DLS\" and
// the MIDI bank and program that select the instrument in it, the semitone the
// bank is tuned to, and the General MIDI program used for export. A track
// names its patch by bank and program; the table finds it again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rw_collectable.h"
#include "platform/rw_collectable_string.h"
#include "platform/rw_hashed.h"

// One patch. Registered so that the class table is complete, but never
// stored: its readers and writers do nothing.
class TWMIDIPatch : public RWCollectable {
  VELA_COLLECTABLE(TWMIDIPatch, 200)

 public:
  TWMIDIPatch() = default;
  TWMIDIPatch(const TWMIDIPatch&) = default;
  TWMIDIPatch& operator=(const TWMIDIPatch&) = default;
  ~TWMIDIPatch() override = default;

  // Patches are table entries found by name.
  int compareTo(const RWCollectable* other) const override;
  unsigned hash() const override { return name.hash(); }
  bool isEqual(const RWCollectable* other) const override;
  void saveGuts(RWvostream&) const override {}
  void restoreGuts(RWvistream&) override {}
  using RWCollectable::restoreGuts;
  using RWCollectable::saveGuts;

  RWCollectableString name;
  bool rhythmic = true;
  std::uint16_t bankMsb = 108;
  std::uint16_t bankLsb = 0;
  std::uint16_t program = 0;
  // Semitone (0 = C) the sound bank is tuned to.
  std::uint16_t saKey = 0;
  // Sound bank file name, looked up in ".\DLS\".
  RWCollectableString soundBank;
  // Octaves added to the keys of a part named "Main".
  std::uint32_t mainOctave = 0;
  // An alias whose patch is unavailable is not listed.
  bool unavailable = false;
  bool reservedFlag = false;
  // General MIDI program used when exporting with the General MIDI patch type.
  std::uint16_t gmProgram = 0;
  std::uint32_t reserved = 0;
};

// The values of one patch entry, in the order the table is filled.
struct TWPatchEntry {
  const char* name;
  std::uint16_t bankMsb, bankLsb, program, gmProgram;
  bool rhythmic, unavailable, reservedFlag;
  std::uint16_t saKey;
  std::uint32_t mainOctave;
  const char* soundBank;
};

// The table of patches, keyed by name and iterated in the order of
// registration. Owns its entries.
class TWPatchTable {
 public:
  // An empty table; withDefaults() gives the player's table.
  TWPatchTable() = default;
  TWPatchTable(const TWPatchTable&) = delete;
  TWPatchTable& operator=(const TWPatchTable&) = delete;
  ~TWPatchTable();

  // The five patches of this system's sound banks (tanpura low, mid, high,
  // tabla, harmonium), in that order.
  static void addDefaults(TWPatchTable& table);

  // Adds an entry under its name and returns it; null (nothing added) when an
  // entry of that name exists.
  TWMIDIPatch* registerPatch(const TWPatchEntry& entry);
  // The entry named exactly `name`, else the first whose name contains it;
  // null when none does (and for an empty name only an exact match counts).
  TWMIDIPatch* findPatchByName(const RWCString& name) const;
  // The first entry with these three numbers, or null.
  TWMIDIPatch* findPatch(std::uint16_t bankMsb, std::uint16_t bankLsb, std::uint16_t program) const;
  // The names of all entries, each followed by `separator`.
  std::string names(const std::string& separator) const;
  std::size_t entries() const { return patches_.entries(); }
  const RWHashDictionary& patches() const { return patches_; }

 private:
  RWHashDictionary patches_;  // name string -> the patch (whose name it is)
};

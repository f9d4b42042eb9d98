// A writer of DLS Level 1 sound collections: instruments made of key-range
// regions that play 16-bit mono waves from the collection's wave pool, each
// region with its root key and, for sustained sounds, a forward loop.
//
// Only what the bundled banks need is written: no articulation (FluidSynth
// reads DLS through libinstpatch, which ignores art1 connection blocks, so
// envelopes live in the waves themselves), no velocity layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vela_banks {

// One wave of the pool: 16-bit signed mono PCM at its own sample rate.
struct DlsWave {
  std::string name;
  std::uint32_t sampleRate = 44100;
  std::vector<std::int16_t> samples;
};

// A forward loop played for as long as the voice lasts; in samples.
struct DlsLoop {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
};

// Keys lowKey..highKey play wave `wave` (an index into the pool), transposed
// by (key - rootKey) semitones.
struct DlsRegion {
  std::uint16_t lowKey = 0, highKey = 127;
  std::uint16_t rootKey = 60;
  std::uint32_t wave = 0;
  bool looped = false;
  DlsLoop loop;
};

// An instrument at the locale ulBank (see below) and program `program`
// (0-127).
struct DlsInstrument {
  std::string name;
  std::uint32_t ulBank = 0;
  std::uint8_t program = 0;
  std::vector<DlsRegion> regions;
};

struct DlsCollection {
  std::string name;
  std::vector<DlsInstrument> instruments;
  std::vector<DlsWave> waves;
};

// The locale of MIDI bank bankMsb/bankLsb (controllers 0 and 32, 0-127) as
// the format defines it: controller 32 in bits 0-6, controller 0 in bits
// 8-14.
std::uint32_t dlsUlBank(std::uint8_t bankMsb, std::uint8_t bankLsb);

// The locale FluidSynth finds at bank `bank` (0-16383): its DLS reader,
// libinstpatch, takes the low 14 bits of ulBank as the bank number, and
// FluidSynth's default bank select ("gs") makes controller 0 the bank
// number, so bank 108 must be stored as ulBank 108 to be found.
std::uint32_t fluidSynthUlBank(std::uint16_t bank);

// The whole file, byte for byte: RIFF 'DLS ' with colh, vers, lins, ptbl,
// wvpl and INFO. Throws std::invalid_argument when a region names a wave
// that is not in the pool, a loop runs past its wave, or a key range is
// empty or above 127.
std::string writeDls(const DlsCollection& collection);

}  // namespace vela_banks

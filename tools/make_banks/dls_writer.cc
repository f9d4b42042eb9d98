/*
 * Serialises a collection into one RIFF string, built from the inside out: the put helpers append
 * little-endian numbers, chunk and list wrap finished payloads, and region, instrument and wave
 * assemble nested lists from them. writeDls runs check first, so a bad region throws before any
 * byte is produced. A size is known only once its payload is complete, which is why each level is
 * returned as a string and then wrapped.
 */
#include "dls_writer.h"

#include <stdexcept>

namespace vela_banks {
namespace {

void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
  // Low half first: 0x12345678 is stored as 78 56 34 12.
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A RIFF chunk: id, little-endian size, payload, a pad byte to an even size.
std::string chunk(const char* id, const std::string& payload) {
  std::string out(id, 4);
  put32(out, static_cast<std::uint32_t>(payload.size()));
  out += payload;
  // The size already written leaves the pad byte out, but an enclosing chunk counts it as part of
  // its own payload.
  if (payload.size() % 2) out.push_back('\0');
  return out;
}
std::string list(const char* type, const std::string& payload) {
  return chunk("LIST", std::string(type, 4) + payload);
}

std::string info(const std::string& name) {
  return list("INFO", chunk("INAM", name + '\0'));
}

// wsmp: unity note, no fine tune, no gain, no truncation or compression;
// one forward loop when looped.
std::string waveSample(std::uint16_t rootKey, const DlsLoop* loop) {
  std::string out;
  // Bytes in this fixed part, itself included: 4 + 2 + 2 + 4 + 4 + 4 = 20; the loop record below
  // likewise counts its own 16.
  put32(out, 20);
  put16(out, rootKey);
  put16(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, loop ? 1 : 0);
  if (loop) {
    put32(out, 16);
    put32(out, 0);  // WLOOP_TYPE_FORWARD
    put32(out, loop->start);
    put32(out, loop->length);
  }
  return chunk("wsmp", out);
}

std::string region(const DlsRegion& r) {
  std::string header;
  put16(header, r.lowKey);
  put16(header, r.highKey);
  put16(header, 0);
  put16(header, 127);
  put16(header, 0);  // fusOptions
  put16(header, 0);  // usKeyGroup
  std::string link;
  put16(link, 0);
  put16(link, 0);
  put32(link, 1);  // left channel of a mono wave
  put32(link, r.wave);
  return list("rgn ", chunk("rgnh", header) + waveSample(r.rootKey, r.looped ? &r.loop : nullptr) +
                          chunk("wlnk", link));
}

std::string instrument(const DlsInstrument& ins) {
  std::string header;
  put32(header, static_cast<std::uint32_t>(ins.regions.size()));
  put32(header, ins.ulBank);
  put32(header, ins.program);
  std::string regions;
  for (const DlsRegion& r : ins.regions) regions += region(r);
  return list("ins ", chunk("insh", header) + list("lrgn", regions) + info(ins.name));
}

std::string wave(const DlsWave& w) {
  std::string format;
  put16(format, 1);  // PCM
  put16(format, 1);  // mono
  put32(format, w.sampleRate);
  // Bytes per second: two per mono sample, so 44100 Hz gives 88200.
  put32(format, w.sampleRate * 2);
  put16(format, 2);
  put16(format, 16);
  std::string data;
  data.reserve(w.samples.size() * 2);
  for (std::int16_t s : w.samples) put16(data, static_cast<std::uint16_t>(s));
  return list("wave", chunk("fmt ", format) + chunk("data", data) + info(w.name));
}

void check(const DlsCollection& c) {
  for (const DlsInstrument& ins : c.instruments) {
    if (ins.program > 127) throw std::invalid_argument(ins.name + ": program above 127");
    for (const DlsRegion& r : ins.regions) {
      if (r.lowKey > r.highKey || r.highKey > 127 || r.rootKey > 127)
        throw std::invalid_argument(ins.name + ": bad key range");
      // Must come before the loop test, which indexes the pool with r.wave.
      if (r.wave >= c.waves.size()) throw std::invalid_argument(ins.name + ": region names no wave");
      // The sum is taken in 64 bits so that it cannot wrap. In a wave of 1000 samples, start 900
      // with length 100 passes and length 101 throws.
      if (r.looped && (r.loop.length == 0 ||
                       std::uint64_t{r.loop.start} + r.loop.length > c.waves[r.wave].samples.size()))
        throw std::invalid_argument(ins.name + ": loop outside its wave");
    }
  }
}

}  // namespace

std::uint32_t dlsUlBank(std::uint8_t bankMsb, std::uint8_t bankLsb) {
  // Bank 108/0 gives 108 << 8 = 27648; its low 14 bits are 11264, not 108, hence the second
  // locale.
  return (std::uint32_t{bankMsb & 0x7Fu} << 8) | (bankLsb & 0x7Fu);
}

std::uint32_t fluidSynthUlBank(std::uint16_t bank) { return bank & 0x3FFFu; }

std::string writeDls(const DlsCollection& c) {
  check(c);
  std::string header;
  put32(header, static_cast<std::uint32_t>(c.instruments.size()));
  std::string version;
  put32(version, 1 << 16);
  put32(version, 0);
  std::string instruments;
  for (const DlsInstrument& ins : c.instruments) instruments += instrument(ins);

  // The pool table holds each wave's offset from the first byte after the
  // wave pool's list type.
  std::string pool, table;
  put32(table, 8);
  put32(table, static_cast<std::uint32_t>(c.waves.size()));
  for (const DlsWave& w : c.waves) {
    // Taken before the append, so the first wave gets 0 and the second the full padded size of the
    // first, header included.
    put32(table, static_cast<std::uint32_t>(pool.size()));
    pool += wave(w);
  }
  std::string body = std::string("DLS ", 4) + chunk("colh", header) + chunk("vers", version) +
                     list("lins", instruments) + chunk("ptbl", table) + list("wvpl", pool) + info(c.name);
  return chunk("RIFF", body);
}

}  // namespace vela_banks

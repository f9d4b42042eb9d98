/*
 * Reads an old note by taking its texts and numbers alternately, in stored order, and returns the
 * numbers as current fields.
 */
#include "library/swar_legacy.h"

#include "platform/rw_collectable_string.h"
#include "platform/rw_stream.h"

namespace {

// Reads the next `count` texts into `texts` from `next` on.
void readTexts(RWvistream& in, TWSwarLegacyTexts& texts, std::size_t& next, int count) {
  for (int i = 0; i < count; ++i) texts.at(next++).recursiveRestoreFrom(in);
}

}  // namespace

TWSwarFields readLegacySwarFields(RWvistream& in, TWSwarLegacyTexts& texts) {
  // Shared by the four text reads, which fill 2 + 1 + 1 + 2 = 6 slots, the whole array.
  std::size_t next = 0;
  TWSwarFields read;
  std::int32_t komal = 0;
  std::int32_t tivra = 0;
  readTexts(in, texts, next, 2);
  in >> komal >> read.key;
  readTexts(in, texts, next, 1);
  in >> read.position >> read.octave;
  readTexts(in, texts, next, 1);
  in >> tivra;
  readTexts(in, texts, next, 2);
  read.komal = komal != 0;
  read.tivra = tivra != 0;
  return read;
}

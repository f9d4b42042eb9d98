// Helpers for tests that write objects with one stream and read them back
// with another: a byte buffer, the managers a reader looks up as services,
// and a way to write the older layouts of a class (an object of a stand-in
// class that stores the real class identifier, written field by field).
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "library/swar.h"
#include "library/swar_manager.h"
#include "platform/rw_collectable_string.h"
#include "model/strokes_manager.h"
#include "platform/rw_collectable.h"
#include "platform/rw_stream.h"

namespace vela_test {

// An object that a stream stores under `id`, with fields written by `write`:
// the reader then recreates the registered class of that id and reads the
// fields as an older file held them.
class OldLayout : public RWCollectable {
 public:
  OldLayout(RWClassID id, std::function<void(RWvostream&)> write) : id_(id), write_(std::move(write)) {}
  RWClassID isA() const override { return id_; }
  void saveGuts(RWvostream& out) const override { write_(out); }
  using RWCollectable::saveGuts;

 private:
  RWClassID id_;
  std::function<void(RWvostream&)> write_;
};

// A note as files older than "VN300" stored it (keys counted 36 lower).
inline OldLayout oldNote(std::uint32_t storedKey, std::uint16_t position, std::int16_t octave) {
  return OldLayout(TWSwar::kClassId, [=](RWvostream& o) {
    auto text = [&o] { RWCollectableString("x").recursiveSaveOn(o); };
    text();
    text();
    o << std::int32_t{0} << storedKey;
    text();
    o << position << octave;
    text();
    o << std::int32_t{0};
    text();
    text();
  });
}

// Bytes written by `write` on a fresh output stream.
inline std::string writeBytes(const std::function<void(RWvostream&)>& write) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  write(out);
  return bytes.str();
}

// The managers readers reach through the stream.
struct ReadServices {
  TWSwarManager notes;
  TWStrokesManager strokes{&notes};
};

// Reads `bytes` with `version` as the file's tag and the services set.
template <class F>
void readBytes(const std::string& bytes, const char* version, ReadServices& services, F&& read) {
  std::istringstream input(bytes);
  RWpistream in(input);
  in.setVersion(version);
  in.services().set<TWSwarManager>(&services.notes);
  in.services().set<TWStrokesManager>(&services.strokes);
  read(in);
}

}  // namespace vela_test

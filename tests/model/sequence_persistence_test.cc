// Sequences, cells and their records through a stream: the current layout
// round trip, the older layouts (written here by writers of those layouts),
// and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/symbol_manager.h"
#include "model/legacy_strokes.h"
#include "model/sequence_fixture.h"
#include "model/specific_sequence.h"
#include "model/strokes_manager.h"
#include "platform/rw_ordered.h"
#include "platform/rw_stream.h"

namespace {

LMFraction F(int n, unsigned d = 1) { return LMFraction(n, d); }

std::string write(const TWFactory& library) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  library.writeContainer(out);
  return bytes.str();
}

void read(TWFactory& library, const std::string& bytes, const char* version = "VN309",
          TWStrokesManager* strokes = nullptr) {
  std::istringstream in(bytes);
  RWpistream stream(in);
  stream.setVersion(version);
  if (strokes != nullptr) stream.services().set<TWStrokesManager>(strokes);
  library.readContainer(stream);
}

TWRhythmicCycle* cycleAt(TWFactory& library, const char* path) {
  return dynamic_cast<TWRhythmicCycle*>(library.findItem(path));
}

TEST(SequencePersistence, RoundTripKeepsCellsRecordsAndIdentity) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("Inner", {"Dha", "Ge", "Na", "Ti"});
  TWRhythmicCycle* outer = lib.cycle("Outer", 4);
  ASSERT_EQ(outer->replaceCells(inner, 1, 1, F(2), F(2)), 2u);
  outer->replaceCells(lib.bol("Dha"), 0, 0, F(0), F(0));
  ASSERT_TRUE(outer->cell(0)->setAlias("DHA"));
  outer->cell(1)->setMeend(3, 40, true, 2, 7);
  ASSERT_TRUE(outer->setAttribute(TWSequenceAttribute::composer, "Ustad"));
  ASSERT_TRUE(inner->setAttribute(TWSequenceAttribute::composer, "Ustad"));
  ASSERT_TRUE(outer->setAttribute(TWSequenceAttribute::style, "Practice Cycle"));
  outer->setTempoRange(2, 4);
  outer->setSam(F(3));
  ASSERT_TRUE(outer->setWrapAt(F(2)));
  outer->volumePoints().append(new TWSequencedPoint(3, 50, 100));
  outer->bars().insert(new TWTali(F(1)));
  outer->bars().insert(new TWKhali(F(3)));
  auto* legacy = new TWLoopSequence;
  legacy->setKeyNumber(2);
  legacy->setValues(7, 9);
  outer->legacyRanges().insert(legacy);
  ASSERT_NE(lib.factory.newRhythmicPattern("P", "", lib.root, F(2), F(2), F(2)), nullptr);

  std::string bytes = write(lib.factory);
  TWFactory copy;
  read(copy, bytes);

  TWRhythmicCycle* in = cycleAt(copy, "All:Inner");
  TWRhythmicCycle* out = cycleAt(copy, "All:Outer");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->cellCount(), 5u);
  EXPECT_EQ(out->cell(0)->item(), copy.findItem("All:Dha"));
  EXPECT_EQ(in->cell(0)->item(), copy.findItem("All:Dha"));
  for (std::size_t i = 1; i <= 2; ++i) {
    EXPECT_EQ(out->cell(i)->item(), in);
    EXPECT_EQ(out->cell(i)->subIndex(), i);
    EXPECT_EQ(out->cell(i)->sourceStart(), F(static_cast<int>(i) + 1));
    EXPECT_EQ(out->cell(i)->owner(), out);
  }
  EXPECT_EQ(out->cell(0)->alias(), RWCString("DHA"));
  ASSERT_NE(out->cell(1)->record(), nullptr);
  EXPECT_EQ(out->cell(1)->record()->meendInterval(), 3);
  EXPECT_EQ(out->cell(1)->record()->meendSpan(), 40);
  EXPECT_EQ(out->cell(1)->record()->meendFunction(), 2);
  EXPECT_EQ(out->cell(1)->record()->meendExtra(), 7);
  EXPECT_EQ(out->cell(2)->record(), nullptr);
  // Shared texts come back as one string of the new library's symbols.
  EXPECT_EQ(out->attributeString(TWSequenceAttribute::composer),
            in->attributeString(TWSequenceAttribute::composer));
  EXPECT_EQ(out->attributeString(TWSequenceAttribute::composer),
            copy.symbols().find(symbol_category::kComposer, "Ustad"));
  EXPECT_EQ(out->cell(0)->record()->aliasString(),
            copy.symbols().find(symbol_category::kCellText, "DHA"));
  EXPECT_EQ(out->fromTempo(), 2);
  EXPECT_EQ(out->toTempo(), 4);
  EXPECT_EQ(out->sam(), F(3));
  EXPECT_EQ(out->WrapAt(), F(2));
  ASSERT_EQ(out->volumePoints().entries(), 1u);
  EXPECT_EQ(out->volumePoints().member(0)->position(), F(5, 2));
  ASSERT_EQ(out->bars().entries(), 2u);
  TWTali probe(F(3));
  auto* khali = static_cast<TWBar*>(out->bars().find(&probe));
  ASSERT_NE(khali, nullptr);
  EXPECT_TRUE(khali->isKhali());
  EXPECT_EQ(out->legacyValueA(2), 7);
  EXPECT_EQ(out->legacyValueB(2), 9);
  EXPECT_EQ(out->legacyValueB(3), TWRhythmicItem::kNoLegacyValueB);
  EXPECT_EQ(out->itemVersion(), RWCString("VN3000"));
  EXPECT_EQ(copy.findItem("All:P")->kind(), 3);
  EXPECT_EQ(in->kind(), 4);
  // Users are rebuilt: one entry per using cell.
  EXPECT_EQ(in->users().entries(), 2u);
  EXPECT_EQ(copy.findItem("All:Dha")->users().entries(), 2u);

  // Once read (which sets the item version), writing and reading again
  // gives the same bytes.
  std::string again = write(copy);
  TWFactory second;
  read(second, again);
  EXPECT_EQ(write(second), again);
}

// Writes a cycle in the current layout with a stored reserved value other
// than the 0 every writer puts there.
class ReservedCycle : public TWRhythmicCycle {
 public:
  ReservedCycle(TWFolder* folder) : TWRhythmicCycle("R", "", folder, F(1), F(2), F(2), F(2)) {}
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << static_cast<const RWCollectable*>(folder()) << std::int32_t{5};
    itemName().recursiveSaveOn(out);
    comments().recursiveSaveOn(out);
    itemVersion().recursiveSaveOn(out);
    NrOfBeats().recursiveSaveOn(out);
    RWOrdered cells;
    for (std::size_t i = 0; i < cellCount(); ++i) cells.append(cell(i));
    cells.recursiveSaveOn(out);
    length().recursiveSaveOn(out);
    WrapAt().recursiveSaveOn(out);
    viewScale().recursiveSaveOn(out);
    for (int i = 0; i < 5; ++i) out << static_cast<const RWCollectable*>(nullptr);
    tempo().recursiveSaveOn(out);
    RWSet().recursiveSaveOn(out);
    out << std::int32_t{0} << std::int32_t{0};
    RWOrdered().recursiveSaveOn(out);
    bars().recursiveSaveOn(out);
    sam().recursiveSaveOn(out);
  }
  using RWCollectable::saveGuts;
};

TEST(SequencePersistence, KindFollowsTheStoredReservedValue) {
  SequenceLibrary lib;
  ASSERT_TRUE(lib.factory.enterItem(new ReservedCycle(lib.root), lib.root));
  TWFactory copy;
  read(copy, write(lib.factory));
  ASSERT_NE(copy.findItem("All:R"), nullptr);
  EXPECT_EQ(copy.findItem("All:R")->kind(), 7);
  EXPECT_EQ(copy.findItem("All:R")->reserved(), 5);
}

// ---------------------------------------------------------------- older layouts

// Writers of the layouts of older files, for the fixtures: each stores its
// object under the class identifier of the current class.

class OldPoint : public TWSequencedPoint {
 public:
  explicit OldPoint(std::int32_t value) { setValue(value); }
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    F(7, 2).recursiveSaveOn(out);  // the position files before "VN304" kept
    out << value();
  }
  using RWCollectable::saveGuts;
};

// A record as files before "VN300" hold it.
class OldRecord : public TWSpecificSequence {
 public:
  RWCollectableString* alias = nullptr;
  RWCollectableString* comments = nullptr;
  const RWCollectable* legacyA = nullptr;
  const RWCollectable* legacyB = nullptr;
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << static_cast<const RWCollectable*>(alias);
    out << legacyB << legacyA;
    out << static_cast<const RWCollectable*>(nullptr);  // vernacular
    out << static_cast<const RWCollectable*>(comments);
    out << std::int32_t{99} << std::uint32_t{12};  // reservedA behind a dropped value
    out << std::int32_t{99} << std::uint32_t{13};
    out << static_cast<const RWCollectable*>(nullptr);  // strokes
  }
  using RWCollectable::saveGuts;
};

// A cell as files before "VN300" hold it: one more reference at the end.
class OldCell : public TWSequencedItem {
 public:
  OldCell(const TWSequencedItem& cell, const RWCollectable* legacy, const TWSpecificSequence* record)
      : TWSequencedItem(cell), legacy_(legacy), oldRecord_(record) {}
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << static_cast<const RWCollectable*>(item());
    out << subIndex();
    width().recursiveSaveOn(out);
    out << static_cast<const RWCollectable*>(oldRecord_);
    out << legacy_;
  }
  using RWCollectable::saveGuts;

 private:
  const RWCollectable* legacy_;
  const TWSpecificSequence* oldRecord_;
};

// A fraction stored as given (a zero denominator included).
class RawFraction : public LMFraction {
 public:
  RawFraction(std::int32_t n, std::uint32_t d) : n_(n), d_(d) {}
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    out << n_ << d_;
  }
  using RWCollectable::saveGuts;

 private:
  std::int32_t n_;
  std::uint32_t d_;
};

// A bol as files before "VN300" hold it: two legacy strokes, the texts, and
// an integer in place of the strokes.
class OldBol : public TWJoinedStroke {
 public:
  OldBol(const RWCString& name, TWFolder* folder) : TWJoinedStroke(name, "", folder, nullptr, nullptr) {}
  void saveGuts(RWvostream& out) const override {
    TWRhythmicItem::saveGuts(out);
    out << static_cast<const RWCollectable*>(nullptr) << static_cast<const RWCollectable*>(nullptr);
    RWCollectableString().recursiveSaveOn(out);
    RWCollectableString().recursiveSaveOn(out);
    RWCollectableInt(0).recursiveSaveOn(out);
  }
  using RWCollectable::saveGuts;
};

// A cycle as files before "VN300" hold it: no tempo range and no volume
// points; its cells in the old layout, the second one marked by a legacy
// stroke and holding an old record; wrapAt as given.
class OldCycle : public TWRhythmicCycle {
 public:
  OldCycle(TWFolder* folder, const RWCollectable* legacy, OldRecord* record, RawFraction wrapAt)
      : TWRhythmicCycle("Old", "#T:2 5slow", folder, F(1), F(4), F(4), F(4)),
        legacy_(legacy),
        record_(record),
        wrapAt_(wrapAt) {}
  void saveGuts(RWvostream& out) const override {
    TWRhythmicItem::saveGuts(out);
    NrOfBeats().recursiveSaveOn(out);
    RWOrdered cells;
    std::vector<std::unique_ptr<OldCell>> old;
    for (std::size_t i = 0; i < cellCount(); ++i) {
      old.push_back(std::make_unique<OldCell>(*cell(i), i == 1 ? legacy_ : nullptr, i == 1 ? record_ : nullptr));
      cells.append(old.back().get());
    }
    cells.recursiveSaveOn(out);
    length().recursiveSaveOn(out);
    wrapAt_.recursiveSaveOn(out);
    viewScale().recursiveSaveOn(out);
    for (int i = 0; i < 5; ++i) out << static_cast<const RWCollectable*>(nullptr);
    tempo().recursiveSaveOn(out);
    RWSet().recursiveSaveOn(out);
    bars().recursiveSaveOn(out);
    sam().recursiveSaveOn(out);
  }
  using RWCollectable::saveGuts;

 private:
  const RWCollectable* legacy_;
  OldRecord* record_;
  RawFraction wrapAt_;
};

template <class T>
T* enter(SequenceLibrary& lib, std::unique_ptr<T> item) {
  T* raw = item.get();
  EXPECT_TRUE(lib.factory.enterItem(item.release(), lib.root));
  return raw;
}

TEST(SequencePersistence, ReadsTheLayoutBeforeVN300) {
  SequenceLibrary lib;
  TWStrokesManager strokes;
  // The default item is an old bol too: every bol of such a file is.
  lib.root->setDefaultItem(nullptr);
  lib.factory.removeItem(lib.silence);
  auto* rest = enter(lib, std::make_unique<OldBol>("-", lib.root));
  lib.root->setDefaultItem(rest);
  TWUnaudibleStroke marker;
  OldRecord record;
  RWCollectableString alias("old alias");
  record.alias = &alias;
  record.legacyB = &marker;
  enter(lib, std::make_unique<OldCycle>(lib.root, &marker, &record, RawFraction(4, 0)));

  std::string bytes = write(lib.factory);
  TWFactory copy;
  testing::internal::CaptureStdout();
  read(copy, bytes, "VN299", &strokes);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WrapAt at ZERO!!!\n");

  TWRhythmicCycle* old = cycleAt(copy, "All:Old");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->WrapAt(), old->NrOfBeats());
  EXPECT_EQ(old->fromTempo(), 0);
  EXPECT_TRUE(old->volumePoints().isEmpty());
  ASSERT_EQ(old->cellCount(), 4u);
  EXPECT_FALSE(old->cell(0)->hasLegacyStroke());
  ASSERT_TRUE(old->cell(1)->hasLegacyStroke());
  const TWSpecificSequence* cellRecord = old->cell(1)->record();
  ASSERT_NE(cellRecord, nullptr);
  EXPECT_EQ(cellRecord->alias(), RWCString("old alias"));
  EXPECT_EQ(cellRecord->reservedA(), 12);
  EXPECT_EQ(cellRecord->reservedB(), 13);
  EXPECT_NE(cellRecord->legacyStrokeB(), nullptr);
  EXPECT_EQ(cellRecord->legacyStrokeA(), nullptr);
  EXPECT_FALSE(cellRecord->hasMeend());

  // The conversion: tempo range from the comments, legacy strokes of the
  // record into strokes, glide marks into glides.
  EXPECT_TRUE(old->convertLegacy());
  EXPECT_EQ(old->fromTempo(), 2);
  EXPECT_EQ(old->toTempo(), 5);
  EXPECT_EQ(old->comments(), RWCString("slow"));
  EXPECT_EQ(cellRecord->legacyStrokeB(), nullptr);
  old->convertLegacyGlides();
  EXPECT_FALSE(old->cell(1)->hasLegacyStroke());
}

// A cell of a file older than "VN300" read an object of any class as its
// legacy stroke; one that no manager takes over (anything but a legacy
// stroke) belonged to nobody and leaked. The stream now holds it, and what
// was read with it, until the read ends (LeakSanitizer checks the rest).
TEST(SequencePersistence, RegressionALegacyStrokeOfAnotherClassLeaked) {
  SequenceLibrary lib;
  TWStrokesManager strokes;
  lib.root->setDefaultItem(nullptr);
  lib.factory.removeItem(lib.silence);
  auto* rest = enter(lib, std::make_unique<OldBol>("-", lib.root));
  lib.root->setDefaultItem(rest);
  RWCollectableString member("not a stroke");
  RWOrdered marker;
  marker.append(&member);
  enter(lib, std::make_unique<OldCycle>(lib.root, &marker, nullptr, RawFraction(4, 1)));

  std::string bytes = write(lib.factory);
  TWFactory copy;
  read(copy, bytes, "VN299", &strokes);
  TWRhythmicCycle* old = cycleAt(copy, "All:Old");
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->cell(1)->hasLegacyStroke());
  EXPECT_FALSE(old->cell(0)->hasLegacyStroke());
  marker.clear();
}

TEST(SequencePersistence, VolumePointBeforeVN304KeepsOnlyItsValue) {
  OldPoint old(77);
  std::ostringstream bytes;
  RWpostream out(bytes);
  out.saveInPlace(old);
  std::istringstream in(bytes.str());
  RWpistream stream(in);
  stream.setVersion("VN303");
  TWSequencedPoint point(5, 5, 5);
  stream.restoreInPlace(point);
  EXPECT_EQ(point.beat(), 1);
  EXPECT_EQ(point.hundredths(), 0);
  EXPECT_EQ(point.value(), 77);
}

// Values a reader reads in place and throws away (the position of an old
// volume point, the stored wrapAt before its repair) were once read into
// locals, so a later back reference to one reached a dead stack frame. The
// stream now holds them until it ends, and the library's stored list, which
// outlives the stream, keeps a null in place of such a reference.
class PointWithHeldPosition : public TWSequencedPoint {
 public:
  void saveGuts(RWvostream& out) const override {
    RWCollectable::saveGuts(out);
    position.recursiveSaveOn(out);
    out << std::int32_t{77};
  }
  using RWCollectable::saveGuts;
  LMFraction position{7, 2};
};

TEST(SequencePersistence, BackReferencesToDiscardedValuesNeverReachAFreedFrame) {
  {
    PointWithHeldPosition point;
    RWOrdered written;
    written.append(&point);
    written.append(&point.position);
    std::ostringstream bytes;
    RWpostream out(bytes);
    out.saveInPlace(written);
    std::istringstream in(bytes.str());
    RWpistream stream(in);
    stream.setVersion("VN303");
    RWOrdered read;
    stream.restoreInPlace(read);
    ASSERT_EQ(read.entries(), 2u);
    const auto* position = dynamic_cast<const LMFraction*>(read[1]);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(*position, F(7, 2));
    delete read[0];
  }
  {
    SequenceLibrary lib;
    TWRhythmicCycle* cycle = lib.cycleOf("Teental", {"Dha", "Dhin"});
    auto& stored = const_cast<RWOrdered&>(lib.factory.container().orderedList());
    stored.append(const_cast<LMFraction*>(&cycle->WrapAt()));
    std::string bytes = write(lib.factory);
    stored.clear();
    TWFactory copy;
    read(copy, bytes);
    ASSERT_NE(cycleAt(copy, "All:Teental"), nullptr);
    EXPECT_EQ(cycleAt(copy, "All:Teental")->WrapAt(), F(2));
    ASSERT_EQ(copy.container().orderedList().entries(), 1u);
    EXPECT_EQ(copy.container().orderedList()[0], nullptr);
  }
}

TEST(SequencePersistence, RecordBeforeVN308HasNoGlideShape) {
  // A "VN305" writer stopped after the glide's interval and span: the
  // current layout without its two last fields.
  TWSpecificSequence written;
  written.setMeend(-3, 30, false, 1, 2);
  written.setReservedA(4);
  std::ostringstream full;
  {
    RWpostream out(full);
    out.saveInPlace(written);
  }
  std::string data = full.str();
  // Drop the two trailing 32-bit shape fields, as a "VN305" writer did.
  data.resize(data.size() - 8);
  std::istringstream in(data);
  RWpistream stream(in);
  stream.setVersion("VN305");
  TWSpecificSequence read;
  stream.restoreInPlace(read);
  EXPECT_EQ(read.meendInterval(), -3);
  EXPECT_EQ(read.meendSpan(), 30);
  EXPECT_FALSE(read.meendPlayNext());
  EXPECT_EQ(read.meendFunction(), 0);
  EXPECT_EQ(read.meendExtra(), 0);
  EXPECT_EQ(read.reservedA(), 4);
}

// ---------------------------------------------------------------- damage

// A file in which a sequence plays itself (through another) is refused
// rather than read into a graph that would recurse forever.
TEST(SequencePersistence, ASequenceThatPlaysItselfIsRefused) {
  SequenceLibrary lib;
  TWRhythmicCycle* a = lib.cycle("A", 2);
  TWRhythmicCycle* b = lib.cycle("B", 2);
  ASSERT_EQ(b->replaceCells(a, 0, 0, F(0), F(0)), 2u);
  // Forge the loop the edits refuse: A's cell is made to play B.
  a->cell(0)->play(b, 0);
  std::string bytes = write(lib.factory);
  a->cell(0)->play(lib.silence, 0);  // mend it again before teardown
  TWFactory copy;
  EXPECT_THROW(read(copy, bytes), RWCorruptStreamError);
  EXPECT_EQ(copy.findItem("All:A"), nullptr);
}

// A sequence whose cells play only sequences already proved not to lead
// back skips the walk of its nesting; a loop must still be found wherever it
// lies: behind such sequences, closing on the first one read or on one read
// inside another. Each loop is forged behind the edits (which refuse it).
TEST(SequencePersistence, LoopsAreRefusedWhereverTheyLieInTheReadOrder) {
  using Forge = std::function<void(SequenceLibrary&)>;
  // Cell `cell` of `from` is made to play `to`.
  auto play = [](SequenceLibrary& lib, const char* from, std::size_t cell, const char* to) {
    auto* sequence = dynamic_cast<TWRhythmicSequence*>(lib.factory.findItem(std::string("All:") + from));
    ASSERT_NE(sequence, nullptr);
    sequence->cell(cell)->play(lib.factory.findItem(std::string("All:") + to), 0);
  };
  const struct {
    const char* what;
    Forge forge;
  } cases[] = {
      {"a cell playing its own sequence", [&](SequenceLibrary& lib) { play(lib, "A", 1, "A"); }},
      {"two sequences playing each other, after closed ones",
       [&](SequenceLibrary& lib) {
         play(lib, "A", 0, "C");
         play(lib, "A", 1, "B");
         play(lib, "B", 0, "C");
         play(lib, "B", 1, "A");
       }},
      {"a loop of three behind a closed one",
       [&](SequenceLibrary& lib) {
         play(lib, "A", 0, "C");
         play(lib, "A", 1, "B");
         play(lib, "B", 0, "D");
         play(lib, "D", 0, "C");
         play(lib, "D", 1, "A");
       }},
      {"a loop closing on a sequence read inside another",
       [&](SequenceLibrary& lib) {
         play(lib, "A", 0, "B");
         play(lib, "B", 0, "C");
         play(lib, "B", 1, "D");
         play(lib, "D", 0, "B");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SequenceLibrary lib;
    // Read in this order: A, B, D, then C unless one of them plays it.
    for (const char* name : {"A", "B", "D", "C"}) ASSERT_NE(lib.cycleOf(name, {"Dha", "Ge"}), nullptr);
    c.forge(lib);
    const std::string bytes = write(lib.factory);
    for (const char* name : {"A", "B", "D"}) {  // mended before teardown
      play(lib, name, 0, "Dha");
      play(lib, name, 1, "Ge");
    }
    TWFactory copy;
    try {
      read(copy, bytes);
      ADD_FAILURE() << "read";
    } catch (const RWCorruptStreamError& error) {
      EXPECT_NE(std::string(error.what()).find("a sequence that plays itself"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(copy.ownedItems().empty());
  }
}

// Sequences read inside the one that plays them, sharing one they both play,
// are read whole: each cell plays what it played.
TEST(SequencePersistence, SequencesReadInsideTheirPlayersKeepTheirCells) {
  SequenceLibrary lib;
  TWRhythmicCycle* outer = lib.cycle("Outer", 4);
  TWRhythmicCycle* middle = lib.cycle("Middle", 2);
  TWRhythmicCycle* inner = lib.cycleOf("Inner", {"Dha", "Ge"});
  ASSERT_EQ(middle->replaceCells(inner, 0, 0, F(1), F(1)), 1u);
  ASSERT_EQ(outer->replaceCells(middle, 0, 1, F(0), F(0)), 2u);
  ASSERT_EQ(outer->replaceCells(inner, 2, 3, F(0), F(0)), 2u);
  TWFactory copy;
  read(copy, write(lib.factory));
  TWRhythmicCycle* o = cycleAt(copy, "All:Outer");
  TWRhythmicCycle* m = cycleAt(copy, "All:Middle");
  TWRhythmicCycle* i = cycleAt(copy, "All:Inner");
  ASSERT_TRUE(o != nullptr && m != nullptr && i != nullptr);
  ASSERT_EQ(o->cellCount(), 4u);
  EXPECT_EQ(o->cell(0)->item(), m);
  EXPECT_EQ(o->cell(1)->item(), m);
  EXPECT_EQ(o->cell(2)->item(), i);
  EXPECT_EQ(o->cell(3)->item(), i);
  EXPECT_EQ(m->cell(0)->item(), i);
  EXPECT_EQ(o->cell(3)->sourceStart(), F(2));
  // Edits still refuse what would nest forever.
  EXPECT_FALSE(i->canPlay(o));
  EXPECT_TRUE(o->canPlay(i));
}

// Each read cell's source span is what refreshSource finds from the played
// cell, however the cells that play one sequence follow each other: a group,
// a group that starts over, cells of another sequence or a bol between them,
// a cell past the played sequence's end.
TEST(SequencePersistence, SourceSpansOfReadCellsAreThoseOfTheirPlayedCells) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("Inner", {"Dha", "Ge", "Na", "Ti", "Ke"});
  TWRhythmicCycle* other = lib.cycleOf("Other", {"Na", "Ge", "Dha"});
  // Widths of several denominators, not summing to 1, over a length that is
  // not whole: every product and sum has terms to reduce.
  const LMFraction widths[] = {F(1, 3), F(1, 6), F(2, 7), F(1, 4), F(5, 12)};
  for (std::size_t i = 0; i < 5; ++i) inner->cell(i)->setWidth(widths[i]);
  ASSERT_TRUE(inner->setLength(F(7, 2)));
  other->cell(0)->setWidth(F(3, 5));
  const struct {
    TWRhythmicItem* item;
    std::uint16_t sub;
  } plays[] = {{inner, 0}, {inner, 1}, {inner, 2}, {lib.bol("Dha"), 0}, {inner, 3}, {inner, 4},
               {inner, 1}, {other, 1}, {inner, 2}, {inner, 9},          {inner, 4}, {other, 2}};
  TWRhythmicCycle* outer = lib.cycle("Outer", static_cast<int>(std::size(plays)));
  for (std::size_t i = 0; i < std::size(plays); ++i) outer->cell(i)->play(plays[i].item, plays[i].sub);

  TWFactory copy;
  read(copy, write(lib.factory));
  TWRhythmicCycle* out = cycleAt(copy, "All:Outer");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->cellCount(), std::size(plays));
  for (std::size_t i = 0; i < out->cellCount(); ++i) {
    SCOPED_TRACE(i);
    const TWSequencedItem* read = out->cell(i);
    TWSequencedItem fresh(read->width(), read->item(), read->subIndex(), nullptr);
    EXPECT_EQ(read->sourceStart(), fresh.sourceStart());
    EXPECT_EQ(read->sourceLength(), fresh.sourceLength());
  }
  // Spelled out for a few: 1 + (1/3 + 1/6) × 7/2, and 2/7 × 7/2; a cell past
  // the end spans one beat from beat 1.
  EXPECT_EQ(out->cell(2)->sourceStart(), F(11, 4));
  EXPECT_EQ(out->cell(2)->sourceLength(), F(1));
  EXPECT_EQ(out->cell(8)->sourceStart(), F(11, 4));
  EXPECT_EQ(out->cell(9)->sourceStart(), F(1));
  EXPECT_EQ(out->cell(9)->sourceLength(), F(1));
  EXPECT_EQ(out->cell(7)->sourceStart(), F(1) + F(3, 5) * F(3));
}

// A source span that does not fit fails the read with the error of the
// value found too large, at whichever cell of a group it is first needed,
// and leaves nothing behind: the sum of the played sequence's widths before
// the played cell, or the played cell's length in beats.
TEST(SequencePersistence, ASourceSpanThatOverflowsFailsTheRead) {
  const LMFraction first = F(1, 2147483647u);
  const LMFraction second = F(1, 2147483629u);
  auto failure = [](const std::function<void()>& compute) {
    try {
      compute();
    } catch (const LMFractionError& error) {
      return std::string("library: ") + error.what();
    }
    return std::string();
  };
  const struct {
    const char* what;
    LMFraction length;  // of Inner
    LMFraction third;   // the width of its cell 2
    std::string expected;
  } cases[] = {
      {"the sum", F(4), F(1, 4), failure([&] { (void)(first + second); })},
      {"the length", F(2147483647), F(3, 5), failure([] { (void)(F(3, 5) * F(2147483647)); })},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.expected.empty()) << c.what;
    for (std::uint16_t from : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", from " + std::to_string(from));
      SequenceLibrary lib;
      TWRhythmicCycle* inner = lib.cycleOf("Inner", {"Dha", "Ge", "Na", "Ti"});
      TWRhythmicCycle* outer = lib.cycle("Outer", 4);
      // The group plays from cell `from` on and reaches cell 2 of Inner.
      // The values are set after the cells play, since playing computes
      // the spans.
      for (std::uint16_t i = 0; i < 4; ++i) outer->cell(i)->play(inner, std::min<std::uint16_t>(from + i, 3));
      inner->cell(0)->setWidth(first);
      inner->cell(1)->setWidth(second);
      inner->cell(2)->setWidth(c.third);
      ASSERT_TRUE(inner->setLength(c.length));
      const std::string bytes = write(lib.factory);
      for (std::uint16_t i = 0; i < 4; ++i) outer->cell(i)->play(lib.silence, 0);
      TWFactory copy;
      try {
        read(copy, bytes);
        ADD_FAILURE() << "read";
      } catch (const RWCorruptStreamError& error) {
        EXPECT_EQ(std::string(error.what()), c.expected);
      }
      EXPECT_TRUE(copy.ownedItems().empty());
    }
  }
}

// The paths of an item's users, in the order of its list.
std::vector<std::string> userPaths(const TWRhythmicItem& item) {
  std::vector<std::string> paths;
  for (const RWCollectable* user : item.users())
    paths.push_back(static_cast<const TWRhythmicItem*>(user)->fullPath().str());
  return paths;
}

// A read sequence enters its played items' users once all its cells are
// read, cell by cell, and a sequence first met inside a cell is read whole
// before: each item's users list is in that order, whatever order the
// library keeps its items in, and two reads of one file agree.
TEST(SequencePersistence, ReadUsersAreInTheOrderTheCellsAreAdopted) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("Inner", {"Dha", "Ge", "Dha"});
  TWRhythmicCycle* middle = lib.cycleOf("Middle", {"Ge", "Dha", "Ge"});
  TWRhythmicCycle* outer = lib.cycleOf("Outer", {"Dha", "Ge", "Dha", "Ge"});
  middle->cell(0)->play(inner, 0);
  middle->cell(2)->play(inner, 2);
  outer->cell(1)->play(middle, 1);
  outer->cell(3)->play(inner, 1);
  const std::string bytes = write(lib.factory);
  const struct {
    const char* item;
    std::vector<std::string> users;
  } cases[] = {
      {"All:Dha", {"All:Inner", "All:Inner", "All:Middle", "All:Outer", "All:Outer"}},
      {"All:Ge", {"All:Inner"}},
      {"All:Inner", {"All:Middle", "All:Middle", "All:Outer"}},
      {"All:Middle", {"All:Outer"}},
      {"All:Outer", {}},
  };
  for (int round = 0; round < 2; ++round) {
    TWFactory copy;
    read(copy, bytes);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.item) + ", read " + std::to_string(round));
      const TWRhythmicItem* item = copy.findItem(c.item);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(userPaths(*item), c.users);
    }
    // The list is what edits walk: a cell that stops playing Dha takes
    // the entry of its own sequence only.
    cycleAt(copy, "All:Middle")->cell(1)->play(copy.findItem("All:Ge"), 0);
    EXPECT_EQ(userPaths(*copy.findItem("All:Dha")),
              (std::vector<std::string>{"All:Inner", "All:Inner", "All:Outer", "All:Outer"}));
  }
}

// A read that fails after some sequences adopted their cells leaves no
// entry behind: a good read into the same library afterwards gives every
// item the users a fresh library reads.
TEST(SequencePersistence, AFailedReadLeavesNoUsersEntry) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("Inner", {"Dha", "Ge"});
  TWRhythmicCycle* outer = lib.cycleOf("Outer", {"Dha", "Ge", "Dha"});
  outer->cell(1)->play(inner, 1);
  lib.cycleOf("Aside", {"Ge", "Dha"});
  const std::string bytes = write(lib.factory);
  TWFactory fresh;
  read(fresh, bytes);
  for (std::size_t cut = 0; cut < bytes.size(); cut += 7) {
    SCOPED_TRACE(cut);
    TWFactory copy;
    EXPECT_THROW(read(copy, bytes.substr(0, cut)), RWStreamError);
    EXPECT_TRUE(copy.ownedItems().empty());
    read(copy, bytes);
    for (const char* path : {"All:Dha", "All:Ge", "All:Inner", "All:Outer", "All:Aside"}) {
      SCOPED_TRACE(path);
      ASSERT_NE(copy.findItem(path), nullptr);
      EXPECT_EQ(userPaths(*copy.findItem(path)), userPaths(*fresh.findItem(path)));
    }
  }
}

TEST(SequencePersistence, TruncatedFilesFailCleanly) {
  SequenceLibrary lib;
  TWRhythmicCycle* inner = lib.cycleOf("Inner", {"Dha", "Ge"});
  TWRhythmicCycle* outer = lib.cycle("Outer", 4);
  outer->replaceCells(inner, 0, 1, F(0), F(0));
  outer->cell(2)->setMeendInterval(2);
  ASSERT_TRUE(outer->cell(3)->setComments("note"));
  outer->bars().insert(new TWTali(F(1)));
  std::string bytes = write(lib.factory);
  // Every cut must throw a stream error and leave nothing behind (ASan
  // checks the leaks).
  for (std::size_t cut = 0; cut < bytes.size(); cut += 3) {
    TWFactory copy;
    EXPECT_THROW(read(copy, bytes.substr(0, cut)), RWStreamError) << cut;
    EXPECT_EQ(copy.findItem("All:Outer"), nullptr);
  }
}

}  // namespace

// The layout tree of one view, as the host draws it: a set of line systems
// (layouts), each a list of elements (one drawn cell or item), each element a
// few formats (its shapes in the bol view, piano roll or track view), each
// format a list of pixel rectangles.
//
// The views manager builds a tree in one pass and never changes it after;
// the host receives copies (host/jni/host_layouts.cc) and a performance a
// copy of what it needs to highlight (perform/highlight_map.h), so a tree
// can be replaced at any refresh without anybody holding a part of it.
// Every collection owns its entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Pixels, y growing downwards.
struct TWViewRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TWViewRect&) const = default;
};

// Which view a format draws in; its position in its element says the same
// to the host (bol-view elements: bol view, then piano roll; track-view
// elements: track view).
enum class TWViewFormatKind { bolView, pianoRoll, trackView };

class TWViewElementFormat {
 public:
  explicit TWViewElementFormat(TWViewFormatKind kind) : kind_(kind) {}
  TWViewFormatKind kind() const { return kind_; }
  std::size_t rectCount() const { return rects_.size(); }
  // Throws std::out_of_range past the end.
  TWViewRect rect(std::size_t index) const { return rects_.at(index); }
  const std::vector<TWViewRect>& rects() const { return rects_; }
  void addRect(const TWViewRect& rect) { rects_.push_back(rect); }

 private:
  TWViewFormatKind kind_;
  std::vector<TWViewRect> rects_;
};

class TWViewElement {
 public:
  TWViewElement() = default;
  TWViewElement(std::string strokeSign, std::string romanCaption, std::string vernacularCaption)
      : strokeSign_(std::move(strokeSign)),
        romanCaption_(std::move(romanCaption)),
        vernacularCaption_(std::move(vernacularCaption)) {}

  std::size_t formatCount() const { return formats_.size(); }
  // Throws std::out_of_range past the end; null never (formats are not empty
  // entries).
  const TWViewElementFormat& format(std::size_t index) const { return *formats_.at(index); }
  void addFormat(std::unique_ptr<TWViewElementFormat> format) { formats_.push_back(std::move(format)); }
  // The rectangles of the piano-roll format (index 1): one per note the
  // element sounds; 0 for an element with fewer than two formats.
  std::size_t noteRectCount() const { return formats_.size() < 2 ? 0 : formats_[1]->rectCount(); }

  const std::string& strokeSign() const { return strokeSign_; }
  const std::string& romanCaption() const { return romanCaption_; }
  const std::string& vernacularCaption() const { return vernacularCaption_; }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string text) { toolTip_ = std::move(text); }

 private:
  std::vector<std::unique_ptr<TWViewElementFormat>> formats_;
  std::string strokeSign_;
  std::string romanCaption_;
  std::string vernacularCaption_;
  std::string toolTip_;
};

// One line system: the cells of a sequence (bol view) or the items of one
// track (track view).
class TWViewLayout {
 public:
  // beatWidth: pixels per beat the host is told; noOfBeats: beats per row;
  // wrapAtCount: beats per line (integer parts).
  TWViewLayout(float beatWidth, std::int32_t noOfBeats, std::int32_t wrapAtCount)
      : beatWidth_(beatWidth), noOfBeats_(noOfBeats), wrapAtCount_(wrapAtCount) {}

  // Appends `element` and one rectMap entry (its index) per note rectangle;
  // when it lies before `samCell` its note rectangles count into samOffset.
  void addElement(std::unique_ptr<TWViewElement> element, std::size_t samCell);
  // The element of the n-th note played (n from 1 at sam, wrapping round the
  // sequence); 0 when the layout has no note rectangles.
  std::uint32_t elementForRect(std::uint32_t n) const;

  std::size_t elementCount() const { return elements_.size(); }
  // Throws std::out_of_range past the end.
  const TWViewElement& element(std::size_t index) const { return *elements_.at(index); }

  float beatWidth() const { return beatWidth_; }
  std::int32_t noOfBeats() const { return noOfBeats_; }
  std::int32_t wrapAtCount() const { return wrapAtCount_; }
  const std::vector<std::uint32_t>& rectMap() const { return rectMap_; }
  std::int32_t channel() const { return channel_; }
  void setChannel(std::int32_t channel) { channel_ = channel; }
  std::int32_t samOffset() const { return samOffset_; }
  bool patchFlag() const { return patchFlag_; }
  void setPatchFlag(bool flag) { patchFlag_ = flag; }

 private:
  std::vector<std::unique_ptr<TWViewElement>> elements_;
  float beatWidth_;
  std::int32_t noOfBeats_;
  std::int32_t wrapAtCount_;
  std::vector<std::uint32_t> rectMap_;
  std::int32_t channel_ = 0;
  std::int32_t samOffset_ = 0;
  bool patchFlag_ = false;
};

// The layouts of one view; an entry may be empty (a practice track without
// an arrangement).
class TWViewLayouts {
 public:
  std::size_t layoutCount() const { return layouts_.size(); }
  // Null for an empty entry; throws std::out_of_range past the end.
  const TWViewLayout* layout(std::size_t index) const { return layouts_.at(index).get(); }
  TWViewLayout* layout(std::size_t index) { return layouts_.at(index).get(); }
  // Returns the layout appended (null for an empty entry).
  TWViewLayout* append(std::unique_ptr<TWViewLayout> layout);
  // Replaces entry `index` (throws std::out_of_range past the end).
  void replace(std::size_t index, std::unique_ptr<TWViewLayout> layout) { layouts_.at(index) = std::move(layout); }

 private:
  std::vector<std::unique_ptr<TWViewLayout>> layouts_;
};

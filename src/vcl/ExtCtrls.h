// Panels, bevels, pictures and splitters.
#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "vcl/Control.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A plain area with the platform's 3-D bevels; aligned children share the area inside them.
class TPanel : public QFrame, public TControl {
 public:
  explicit TPanel(QWidget* parent);
  void SetBevelOuter(TBevelCut cut);
  void SetBevelInner(TBevelCut cut);
  void SetBevelWidth(int width);
  void SetCaption(const std::string& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  TRect AlignClientRect() const override;

 private:
  TBevelCut outer_ = bvRaised;
  TBevelCut inner_ = bvNone;
  int bevelWidth_ = 1;
  std::string caption_;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// Sunken or raised lines and frames; transparent between them.
class TBevel : public QWidget, public TControl {
 public:
  explicit TBevel(QWidget* parent);
  void SetShape(TBevelShape shape);
  void SetStyle(TBevelStyle style);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool FillsBackground() const override { return false; }

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// A picture drawn at the top-left corner; outside it the parent shows.
class TImage : public QWidget, public TControl {
 public:
  explicit TImage(QWidget* parent);
  const QImage& Picture() const { return picture_; }
  void SetPicture(const TBitmap& picture);  // AutoSize resizes to it
  void SetAutoSize(bool on);
  // The picture's transparent pixels show the parent; a picture without an alpha channel takes
  // the colour of its bottom-left pixel as the transparent one, as the platform does.
  void SetTransparent(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool FillsBackground() const override { return false; }

 private:
  void Prepare();
  void AdjustSize();
  QImage picture_;
  QPixmap shown_;
  bool autoSize_ = false;
  bool transparent_ = false;
};

// Dragging resizes the aligned neighbour on the splitter's side (the control before it in the
// alignment order); AutoSnap off never collapses a neighbour.
// The neighbour is the visible control that touches the splitter's top edge for alTop (its
// bottom edge for alBottom, left edge for alLeft, right edge for alRight). While dragging it
// keeps at least MinSize, and so does the space left to the rest of the parent.
class TSplitter : public QWidget, public TControl {
 public:
  explicit TSplitter(QWidget* parent);
  void SetBeveled(bool on);
  void SetAutoSnap(bool on);
  void SetMinSize(int size);
  int MinSize() const { return minSize_; }
  // The control that dragging would resize now, or null.
  TControl* FindControl() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void AlignChanged() override;

 private:
  bool Horizontal() const;  // a splitter between panes stacked vertically (alTop or alBottom)
  void DragTo(int globalPos);
  bool beveled_ = false;
  bool autoSnap_ = true;
  int minSize_ = 30;
  int dragStart_ = -1;
  TControl* resizing_ = nullptr;
  int startSize_ = 0;
  int maxSize_ = 0;
};

// Panels, bevels, pictures and splitters.
#pragma once

#include <QFrame>
#include <QImage>
#include <QWidget>

#include "Control.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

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
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TBevelCut outer_ = bvRaised;
  TBevelCut inner_ = bvNone;
  int bevelWidth_ = 1;
  std::string caption_;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public QWidget, public TControl {
 public:
  explicit TBevel(QWidget* parent);
  void SetShape(TBevelShape shape);
  void SetStyle(TBevelStyle style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

class TImage : public QWidget, public TControl {
 public:
  explicit TImage(QWidget* parent);
  void SetPicture(const QImage& picture);  // AutoSize resizes to it
  void SetAutoSize(bool on);
  void SetTransparent(bool on);  // the picture's transparent pixels show the parent

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  bool autoSize_ = false;
  bool transparent_ = false;
};

// Dragging resizes the aligned neighbour on the splitter's side (the control before it in the
// alignment order); AutoSnap off never collapses a neighbour.
class TSplitter : public QWidget, public TControl {
 public:
  explicit TSplitter(QWidget* parent);
  void SetBeveled(bool on);
  void SetAutoSnap(bool on);
  void SetMinSize(int size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool beveled_ = false;
  bool autoSnap_ = true;
  int minSize_ = 30;
  int dragStart_ = -1;
  TControl* resizing_ = nullptr;
  int startSize_ = 0;
};

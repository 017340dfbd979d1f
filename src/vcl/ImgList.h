// An image list that can share the program-wide list of small icons.
#pragma once

#include <QObject>

#include "platform/Shell.h"
#include "vcl/Graphics.h"

class TCanvas;

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

class TImageList : public QObject {
 public:
  explicit TImageList(QObject* owner);
  void SetName(const std::string& name);
  // Attaches a shared list by its handle (null detaches); the images then come from that list.
  void SetHandle(platform::SmallIconList* handle);
  platform::SmallIconList* Handle() const { return handle_; }
  void SetShareImages(bool share) { shareImages_ = share; }
  bool ShareImages() const { return shareImages_; }
  void SetDrawingStyle(TDrawingStyle style) { drawingStyle_ = style; }
  // The size of its images: the shared list's, else the list's own default of 16, so that what
  // is drawn beside the images keeps its place when no list is attached.
  int Width() const;
  int Height() const;
  int Count() const;
  // Draws image `index` with its top-left corner at (x, y), transparently.
  void Draw(TCanvas* canvas, int x, int y, int index) const;

 private:
  static constexpr int kDefaultSize = 16;
  platform::SmallIconList* handle_ = nullptr;
  bool shareImages_ = false;
  TDrawingStyle drawingStyle_ = dsNormal;
};

// A chart's published settings: the legend, the two axes, the 3-D view, margins and switches.
#pragma once

#include <string>

#include "vcl/Graphics.h"

enum TLegendAlignment { laLeft, laRight, laTop, laBottom };
enum TLegendTextStyle { ltsPlain, ltsLeftValue, ltsRightValue };

struct TChartLegend {
  bool Visible = true;
  TLegendAlignment Alignment = laRight;
  TLegendTextStyle TextStyle = ltsLeftValue;
  bool Inverted = false;
  int ShadowSize = 3;
  int ColorWidth = 20;
  int TopPos = 10;
};

struct TChartAxis {
  bool Visible = true;
  bool AxisLineVisible = true;
  bool GridVisible = true;
  bool Inverted = false;
  int TickLength = 4;
  TColor TicksColor = clBlack;
  std::string AxisValuesFormat = "#,##0.###";
};

struct TView3DOptions {
  bool Orthogonal = true;
  int Elevation = 345;
  int Rotation = 345;
  int Perspective = 15;
  int HorizOffset = 0;
};

// Everything TChart's setters keep; the layout and the painters read it.
struct ChartSettings {
  TChartLegend Legend;
  TChartAxis BottomAxis;
  TChartAxis LeftAxis;
  TView3DOptions View3DOptions;
  bool View3D = true;
  bool View3DWalls = true;
  int Chart3DPercent = 15;
  int MarginTop = 4;  // percent of the height
  int MarginBottom = 4;
  bool TitleVisible = true;
  bool FrameVisible = true;
  bool AxisVisible = true;
  bool BackWallPenVisible = true;
  bool AllowZoom = true;
  bool AllowPanning = true;
  bool ClipPoints = true;
  bool BevelOuter = true;
};

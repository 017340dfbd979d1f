// The bar chart's hit tests against its paint, offscreen, for a report of N subdirectories:
//   Paint          one paint of the chart (the peer: what every report costs anyway);
//   ReadEveryBar   the rectangle of every bar, as a screen reader asks after a report;
//   MouseMove      the bar under the mouse, as each move over the chart asks.
// Run with QT_QPA_PLATFORM=offscreen; compare ReadEveryBar and MouseMove with Paint at each N.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>
#include <string>

#include "chart/Chart.h"

namespace {

struct BarChart {
  explicit BarChart(int bars) : chart(nullptr) {
    chart.resize(528, 170);
    chart.Legend().Visible = false;
    chart.SetView3D(false);
    chart.LeftAxis().Visible = false;
    chart.LeftAxis().Inverted = true;
    chart.BottomAxis().AxisValuesFormat = "#,##0.### b";
    auto owned = std::make_unique<THorizBarSeries>();
    series = owned.get();
    series->SetColorEachPoint(true);
    series->SetBarStyle(bsRectGradient);
    series->SetBarWidthPercent(85);
    for (int i = 0; i < bars; ++i) {
      series->Add(1e6 * ((i * 7919) % 1000 + 1), "katalog " + std::to_string(i));
    }
    chart.AddSeries(std::move(owned));
  }
  void Paint() {
    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  TChart chart;
  THorizBarSeries* series = nullptr;
};

void Paint(benchmark::State& state) {
  BarChart bars(static_cast<int>(state.range(0)));
  for (auto _ : state) bars.Paint();
}

void ReadEveryBar(benchmark::State& state) {
  BarChart bars(static_cast<int>(state.range(0)));
  bars.Paint();
  for (auto _ : state) {
    for (int i = 0; i < bars.series->Count(); ++i) {
      benchmark::DoNotOptimize(bars.chart.PointBounds(bars.series, i));
    }
  }
}

void MouseMove(benchmark::State& state) {
  BarChart bars(static_cast<int>(state.range(0)));
  bars.Paint();
  int y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bars.series->Clicked(264, 10 + y));
    y = (y + 7) % 150;
  }
}

BENCHMARK(Paint)->Arg(12)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadEveryBar)->Arg(12)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MouseMove)->Arg(12)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The window's toggle on the offscreen platform: outline (pixels read, runs found, region
// set) and docking, per skin; and the region of skin 3 built in one call beside the same
// region built rectangle by rectangle, as a union per run.
#include <benchmark/benchmark.h>

#include <QRegion>
#include <QtGlobal>
#include <cstdlib>
#include <memory>

#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/form.h"
#include "platform/qt/qt_region.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/shape.h"
#include "window/window_state.h"

namespace {

std::unique_ptr<platform::FormApplication> application;
std::unique_ptr<MainWindow> window;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void OpenWithSkin(int skin) {
    Settings.PlaySnds = false;
    Main->picShape(1).SetPictureFrom(Main->skin(skin));
    if (CurrentShape != 1) {
        ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    }
}

std::vector<platform::Rect> RunsOfSkin(int skin) {
    platform::PictureBox& picture = Main->skin(skin);
    return ShapeRuns(picture.ReadPixels(), picture.Width(), picture.Height(), TransparentColour, 0,
                     0);
}

// The computation of one toggle: the new outline and the docking (pointer left alone).
void BM_ToggleShapeAndDock(benchmark::State& state) {
    const int skin = static_cast<int>(state.range(0));
    OpenWithSkin(skin);
    for (auto _ : state) {
        ShapeWindow(Main->picShape(1), TransparentColour);
        SkipPointerMove = true;
        DockWindow();
    }
    state.counters["runs"] = static_cast<double>(RunsOfSkin(skin).size());
}
BENCHMARK(BM_ToggleShapeAndDock)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// A whole toggle as the user causes it: hide, outline, dock, show and repaint.
void BM_WholeToggle(benchmark::State& state) {
    OpenWithSkin(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SkipPointerMove = true;
        ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    }
}
BENCHMARK(BM_WholeToggle)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_Skin3RegionInOneCall(benchmark::State& state) {
    const std::vector<platform::Rect> runs = RunsOfSkin(3);
    for (auto _ : state) {
        QRegion region = platform::qt::RegionFromRects(runs);
        benchmark::DoNotOptimize(region);
    }
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_Skin3RegionInOneCall)->Unit(benchmark::kMicrosecond);

void BM_Skin3RegionRectangleByRectangle(benchmark::State& state) {
    const std::vector<platform::Rect> runs = RunsOfSkin(3);
    for (auto _ : state) {
        QRegion region;
        for (const platform::Rect& r : runs) {
            region = region.united(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        }
        benchmark::DoNotOptimize(region);
    }
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_Skin3RegionRectangleByRectangle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The offscreen platform warns at every mask it cannot apply.
    qInstallMessageHandler(Quiet);
    application = platform::CreateFormApplication(argc, argv);
    window = std::make_unique<MainWindow>(*application);
    Settings.PlaySnds = false;
    if (!MainLoad()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.reset();
    application.reset();
    return 0;
}

// The refreshes a user causes on the offscreen platform: a language chosen in the list (load,
// every text set again, captions printed), a full refresh with the autorun entry off and on,
// the position button alone, and a skin change (another button pressed on the open panel);
// beside a reference doing the same amount of plain Qt work
// (31 tooltips, two captions printed, four 32 by 32 copies, one circle).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/apply_settings.h"
#include "app/config_handlers.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/form.h"
#include "window/main_form.h"
#include "window/placement.h"
#include "window/window_state.h"

namespace {

std::unique_ptr<platform::FormApplication> application;
std::unique_ptr<MainWindow> window;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int Entry(const std::string& language) {
    for (int i = 0; i < Main->Lng->Count(); ++i) {
        if (Main->Lng->Item(i) == " " + language) {
            return i;
        }
    }
    return -1;
}

// Alternates between two shipped languages, as clicks in the list do.
void BM_LanguageSwitch(benchmark::State& state) {
    const int entries[2] = {Entry("English"), Entry("Deutsch")};
    if (entries[0] < 0 || entries[1] < 0) {
        state.SkipWithError("English.lng and Deutsch.lng are needed beside the executable");
        return;
    }
    int next = 1;
    for (auto _ : state) {
        Main->Lng->Select(entries[next]);
        next = 1 - next;
    }
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMicrosecond);

void BM_FullRefresh(benchmark::State& state) {
    Settings.AutoRun = state.range(0) != 0;
    for (auto _ : state) {
        ApplySettings(0);
    }
    Settings.AutoRun = false;
    ApplySettings(0);
}
BENCHMARK(BM_FullRefresh)->ArgName("autorun")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PositionRefresh(benchmark::State& state) {
    for (auto _ : state) {
        ApplySettings(-1);
    }
}
BENCHMARK(BM_PositionRefresh)->Unit(benchmark::kMicrosecond);

// A right press on the open panel: the next skin's picture, the panel closed and opened again
// (outline cut, docked, shown and repainted), as the user sees it but for the sound.
void BM_SkinChange(benchmark::State& state) {
    if (CurrentShape != 1) {
        ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
    }
    for (auto _ : state) {
        ShapeMouseDown(0, platform::RightButton, 0, 0, 0);
    }
    ShapeMouseDown(0, platform::LeftButton, 0, 0, 0);
}
BENCHMARK(BM_SkinChange)->Unit(benchmark::kMicrosecond);

// The same visible work straight on Qt, without the program's layers.
void BM_ReferencePlainQt(benchmark::State& state) {
    QWidget top;
    std::vector<std::unique_ptr<QWidget>> children;
    for (int i = 0; i < 31; ++i) {
        children.push_back(std::make_unique<QWidget>(&top));
    }
    QImage caption(175, 32, QImage::Format_RGB32);
    QImage face(32, 32, QImage::Format_RGB32);
    QImage strip(96, 32, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (std::size_t i = 0; i < children.size(); ++i) {
            children[i]->setToolTip(
                QString::fromStdString(" Message " + std::to_string(i + round % 2) + " "));
        }
        for (int c = 0; c < 2; ++c) {
            caption.fill(QColor(128, 128, 0));
            QPainter painter(&caption);
            const QString text = round % 2 ? QStringLiteral("Write to us") : QStringLiteral("Hi");
            const int width = painter.fontMetrics().horizontalAdvance(text);
            painter.setPen(QColor(255, 255, 0));
            painter.drawText((175 - width) / 2, 20, text);
        }
        for (int f = 0; f < 4; ++f) {
            QPainter painter(&face);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPoint(0, 0), strip, QRect(32 * (f % 3), 0, 32, 32));
            if (f == 3) {
                painter.setBrush(QColor(0, 128, 0));
                painter.drawEllipse(QPoint(16, 16), 4, 4);
            }
        }
        benchmark::DoNotOptimize(caption.constBits());
        benchmark::DoNotOptimize(face.constBits());
    }
}
BENCHMARK(BM_ReferencePlainQt)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // A private account: the autorun entry and the registry go into a temporary tree.
    std::string tree = (std::filesystem::temp_directory_path() / "living-bench-XXXXXX").string();
    if (mkdtemp(tree.data()) == nullptr) {
        return 1;
    }
    const char* const names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR"};
    const char* const dirs[] = {"home", "home/.config", "home/.local/share", "home/.cache", "run"};
    for (int i = 0; i < 5; ++i) {
        const std::filesystem::path dir = std::filesystem::path(tree) / dirs[i];
        std::filesystem::create_directories(dir);
        setenv(names[i], dir.c_str(), 1);
    }
    std::filesystem::permissions(std::filesystem::path(tree) / "run",
                                 std::filesystem::perms::owner_all);

    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(Quiet);
    application = platform::CreateFormApplication(argc, argv);
    window = std::make_unique<MainWindow>(*application);
    WireSettingsHandlers(window->Controls());
    int result = 0;
    if (MainLoad()) {
        Settings.PlaySnds = false;
        ApplySettings(0);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } else {
        result = 1;
    }
    window.reset();
    application.reset();
    std::filesystem::remove_all(tree);
    return result;
}

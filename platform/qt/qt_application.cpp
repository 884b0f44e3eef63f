// The application on Qt: the event loop, started on the display found for it.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/common/display_scale.h"
#include "platform/environment.h"
#include "platform/form.h"
#include "platform/qt/qt_accessible.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_form_window.h"
#include "platform/qt/qt_pictures.h"
#include "platform/qt/qt_scale.h"

namespace platform {
namespace {

// Qt ends a start it cannot make (a platform plugin that does not load) with a fatal message,
// advice to reinstall and an abort with a core dump: say it in one line and end with status 1.
QtMessageHandler messagesBeforeStart = nullptr;
void FailedStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "VelorinMenu: the window system cannot be started: %s\n",
                     qPrintable(message.section(QLatin1Char('\n'), 0, 0)));
        std::_Exit(1);
    }
    if (messagesBeforeStart != nullptr) {
        messagesBeforeStart(type, context, message);
    }
}

class QtFormApplication final : public FormApplication {
  public:
    QtFormApplication(int& argc, char** argv, const std::string& platformName) {
        // Read by Qt only while it starts; the programs the menu starts inherit the user's own.
        EnvironmentChanges start;
        start.Set("QT_QPA_PLATFORM", platformName);
        // The window is drawn at the scale nearest the screen's dpi (Xft.dpi, or the
        // session's XSETTINGS) among those its pictures are drawn for, never at the session's
        // own factor: the pictures and the outline are then the drawn pixels themselves. The
        // modules go on speaking the design's pixels and twips, which Qt scales; 96 dpi is not
        // scaled.
        for (const char* name :
             {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
              "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_DPI_ADJUSTMENT_POLICY", "QT_USE_PHYSICAL_DPI",
              "QT_FONT_DPI"}) {
            start.Unset(name);
        }
        const int scale = platformName == "xcb" ? ScaleStepForDpi(qt::SessionDpi()) : 100;
        qt::SetDisplayScale(scale);
        if (scale != 100) {
            start.Set("QT_ENABLE_HIGHDPI_SCALING", "0");
            start.Set("QT_SCALE_FACTOR", std::to_string(scale / 100) + "." +
                                             std::to_string(scale % 100 / 10) +
                                             std::to_string(scale % 10));
        }
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
            scale != 100 ? Qt::HighDpiScaleFactorRoundingPolicy::PassThrough
                         : Qt::HighDpiScaleFactorRoundingPolicy::Floor);
        qt::RegisterFontSubstitutes();
        messagesBeforeStart = qInstallMessageHandler(FailedStart);
        app_ = std::make_unique<QApplication>(argc, argv);
        qInstallMessageHandler(messagesBeforeStart);
        QApplication::setQuitOnLastWindowClosed(false);
        qt::InstallAccessibleControls();
    }
    std::unique_ptr<Form> CreateForm() override { return qt::NewForm(); }
    int Run() override { return QApplication::exec(); }
    void Quit() override { QApplication::quit(); }
    void ProcessEvents() override { QApplication::processEvents(); }

  private:
    std::unique_ptr<QApplication> app_;
};

}  // namespace

std::unique_ptr<FormApplication> CreateFormApplication(int& argc, char** argv) {
    std::string problem;
    const std::optional<std::string> platformName = qt::WindowPlatform(problem);
    if (!platformName) {
        std::fprintf(stderr, "VelorinMenu: %s\n", problem.c_str());
        return nullptr;
    }
    return std::make_unique<QtFormApplication>(argc, argv, *platformName);
}

}  // namespace platform

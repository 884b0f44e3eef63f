#include "platform/qt/qt_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace platform::qt {
namespace {

QByteArray PictureBytes(const std::string& name) {
    QFile file(QStringLiteral(":/pictures/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Reads a picture with the one decoder for the format its name's extension gives. Left to
// guess, or even told a format that Qt decodes itself, the reader asks every image plugin
// whether it knows it, which loads them all, and the libraries they need, before the window
// can appear.
QImageReader& ReadAs(QImageReader& reader, const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        reader.setFormat(QByteArray::fromStdString(name.substr(dot + 1)).toLower());
        reader.setAutoDetectImageFormat(false);
    }
    return reader;
}

QCursor CursorFromFile(const std::string& name, Qt::CursorShape fallback) {
    const QByteArray bytes = PictureBytes(name);
    // Header of 6 bytes, then the first entry: hot spot x and y at bytes 4 and 6 of it.
    if (bytes.size() < 22) {
        return QCursor(fallback);
    }
    auto word = [&](int at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at])) |
               (static_cast<int>(static_cast<unsigned char>(bytes[at + 1])) << 8);
    };
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QImage image = ReadAs(reader, name).read();
    if (image.isNull()) {
        return QCursor(fallback);
    }
    // Scaled with the window by a whole factor, pixel for pixel (the cursor is not scaled
    // by Qt).
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int factor =
        screen != nullptr ? std::max(1, static_cast<int>(screen->devicePixelRatio())) : 1;
    if (factor > 1) {
        image = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return QCursor(QPixmap::fromImage(image), word(10) * factor, word(12) * factor);
}

}  // namespace

QImage ProgramPicture(const std::string& name) {
    QFile file(QStringLiteral(":/pictures/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&file);
    return ReadAs(reader, name).read();
}

QSize ProgramPictureSize(const std::string& name) {
    QFile file(QStringLiteral(":/pictures/") + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&file);
    return ReadAs(reader, name).canRead() ? reader.size() : QSize();
}

QCursor PointerCursor(Pointer pointer) {
    switch (pointer) {
        case Pointer::CrossHair:
            return QCursor(Qt::CrossCursor);
        case Pointer::Hourglass:
            return QCursor(Qt::WaitCursor);
        case Pointer::NoDrop:
            return QCursor(Qt::ForbiddenCursor);
        // Decoded once: many controls show the same hand.
        case Pointer::UpHand: {
            static const QCursor upHand = CursorFromFile("up_hand.cur", Qt::PointingHandCursor);
            return upHand;
        }
        case Pointer::DiagonalHand: {
            static const QCursor diagonalHand =
                CursorFromFile("diagonal_hand.cur", Qt::PointingHandCursor);
            return diagonalHand;
        }
        case Pointer::Default:
            break;
    }
    return QCursor(Qt::ArrowCursor);
}

void RegisterFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Microsoft Sans Serif"),
                              QStringLiteral("Liberation Sans"));
}

QFont MappedFont(const FontSpec& spec) {
    QString family = QString::fromStdString(spec.family);
    const QString substitute = QFont::substitute(family);
    if (!substitute.isEmpty()) {
        family = substitute;
    }
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.points * 96.0 / 72.0))));
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

}  // namespace platform::qt

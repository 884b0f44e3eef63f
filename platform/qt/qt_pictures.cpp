#include "platform/qt/qt_pictures.h"

#include "platform/common/display_scale.h"
#include "platform/qt/qt_scale.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace platform::qt {
namespace {

QString PicturePath(const std::string& name) {
    return QStringLiteral(":/pictures/") + QString::fromStdString(name);
}

// The picture drawn for the display scale, or the design's own where none is drawn for it
// (the window icon): its path and the scale it is drawn at.
std::pair<QString, int> ScaledPicture(const std::string& name) {
    const int scale = DisplayScale();
    if (scale != 100) {
        const QString scaled = PicturePath(ScaledPictureName(name, scale));
        if (QFile::exists(scaled)) {
            return {scaled, scale};
        }
    }
    return {PicturePath(name), 100};
}

QByteArray PictureBytes(const QString& path) {
    QFile file(path);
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
    const QByteArray bytes = PictureBytes(ScaledPicture(name).first);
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
    // Qt shows a cursor's pixels as they are: the file drawn for the scale is the right size,
    // its hot spot with it.
    return QCursor(QPixmap::fromImage(image), word(10), word(12));
}

const QCursor& CachedCursor(const std::string& name) {
    static std::map<std::pair<std::string, int>, QCursor> cursors;
    const auto key = std::make_pair(name, DisplayScale());
    auto found = cursors.find(key);
    if (found == cursors.end()) {
        found = cursors.emplace(key, CursorFromFile(name, Qt::PointingHandCursor)).first;
    }
    return found->second;
}

}  // namespace

QImage ProgramPicture(const std::string& name) {
    const auto [path, scale] = ScaledPicture(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QImageReader reader(&file);
    QImage image = ReadAs(reader, name).read();
    if (scale != 100) {
        image.setDevicePixelRatio(scale / 100.0);
    }
    return image;
}

QSize ProgramPictureSize(const std::string& name) {
    // The design's size, which the modules speak, whatever scale the picture is shown at.
    QFile file(PicturePath(name));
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
        // Decoded once for the display scale: many controls show the same hand.
        case Pointer::UpHand:
            return CachedCursor("up_hand.cur");
        case Pointer::DiagonalHand:
            return CachedCursor("diagonal_hand.cur");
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

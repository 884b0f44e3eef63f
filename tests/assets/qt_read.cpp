// Reads one picture the way the menu's window does (QImage) and writes its width and height
// on a line, then its pixels as RGB bytes, rows top to bottom. Exit status 1 if Qt cannot
// read it.
#include <QCoreApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qt_read PICTURE\n");
        return 2;
    }
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull())
        return 1;
    image = image.convertToFormat(QImage::Format_RGB888);
    std::printf("%d %d\n", image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        std::fwrite(image.constScanLine(y), 1, static_cast<size_t>(image.width()) * 3, stdout);
    }
    return 0;
}

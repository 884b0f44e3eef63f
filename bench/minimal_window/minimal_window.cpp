// The reference for the desktop figures: the least a Qt 6 program does to put a borderless
// window the size of the closed emblem on the screen, shown at once.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(68, 75);
    window.show();
    return application.exec();
}

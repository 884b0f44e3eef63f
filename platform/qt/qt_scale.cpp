/*
 * Keeps the display scale in percent, 100 until SetDisplayScale is called, and turns design
 * lengths into screen pixels through ScaledPixels.
 */
#include "platform/qt/qt_scale.h"

#include "platform/common/display_scale.h"

namespace platform::qt {
namespace {
int scale = 100;
}  // namespace

int DisplayScale() {
    return scale;
}

void SetDisplayScale(int percent) {
    scale = percent;
}

int ScreenPixels(int designPixels) {
    return ScaledPixels(designPixels, scale);
}

}  // namespace platform::qt

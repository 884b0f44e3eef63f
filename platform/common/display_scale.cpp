#include "platform/common/display_scale.h"

namespace platform {

int ScaleStepForDpi(int dpi) {
    int best = 100;
    if (dpi <= 0) {
        return best;
    }
    // Compared in 96ths of a percent, so that no rounding decides a tie.
    long bestDistance = -1;
    for (int step : kScaleSteps) {
        const long distance = static_cast<long>(dpi) * 100 - static_cast<long>(step) * 96;
        const long d = distance < 0 ? -distance : distance;
        if (bestDistance < 0 || d < bestDistance) {
            best = step;
            bestDistance = d;
        }
    }
    return best;
}

int ScaledPixels(int designPixels, int percent) {
    const long long v = static_cast<long long>(designPixels) * percent + 50;
    // Floor division, also for places left of or above the screen's origin.
    return static_cast<int>(v >= 0 ? v / 100 : -((-v + 99) / 100));
}

std::string ScaledPictureName(const std::string& name, int percent) {
    return percent == 100 ? name : "scale" + std::to_string(percent) + "/" + name;
}

}  // namespace platform

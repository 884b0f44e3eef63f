#include "app/program_detection.h"

#include <cstdint>

#include "app/apply_settings.h"
#include "catalogue/catalogue.h"
#include "platform/form.h"
#include "platform/registry.h"
#include "window/placement.h"

void DetectPrograms() {
    platform::StartRegistryReadNote();
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        DetectProgram(n);
    }
    ShowProgramTips();
}

void ShapePress(int index, int button, int shift, int x, int y) {
    // The user opens the panel: it shows the programs as they are installed now.
    if (index == 0 && button == platform::LeftButton) {
        DetectProgramsAgainIfChanged();
    }
    ShapeMouseDown(index, button, shift, x, y);
}

void DetectProgramsAgainIfChanged() {
    // Every detected entry has its name.
    const bool detected = !ProgramEntry[1].Name.empty();
    if (detected && platform::RegistryChangedSinceNote()) {
        DetectPrograms();
    }
}

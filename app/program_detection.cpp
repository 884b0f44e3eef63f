#include "app/program_detection.h"

#include <cstdint>

#include "app/apply_settings.h"
#include "catalogue/catalogue.h"
#include "platform/registry.h"

void DetectPrograms() {
    platform::StartRegistryReadNote();
    for (std::int16_t n = 1; n <= ProgramCount; ++n) {
        DetectProgram(n);
    }
    ShowProgramTips();
}

void DetectProgramsAgainIfChanged() {
    // Every detected entry has its name.
    const bool detected = !ProgramEntry[1].Name.empty();
    if (detected && platform::RegistryChangedSinceNote()) {
        DetectPrograms();
    }
}

/*
 * Resets the program values, the settings and each listed module's state with one call, in a fixed
 * order, so the process can start over as at its first launch.
 */
#include "app/program_state.h"

#include "app/launch_handlers.h"
#include "app/program_values.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "digest/file_digest.h"
#include "internet/internet.h"
#include "lang/load_language.h"
#include "misc/file_utils.h"
#include "window/window_state.h"

void ResetProgramState() {
    ResetProgramValues();
    SetDefaultSettings();
    ResetMiscState();
    ResetWindowState();
    ResetCatalogueState();
    ResetLangState();
    ResetInternetState();
    ResetDigestState();
    ResetLaunchState();
}

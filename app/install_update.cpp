#include "app/install_update.h"

#include "app/launch_handlers.h"
#include "app/program_values.h"
#include "digest/file_digest.h"
#include "internet/internet.h"
#include "internet/update_list.h"
#include "platform/form.h"
#include "platform/shell.h"
#include "window/main_form.h"

void InstallUpdate() {
    if (!UpdateAvailable || Main == nullptr || Main->LblUpd == nullptr || Main->BtnUpd == nullptr) {
        return;
    }
    platform::Label& label = *Main->LblUpd;
    label.SetText("");
    label.SetVisible(true);
    const std::string setup = TempFilePath(UpdateSetupName);
    if (!DownloadFile(BaseUrl + UpdateSetupName, setup, SetupLimits())) {
        return;
    }
    Main->BtnUpd->SetPointer(platform::Pointer::Hourglass);
    // Only a setup the update list vouches for is run: without a listed digest, whatever the
    // server (or anyone between) returned under that name would be started.
    const bool accepted = !UpdateDigest.empty() && FileDigest(setup) == UpdateDigest;
    if (!accepted) {
        label.SetVisible(false);
        Main->BtnUpd->SetPointer(platform::Pointer::UpHand);
        return;
    }
    // The desktop's program for the setup (on Linux its package installer, which asks the
    // user before it installs anything) may open the file only after we have gone. Nothing
    // here installs it or asks for more rights.
    KeptTempFile = UpdateSetupName;
    platform::ShellExecuteA(nullptr, "open", setup.c_str(), "", "", platform::SW_SHOWNORMAL);
    ButtonClick(0);
}

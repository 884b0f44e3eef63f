#include "misc/open_web_page.h"

#include "misc/path_utils.h"
#include "misc/text_utils.h"
#include "platform/folders.h"
#include "platform/shell.h"

void OpenWebPage(const std::string& address) {
    // A file with the extension of an HTML page asks the desktop which program shows pages.
    const std::string folder = GetSpecialFolder(-1, false);
    if (folder.empty()) {
        return;  // no temporary folder of the user's own: never a file at the root
    }
    const std::string file = folder + "\\VelorinMenu.html";
    // The file is made anew, never opened through a name left there (a link would make us
    // write where it points). When the name stays taken, the association is asked all the
    // same: it goes by the file's name.
    platform::DeleteOneFile(file);
    platform::CreateNewFile(file, QuoteText("<HTML> <\\HTML>", false) + "\r\n");

    std::string result(platform::FindExecutableResultLength, ' ');
    result.push_back('\0');
    if (platform::FindExecutableA(file.c_str(), "", result.data()) > 32) {
        const std::string program = CutAtNul(result);
        platform::ShellExecuteA(nullptr, "open", program.c_str(), address.c_str(), "",
                                platform::SW_SHOWNORMAL);
    }
    platform::DeleteOneFile(file);
}

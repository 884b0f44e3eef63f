// Opening a web address in the desktop's program for HTML pages.
#pragma once
#include <string>

// Starts the program associated with HTML files, with the address (passed unchanged) as its
// command line. Nothing is opened, and nothing said, when no program is associated.
void OpenWebPage(const std::string& address);

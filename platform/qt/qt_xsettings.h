// The XSETTINGS a desktop session publishes for X programs (the property _XSETTINGS_SETTINGS
// of the owner of the selection _XSETTINGS_S<screen>): what the screen's dpi is there.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::qt {

// The "Xft/DPI" setting (kept in 1024ths of a dot per inch) of an _XSETTINGS_SETTINGS
// property's bytes, rounded to whole dots per inch; 0 when the bytes hold none, or are cut
// short or malformed.
int XSettingsDpi(const std::uint8_t* bytes, std::size_t size);

}  // namespace platform::qt

/*
 * Keeps the user's settings in the shared Settings record and moves them to and from the settings
 * file. ReadSettings cuts the file's bytes into lines at LF, decodes each line and splits it at
 * commas into records. ApplyRecord then sets one field for each "key=value" record, reading
 * numbers through LeadingNumber and SettingNumber. Reading only overwrites the keys it meets, so
 * start-up calls SetDefaultSettings first. WriteSettings builds the whole text before the platform
 * replaces the file.
 */
#include "app/settings.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "app/program_values.h"
#include "misc/docking_place.h"
#include "misc/file_utils.h"
#include "misc/numbers.h"
#include "misc/text_utils.h"
#include "platform/file_io.h"
#include "platform/text.h"

SettingsRecord Settings;

namespace {

// The decimal number at the start of the text (sign, digits, fraction, exponent); 0 when
// the text does not begin with one. Only this grammar is accepted: no hex, no "inf".
// std::from_chars rather than strtod: the window toolkit sets the user's locale, and a
// decimal comma there would read "3.5" as 3.
double LeadingNumber(std::string_view s) {
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    // The sign is skipped here and applied at the end, so from_chars, which takes no leading '+',
    // sees only the unsigned number.
    const std::size_t start = i;
    std::size_t digits = 0;
    std::size_t intDigits = 0;      // integer digits after leading zeros
    std::size_t fractionZeros = 0;  // zeros after the point before the first other digit
    bool seenNonZero = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        seenNonZero = seenNonZero || s[i] != '0';
        // Counts integer digits from the first nonzero one: "007.5" gives 1.
        intDigits += seenNonZero ? 1 : 0;
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Counts zeros after the point only while no nonzero digit has come: "0.005" gives 2,
            // "1.05" gives 0.
            if (!seenNonZero && s[i] == '0') {
                ++fractionZeros;
            }
            seenNonZero = seenNonZero || s[i] != '0';
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        const bool negativeExponent = j < s.size() && s[j] == '-';
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            ++j;
        }
        // An 'e' without digits after it is not part of the number: "3e+" leaves i at the 'e' and
        // reads 3.
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
                // Capped at 1e9 so that a long run of exponent digits cannot overflow long long.
                exponent = MinOf(exponent * 10 + (s[j] - '0'), 1000000000LL);
                ++j;
            }
            exponent = negativeExponent ? -exponent : exponent;
            i = j;
        }
    }
    double value = 0.0;
    const auto error = std::from_chars(s.data() + start, s.data() + i, value).ec;
    if (error == std::errc::result_out_of_range) {
        // Beyond double's range: huge when the first significant digit stands left of the
        // point, otherwise a tiny fraction.
        const long long place =
            static_cast<long long>(intDigits) - static_cast<long long>(fractionZeros) + exponent;
        // from_chars leaves value untouched when out of range, so it is set here: "1e400" gives
        // place 1 - 0 + 400 = 401, hence HUGE_VAL.
        value = seenNonZero && place > 0 ? HUGE_VAL : 0.0;
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

// Limited to the 16-bit range, then rounded with halves going to the even neighbour.
std::int16_t SettingNumber(const std::string& value) {
    // HUGE_VAL becomes 32767, and nearbyint in the default rounding mode turns 2.5 into 2 and 3.5
    // into 4.
    const double limited = Clamp(LeadingNumber(value), -32768.0, 32767.0);
    return static_cast<std::int16_t>(std::nearbyint(limited));
}

void ApplyRecord(const std::string& record) {
    // Empty records, and those starting with an apostrophe such as the "'-=- Options -=-" line
    // that WriteSettings writes, are comments.
    if (record.empty() || record[0] == '\'') {
        return;
    }
    // Only the first '=' splits, so "a=b=c" gives the value "b=c"; a record without '=' is
    // ignored.
    const std::size_t eq = record.find('=');
    if (eq == std::string::npos) {
        return;
    }
    const std::string key = TrimSpaces(record.substr(0, eq));
    const std::string value = TrimSpaces(record.substr(eq + 1));
    // ASCII-only upper-casing: "yes" and "Yes" set a flag, while any other value, "1" included,
    // clears it.
    std::string upper = value;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const bool flag = upper == "YES";
    const std::int16_t number = SettingNumber(value);

    if (key == "$AutoUpd") {
        Settings.AutoUpd = flag;
    } else if (key == "$AutoRun") {
        Settings.AutoRun = flag;
    } else if (key == "Language") {
        Settings.Language = ReplaceAll(QuoteChar, "", value);
    } else if (key == "PlaySnds") {
        Settings.PlaySnds = flag;
    } else if (key == "WinOnTop") {
        Settings.WinOnTop = flag;
    } else if (key == "SkinMode") {
        // Out-of-range skins are pulled to the nearest end: 7 gives 4, -1 gives 0.
        Settings.SkinMode = Clamp(number, std::int16_t{0}, std::int16_t{4});
    } else if (key == "Position") {
        Settings.Position = DockingPlace::FromPosition(number).ToPosition();
    }
}

}  // namespace

void SetDefaultSettings() {
    Settings = SettingsRecord{};
}

void ReadSettings() {
    if (!FileExists(SettingsFile)) {
        return;
    }
    platform::InputFile file;
    if (!file.Open(SettingsFile)) {
        return;
    }
    std::string line;
    std::uint8_t b = 0;
    bool more = true;
    while (more) {
        // ReadByte returns false at the end; that last pass still handles the final line, which
        // may lack a newline.
        more = file.ReadByte(b);
        if (more && b != '\n') {
            line += static_cast<char>(b);
            continue;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A comma ends a record as well as the line does.
        const std::string text = platform::DecodeTextLine(line);
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            // Every line, an empty one too, yields at least one record; "PlaySnds=Yes,WinOnTop=No"
            // yields two.
            ApplyRecord(
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        line.clear();
    }
}

void WriteSettings() {
    const char* crlf = "\r\n";
    std::string out;
    out += std::string("[Velorin Menu]") + crlf;
    out += "$Version=" + FormatVersion(ProgramVersion) + crlf;
    out += "$AutoUpd=" + YesNo(Settings.AutoUpd) + crlf;
    out += "$AutoRun=" + YesNo(Settings.AutoRun) + crlf;
    out += crlf;
    out += std::string("'-=- Options -=-") + crlf;
    out += "Language=" + QuoteText(Settings.Language, false) + crlf;
    out += "PlaySnds=" + YesNo(Settings.PlaySnds) + crlf;
    out += "WinOnTop=" + YesNo(Settings.WinOnTop) + crlf;
    out += "SkinMode=" + std::to_string(Settings.SkinMode) + crlf;
    out += "Position=" + std::to_string(Settings.Position) + crlf;
    out += crlf;
    out += std::string("'-=- End -=-") + crlf;
    platform::ReplaceFileAtomically(SettingsFile, out);
}

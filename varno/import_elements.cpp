// The standard relations between the elements of the geomagnetic field, as
// the observatory network's formats use them: H = sqrt(X^2 + Y^2),
// D = atan(Y / X), Z = H tan(I), F = sqrt(H^2 + Z^2); in IAGA-2002 and
// INTERMAGNET files G is the vector F minus the scalar F, E the component
// in nT perpendicular to the direction of H at the baseline declination.
#include "varno/import_day.h"

#include <cctype>
#include <cmath>

namespace varno {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTenthMinutesPerRadian = 180.0 / kPi * 600.0;

bool has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

int32_t rounded(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= tellux::kMissing) return tellux::kMissing;
    return int32_t(std::llround(v));
}

} // namespace

std::string ImportError::where() const {
    if (byte >= 0) return "record " + std::to_string(line) + " (byte " + std::to_string(byte) + ")";
    return "line " + std::to_string(line);
}

bool parse_tenths(std::string_view text, int64_t& tenths) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t whole = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (++digits > 12) return false;
        whole = whole * 10 + (text[i++] - '0');
    }
    int first = 0;
    bool away = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        int decimals = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (decimals == 0) first = text[i] - '0';
            else if (decimals == 1) away = text[i] >= '5';
            ++decimals;
            ++i;
        }
        digits += decimals;
    }
    if (digits == 0 || i != text.size()) return false;
    tenths = whole * 10 + first + (away ? 1 : 0);
    if (negative) tenths = -tenths;
    return true;
}

bool element_set(const std::string& letters, ElementSet& set, std::string* why) {
    set = ElementSet{};
    set.letters = letters;
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (letters.size() < 3 || letters.size() > 4) return fail("elements \"" + letters + "\" are not three or four");
    for (size_t i = 0; i < letters.size(); ++i)
        if (letters.find(letters[i]) != i) return fail("elements \"" + letters + "\" name one twice");
    auto at = [&](char c) { return int(letters.find(c)); };
    std::string done;
    if (has(letters, 'X') && has(letters, 'Y')) {
        set.orientation = "XYZF";
        set.index[0] = at('X');
        set.index[1] = at('Y');
    } else if (has(letters, 'H') && has(letters, 'D')) {
        set.orientation = "HDZF";
        set.index[0] = at('H');
        set.index[1] = at('D');
    } else if (has(letters, 'H') && has(letters, 'E')) {
        set.orientation = "HDZF";
        done = "H and D from H and E (nT)";
    } else {
        return fail("elements \"" + letters + "\" hold no horizontal pair (XY, HD or HE)");
    }
    if (has(letters, 'Z')) {
        set.index[2] = at('Z');
    } else if (has(letters, 'I')) {
        done += std::string(done.empty() ? "" : "; ") + "Z = H tan(I)";
    } else {
        return fail("elements \"" + letters + "\" hold neither Z nor I");
    }
    if (has(letters, 'F')) {
        set.index[3] = at('F');
    } else if (has(letters, 'G')) {
        done += std::string(done.empty() ? "" : "; ") + "F = vector F - G";
    } else if (letters.size() == 4) {
        return fail("element '" + std::string(1, letters[3]) + "' of \"" + letters + "\" is none of F and G");
    }
    for (char c : letters)
        if (std::string("XYHDEZIFG").find(c) == std::string::npos)
            return fail("element '" + std::string(1, c) + "' is none of X Y H D E Z I F G");
    if (!done.empty()) set.conversion = letters + " converted to " + set.orientation + ": " + done;
    return true;
}

void convert_minute(const ElementSet& set, const int32_t* reported, int32_t decbas_tenths, int32_t* out) {
    if (set.conversion.empty() && decbas_tenths == 0) {
        // HDZF or XYZF in some order: the values as they are.
        for (int e = 0; e < 4; ++e) out[e] = set.index[e] < 0 ? tellux::kMissing : reported[set.index[e]];
        return;
    }
    const std::string& l = set.letters;
    auto value = [&](char c, double& v) {
        const size_t i = l.find(c);
        if (i == std::string::npos || tellux::plot_missing(reported[i])) return false;
        v = reported[i];
        return true;
    };
    for (int e = 0; e < 4; ++e) out[e] = tellux::kMissing;
    double h = 0, second = 0;
    bool have_h;
    bool have_second;
    if (set.orientation == "XYZF") {
        have_h = value('X', h);
        have_second = value('Y', second);
        if (have_h) out[0] = rounded(h);
        if (have_second) out[1] = rounded(second);
    } else if (has(l, 'D')) {
        have_h = value('H', h);
        have_second = value('D', second);
        if (have_h) out[0] = rounded(h);
        if (have_second) out[1] = rounded(second + decbas_tenths);
    } else {
        double north = 0, east = 0;
        have_h = value('H', north) && value('E', east);
        have_second = have_h;
        if (have_h) {
            h = std::hypot(north, east);
            out[0] = rounded(h);
            out[1] = rounded(decbas_tenths + std::atan2(east, north) * kTenthMinutesPerRadian);
        }
    }
    // The horizontal intensity for Z from I and for F from G.
    double horizontal = h;
    if (set.orientation == "XYZF") horizontal = have_h && have_second ? std::hypot(h, second) : NAN;
    else if (!have_h) horizontal = NAN;
    double z = 0;
    bool have_z = value('Z', z);
    if (!have_z && has(l, 'I')) {
        double inclination = 0;
        if (value('I', inclination) && std::isfinite(horizontal)) {
            z = horizontal * std::tan(inclination / kTenthMinutesPerRadian);
            have_z = std::isfinite(z);
        }
    }
    if (have_z) out[2] = rounded(z);
    double f = 0;
    if (value('F', f)) {
        out[3] = rounded(f);
    } else {
        double g = 0;
        if (value('G', g) && have_z && std::isfinite(horizontal)) out[3] = rounded(std::hypot(horizontal, z) - g);
    }
}

int32_t text_word(std::string_view text) {
    uint32_t w = 0;
    for (size_t i = 0; i < 4; ++i) {
        const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
        w |= uint32_t(c) << (8 * i);
    }
    return int32_t(w);
}

void set_header_words(const StationHeader& h, const Date& date, tellux::DayRecord& r) {
    namespace word = tellux::word;
    r.w[word::station_id] = text_word(" " + h.obs);
    r.w[word::day_code] = day_code(date);
    r.w[word::colatitude] = h.colatitude;
    r.w[word::longitude] = ((h.longitude % 360000) + 360000) % 360000;
    r.w[word::elevation] = h.elevation;
    r.w[word::orientation] = text_word(h.orientation);
    r.w[word::origination] = text_word(h.origination);
    r.w[word::instrument] = text_word(h.instrument);
}

std::string origination_code(const std::string& source) {
    auto code_of = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (std::isalnum(static_cast<unsigned char>(c)))
                out += char(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    const size_t open = source.rfind('('), close = source.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        const std::string inside = code_of(source.substr(open + 1, close - open - 1));
        if (!inside.empty() && inside.size() <= 4) return inside;
    }
    const std::string whole = code_of(source);
    if (whole.size() <= 4) return whole;
    std::string capitals;
    bool start = true;
    for (char c : source) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (start && std::isupper(u) && capitals.size() < 4) capitals += c;
        start = !std::isalnum(u);
    }
    return capitals.empty() ? whole.substr(0, 4) : capitals;
}

} // namespace varno

#include "varno/hapi_catalog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "data/day_record.h"
#include "data/observatories.h"
#include "data/volume_files.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "varno/hapi_time.h"

namespace varno::hapi {

const char* const kDoubleFill = "-1e31";
const char* const kIntegerFill = "-1";

namespace {

// What each kind of dataset is: its id part, cadence and the words of its
// title and description.
struct KindText {
    Kind kind;
    const char* cadence;             // ISO 8601 duration, also in the id
    const char* title;
    const char* time_stamp;          // timeStampLocation
    const char* what;                // description, first sentence
    const char* stamped;             // description, how times are given
};
constexpr KindText kKinds[] = {
    {Kind::minute, "PT1M", "one-minute values", "begin", "One-minute values",
     "Each value is stamped at the start of its minute."},
    {Kind::hour, "PT1H", "hourly means", "center", "Mean hourly values",
     "Each mean is stamped at the middle of its hour (hh:30)."},
    {Kind::day, "P1D", "daily means", "center", "Daily means", "Each mean is stamped at noon of its day."},
    {Kind::kindex, "PT3H", "K-indices and Ak", "begin", "Three-hour K-indices, with the day's Ak,",
     "Each K-index is stamped at the start of its three hours (00, 03, ... 21); Ak is the same on the eight "
     "records of its day."},
};

const KindText& text_of(Kind k) { return kKinds[int(k)]; }

// The elements by their letter.
struct Element {
    char letter;
    const char* label;
    const char* description;
};
constexpr Element kElements[] = {
    {'H', "Horizontal intensity", "Horizontal intensity (nT)"},
    {'D', "Declination", "Declination (minutes of arc, east positive)"},
    {'Z', "Vertical field intensity", "Vertical field intensity (nT, downward positive)"},
    {'F', "Total field intensity", "Total field intensity (nT)"},
    {'X', "North / south intensity", "North component (nT)"},
    {'Y', "East / west intensity", "East component (nT)"},
};

std::vector<Parameter> parameters_of(Kind kind, const std::string& orientation) {
    std::vector<Parameter> out;
    if (kind == Kind::kindex) {
        out.push_back({"K", "dimensionless", "K-index", "K-index of the three hours from the record's time (0-9)",
                       false});
        out.push_back({"Ak", "dimensionless", "Ak", "The day's equivalent amplitude Ak, as the volume gives it", true});
        return out;
    }
    for (char c : orientation)
        for (const Element& e : kElements)
            if (e.letter == c) out.push_back({std::string(1, c), c == 'D' ? "arcmin" : "nT", e.label, e.description});
    return out;
}

// Codes are letters and digits, as the volume's directories name them.
bool observatory_code(const std::string& s) {
    if (s.empty() || s.size() > 8) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string place_of(const std::string& obs) {
    for (int i = 0; i < tellux::kObservatoryCount; ++i)
        if (tellux::obs_id_of(tellux::observatory(i).menu_label) == obs) return tellux::observatory(i).location;
    return {};
}

// A day record as the scan sees it: its place and the words in front of
// its values that the catalog needs.
struct RecordHead {
    Date date;
    std::string orientation;
    int32_t colatitude = 0, longitude = 0, elevation = 0;
};

// The heads of a month file's whole records (at most the month's days),
// read a few words each, not the whole file.
std::vector<RecordHead> read_heads(Volume& volume, int year, const std::string& obs, int month) {
    std::vector<RecordHead> out;
    auto& dos = volume.machine().dos;
    const std::string name = tellux::day_file_name(obs.c_str(), year, tellux::kMonthCodes[month - 1]);
    const std::string path = fmt::format("{}:\\MAG{}\\{}\\{}", Volume::kDrive, year, obs, name);
    pc::FindData found;
    if (dos.find_first(path, 0, found) != 0) return out;
    const int64_t days = std::min<int64_t>(found.size / tellux::kDayBytes, tellux::days_in_month(year, month - 1));
    const int handle = dos.open(path, pc::open_flag::read);
    if (handle < 0) return out;
    constexpr int kWords = tellux::word::orientation + 1;
    for (int64_t d = 0; d < days; ++d) {
        uint8_t bytes[4 * kWords];
        if (dos.seek(handle, long(d * tellux::kDayBytes), SEEK_SET) < 0 ||
            dos.read(handle, bytes, sizeof bytes) != long(sizeof bytes))
            break;
        RecordHead h;
        h.date = Date{year, month, int(d + 1)};
        const int32_t orientation = tellux::decode_word(bytes + 4 * tellux::word::orientation);
        h.orientation = tellux::word_code(orientation) == "XYZF" ? "XYZF" : "HDZF";
        h.colatitude = tellux::decode_word(bytes + 4 * tellux::word::colatitude);
        h.longitude = tellux::decode_word(bytes + 4 * tellux::word::longitude);
        h.elevation = tellux::decode_word(bytes + 4 * tellux::word::elevation);
        out.push_back(h);
    }
    dos.close(handle);
    return out;
}

// The place from the record's words, when they make one.
std::optional<std::array<double, 3>> location_of(const RecordHead& h) {
    // In thousandths, so that 254.800 east gives -105.2, not -105.19999.
    int64_t east = h.longitude;
    if (east > 180000 && east <= 360000) east -= 360000;
    const double latitude = (90000 - int64_t(h.colatitude)) / 1000.0;
    const double longitude = double(east) / 1000.0;
    if (!(latitude >= -90.0 && latitude <= 90.0) || !(longitude >= -180.0 && longitude <= 180.0)) return std::nullopt;
    if (h.elevation < -500 || h.elevation > 9000) return std::nullopt;
    return std::array<double, 3>{longitude, latitude, double(h.elevation)};
}

// A dataset over the days of `records` (in day order).
Dataset make(const std::string& obs, Kind kind, const std::string& orientation, const std::vector<RecordHead>& records) {
    Dataset d;
    d.obs = obs;
    d.place = place_of(obs);
    d.kind = kind;
    d.orientation = orientation;
    const KindText& t = text_of(kind);
    d.id = fmt::format("{}/definitive/{}/{}", lower(obs), t.cadence, kind == Kind::kindex ? "kindex" : lower(orientation));
    d.title = fmt::format("{}{}{}: {}{}", obs, d.place.empty() ? "" : " ", d.place, t.title,
                          kind == Kind::kindex ? "" : " (" + orientation + ")");
    d.first = records.front().date;
    d.last = records.back().date;
    d.parameters = parameters_of(kind, orientation);
    d.geo = location_of(records.front());
    return d;
}

std::string description_of(const Dataset& d) {
    const KindText& t = text_of(d.kind);
    std::string s = fmt::format("{} of the geomagnetic field at {}{}{}, as the VARNO data centre issued them on CD-ROM "
                                "(final values, 1985-1989).",
                                t.what, d.obs, d.place.empty() ? "" : ", ", d.place);
    if (d.kind == Kind::kindex) s = fmt::format("{} of {}{}{}, from the day records of the VARNO data volume.", t.what,
                                                 d.obs, d.place.empty() ? "" : ", ", d.place);
    else s += fmt::format(" Elements {}: D in minutes of arc, the others in nT.", d.orientation);
    s += " ";
    s += t.stamped;
    s += d.kind == Kind::kindex ? " Days the volume lacks and missing values are fill."
                                : " Days the volume lacks, days recorded with other elements and missing values are fill.";
    return s;
}

} // namespace

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int Dataset::slots_per_day() const {
    switch (kind) {
    case Kind::minute: return 1440;
    case Kind::hour: return 24;
    case Kind::day: return 1;
    case Kind::kindex: return 8;
    }
    return 1;
}

int Dataset::cadence_seconds() const { return int(kSecondsPerDay / slots_per_day()); }

int64_t Dataset::slot_offset(int slot) const {
    switch (kind) {
    case Kind::minute: return int64_t(slot) * 60;
    case Kind::hour: return int64_t(slot) * 3600 + 1800;
    case Kind::day: return 12 * 3600;
    case Kind::kindex: return int64_t(slot) * 10800;
    }
    return 0;
}

Interval Dataset::interval() const {
    return kind == Kind::minute ? Interval::minute : kind == Kind::hour ? Interval::hour : Interval::day;
}

int64_t Dataset::start_seconds() const { return day_start(first); }
int64_t Dataset::stop_seconds() const { return day_start(last) + kSecondsPerDay; }

const Dataset* Catalog::find(std::string_view id) const {
    for (const Dataset& d : datasets)
        if (d.id == id) return &d;
    return nullptr;
}

Catalog scan_catalog(Volume& volume, std::vector<std::string>* notes) {
    Catalog c;
    c.label = volume.label();
    std::map<std::string, std::vector<RecordHead>> by_obs;
    for (int year : volume.years()) {
        for (const std::string& obs : volume.observatories(year)) {
            if (!observatory_code(obs)) {
                if (notes) notes->push_back(fmt::format("MAG{}/{}: not an observatory code, not served", year, obs));
                continue;
            }
            auto& all = by_obs[obs];
            for (int month = 1; month <= 12; ++month) {
                const std::vector<RecordHead> heads = read_heads(volume, year, obs, month);
                all.insert(all.end(), heads.begin(), heads.end());
            }
        }
    }
    for (const auto& [obs, records] : by_obs) {
        if (records.empty()) continue;
        // One dataset for each set of elements the records give.
        std::map<std::string, std::vector<RecordHead>> by_orientation;
        for (const RecordHead& r : records) by_orientation[r.orientation].push_back(r);
        for (Kind kind : {Kind::minute, Kind::hour, Kind::day})
            for (const auto& [orientation, these] : by_orientation) c.datasets.push_back(make(obs, kind, orientation, these));
        c.datasets.push_back(make(obs, Kind::kindex, "", records));
    }
    return c;
}

std::vector<int> all_columns(const Dataset& d) {
    std::vector<int> all;
    for (size_t i = 0; i < d.parameters.size(); ++i) all.push_back(int(i));
    return all;
}

Json info_json(const Dataset& d, const std::vector<int>& columns) {
    const KindText& t = text_of(d.kind);
    Json j;
    j["startDate"] = format_time(d.start_seconds());
    j["stopDate"] = format_time(d.stop_seconds());
    j["cadence"] = t.cadence;
    j["timeStampLocation"] = t.time_stamp;
    // A day of one-minute values, a month of hourly means, a year of the rest.
    const int64_t sample_days = d.kind == Kind::minute ? 1 : d.kind == Kind::hour ? 31 : 365;
    j["sampleStartDate"] = format_time(d.start_seconds());
    j["sampleStopDate"] = format_time(std::min(d.stop_seconds(), d.start_seconds() + sample_days * kSecondsPerDay));
    j["description"] = description_of(d);
    if (d.geo) j["geoLocation"] = Json::array({(*d.geo)[0], (*d.geo)[1], (*d.geo)[2]});
    j["x_observatory"] = {{"code", d.obs}, {"place", d.place}};
    Json params = Json::array();
    params.push_back({{"name", "Time"}, {"type", "isotime"}, {"units", "UTC"}, {"fill", nullptr}, {"length", kTimeLength}});
    for (int c : columns) {
        const Parameter& p = d.parameters[size_t(c)];
        Json q;
        q["name"] = p.name;
        q["type"] = p.integer ? "integer" : "double";
        q["units"] = p.units;
        q["fill"] = p.integer ? kIntegerFill : kDoubleFill;
        q["label"] = p.label;
        q["description"] = p.description;
        params.push_back(q);
    }
    j["parameters"] = params;
    return j;
}

} // namespace varno::hapi

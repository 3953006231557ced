// A DKA K-index file read as the network describes it, without the
// program's code: the heading (station code, geographical latitude and
// longitude, the year and K9 limit, the column names, blank lines between)
// and the day lines (date, day of the year, eight K, SK and, in the volume's
// own files, Ak). Also what the analysis packages look for: "latitude" in
// the second line and "K-index values" in the fifth, the words "latitude"
// and "longitude" in the geographic lines only.
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace dkatest {

struct DkaFile {
    std::string station;
    double latitude = 0, longitude = 0;
    double geomagnetic_latitude = -999, geomagnetic_longitude = -999;
    int year = 0, k9 = 0;
    std::vector<std::string> columns;   // "DA-MON-YR", "DAY", "#", "1" ... "SK" (, "AK")
    int heading_lines = 0;               // lines before the first day line
    struct Day {
        std::string date;
        int doy = 0;
        std::string text;                // the line as it stands
        std::vector<std::string> items;  // the K, then SK (and Ak)
    };
    std::vector<Day> days;
    std::vector<std::string> faults;
};

inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

inline DkaFile parse_dka(const std::string& text) {
    DkaFile f;
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            f.faults.push_back("a line without CR LF at the end");
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    if (lines.size() < 8) {
        f.faults.push_back("fewer lines than the heading has");
        return f;
    }
    const auto first = words(lines[0]);
    if (first.size() != 1 || first[0].size() != 3) f.faults.push_back("line 1 is not the station code: " + lines[0]);
    else f.station = first[0];
    if (lines[1].find("latitude") == std::string::npos) f.faults.push_back("line 2 names no latitude");
    if (lines[4].find("K-index values") == std::string::npos) f.faults.push_back("line 5 is not the year's line");
    bool data = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto w = words(line);
        if (!data) {
            const bool lat = line.find("latitude") != std::string::npos, lon = line.find("longitude") != std::string::npos;
            if (line.find("Geographical latitude:") != std::string::npos && w.size() == 4 && w[3] == "N") {
                f.latitude = std::stod(w[2]);
            } else if (line.find("Geographical longitude:") != std::string::npos && w.size() == 4 && w[3] == "E") {
                f.longitude = std::stod(w[2]);
            } else if (lat || lon) {
                f.faults.push_back("a line other than the geographic ones names latitude or longitude: " + line);
            } else if (line.find("Geomagnetic co-ordinates:") != std::string::npos && w.size() >= 6 && w[3] == "N" &&
                       w[5] == "E") {
                f.geomagnetic_latitude = std::stod(w[2]);
                f.geomagnetic_longitude = std::stod(w[4]);
            } else if (line.find("K-index values for ") != std::string::npos) {
                const size_t k9 = line.find("(K9-limit =");
                const size_t nt = line.find("nT)");
                if (k9 == std::string::npos || nt == std::string::npos) f.faults.push_back("no K9 limit: " + line);
                else f.k9 = std::stoi(line.substr(k9 + 11, nt - k9 - 11));
                f.year = std::stoi(line.substr(line.find("for ") + 4, 4));
            } else if (!w.empty() && w[0] == "DA-MON-YR") {
                f.columns = w;
                data = true;
                if (i + 1 < lines.size() && !words(lines[i + 1]).empty()) f.faults.push_back("no blank line after the column names");
            } else if (!w.empty()) {
                f.faults.push_back("a heading line of no known kind: " + line);
            }
            f.heading_lines = int(i) + 1;
            continue;
        }
        if (w.empty()) {
            if (f.days.empty()) {
                f.heading_lines = int(i) + 1;
                continue;
            }
            f.faults.push_back("a blank line among the days");
            continue;
        }
        DkaFile::Day d;
        d.text = line;
        d.date = w[0];
        if (w.size() < 11 || d.date.size() != 9 || d.date[2] != '-' || d.date[6] != '-') {
            f.faults.push_back("not a day line: " + line);
            continue;
        }
        d.doy = std::stoi(w[1]);
        d.items.assign(w.begin() + 2, w.end());
        f.days.push_back(d);
    }
    if (f.columns.empty()) f.faults.push_back("no column names");
    return f;
}

} // namespace dkatest

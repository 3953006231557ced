// varno export: IAGA-2002 read back by a small parser of its own gives every
// value of the records; CSV likewise; the WDC file is mode 6's, byte for
// byte, the current WDC layout and DKA read back by parsers of their own;
// days the volume lacks are named and skipped; files are never replaced
// without --force.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "convert/wdc.h"
#include "data/readers.h"
#include "tellux_test.h"
#include "dka_file.h"
#include "pc/host_file.h"
#include "varno_fixture.h"

namespace {

using namespace varnotest;
const std::string kMar = "MAG1989/BOU/BOU89MAR.bin";

// An IAGA-2002 file as its description lays it out, read without varno's
// code: header and comment records, the data header, data records.
struct IagaFile {
    std::map<std::string, std::string> header;   // label -> value, trailing blanks cut
    std::vector<std::string> comments;
    std::vector<std::string> columns;            // "BOUH" ...
    struct Row {
        std::string date, time;
        int doy = 0;
        std::string value_text[4];
        double value[4] = {};
    };
    std::vector<Row> rows;
    std::vector<std::string> faults;             // lines not as the format says
};

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

IagaFile parse_iaga(const std::string& text) {
    IagaFile f;
    bool data = false;
    for (const auto& line : lines_of(text)) {
        if (line.size() != 70) f.faults.push_back("not 70 characters: " + line);
        if (!data) {
            if (line.rfind("DATE       TIME         DOY     ", 0) == 0) {
                if (line.back() != '|') f.faults.push_back("data header without |");
                for (int c = 0; c < 4; ++c) f.columns.push_back(trim(line.substr(size_t(32 + 10 * c), c == 3 ? 7 : 10)));
                data = true;
            } else if (line.size() == 70 && line[0] == ' ' && line[69] == '|') {
                if (line[1] == '#') f.comments.push_back(trim(line.substr(3, 66)));
                else f.header[trim(line.substr(1, 23))] = trim(line.substr(24, 45));
            } else {
                f.faults.push_back("header record out of form: " + line);
            }
            continue;
        }
        IagaFile::Row r;
        r.date = line.substr(0, 10);
        r.time = line.substr(11, 12);
        r.doy = std::stoi(line.substr(24, 3));
        if (line[10] != ' ' || line[23] != ' ' || line.substr(27, 3) != "   ") f.faults.push_back("blanks: " + line);
        for (int c = 0; c < 4; ++c) {
            r.value_text[c] = line.substr(size_t(30 + 10 * c), 10);
            r.value[c] = std::stod(r.value_text[c]);
            if (r.value_text[c][7] != '.') f.faults.push_back("not two decimals: " + line);
        }
        f.rows.push_back(r);
    }
    return f;
}

// What a record word must come out as: tenths as a value, or missing.
void expect_value(const IagaFile::Row& row, int c, int32_t word, bool missing, const std::string& where) {
    if (missing) EXPECT_EQ(row.value_text[c], "  99999.00") << where;
    else EXPECT_DOUBLE_EQ(row.value[c], word / 10.0) << where;
}

TEST(VarnoExport, IagaMinuteFilesGiveEveryValueOfTheRecords) {
    VolumeCopy v;
    v.set_word(kMar, 13, 16 + 1440 + 600, 999999);   // a missing D minute
    v.set_word(kMar, 13, 16 + 601, 999001);          // an ordinary (if unlikely) H value
    TempDir out;
    const Result r = run_varno({"export", v.str(), "--obs", "bou", "--from", "1989-03-12", "--to", "1989-03-14",
                                "--format", "iaga2002", "--out", out.str()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int32_t> words = v.words(kMar);
    for (int day = 12; day <= 14; ++day) {
        SCOPED_TRACE(day);
        const std::string name = "bou198903" + std::to_string(day) + "dmin.min";
        const IagaFile f = parse_iaga(slurp(out.path() / name));
        EXPECT_TRUE(f.faults.empty()) << f.faults.front();
        const int32_t* w = &words[size_t(day - 1) * 5888];
        EXPECT_EQ(f.header.at("Format"), "IAGA-2002");
        EXPECT_EQ(f.header.at("IAGA CODE"), "BOU");
        EXPECT_EQ(f.header.at("Station Name"), "Boulder");
        EXPECT_EQ(f.header.at("Reported"), "HDZF");
        EXPECT_EQ(f.header.at("Data Type"), "Definitive");
        EXPECT_EQ(f.header.at("Source of Data"), "QVDC");
        EXPECT_DOUBLE_EQ(std::stod(f.header.at("Geodetic Latitude")), 90.0 - w[2] / 1000.0);
        EXPECT_DOUBLE_EQ(std::stod(f.header.at("Geodetic Longitude")), w[3] / 1000.0);
        EXPECT_EQ(f.header.at("Elevation"), std::to_string(w[4]));
        EXPECT_EQ(f.header.size(), 12u);
        // The K scale of the observatory, for readers that compute K.
        EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "K9-limit             500"), f.comments.end());
        EXPECT_EQ(f.columns, (std::vector<std::string>{"BOUH", "BOUD", "BOUZ", "BOUF"}));
        ASSERT_EQ(f.rows.size(), 1440u);
        for (int m = 0; m < 1440; ++m) {
            const auto& row = f.rows[size_t(m)];
            char time[16];
            std::snprintf(time, sizeof time, "%02d:%02d:00.000", m / 60, m % 60);
            ASSERT_EQ(row.date, "1989-03-" + std::to_string(day));
            ASSERT_EQ(row.time, time);
            ASSERT_EQ(row.doy, 59 + day);
            for (int e = 0; e < 4; ++e) {
                const int32_t word = w[16 + e * 1440 + m];
                expect_value(row, e, word, word >= 999999, time);
            }
        }
    }
    // The two values set above.
    const IagaFile f13 = parse_iaga(slurp(out.path() / "bou19890313dmin.min"));
    EXPECT_EQ(f13.rows[600].value_text[1], "  99999.00");
    EXPECT_EQ(f13.rows[601].value_text[0], "  99900.10");
}

TEST(VarnoExport, IagaHourlyAndDailyMeansInMonthFiles) {
    VolumeCopy v;
    v.set_word(kMar, 2, 5776 + 3, 999500);   // an hourly mean TELLUX takes as missing
    v.set_word(kMar, 3, 5872 + 2, 999999);   // a missing daily mean of Z
    TempDir out;
    const struct {
        const char* interval;
        const char* file;
        int per_day;
    } cases[] = {{"hour", "bou198903dhor.hor", 24}, {"day", "bou198903dday.day", 1}};
    const std::vector<int32_t> words = v.words(kMar);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-31",
                                    "--interval", c.interval, "--out", out.str()});
        ASSERT_EQ(r.status, 0) << r.err;
        const IagaFile f = parse_iaga(slurp(out.path() / c.file));
        EXPECT_TRUE(f.faults.empty()) << f.faults.front();
        ASSERT_EQ(f.rows.size(), size_t(31 * c.per_day));
        for (int day = 1; day <= 31; ++day)
            for (int i = 0; i < c.per_day; ++i) {
                const auto& row = f.rows[size_t((day - 1) * c.per_day + i)];
                const int32_t* w = &words[size_t(day - 1) * 5888];
                char time[16];
                std::snprintf(time, sizeof time, "%02d:%02d:00.000", c.per_day == 24 ? i : 12, c.per_day == 24 ? 30 : 0);
                ASSERT_EQ(row.time, time);
                for (int e = 0; e < 4; ++e) {
                    const int32_t word = c.per_day == 24 ? w[5776 + e * 24 + i] : w[5872 + e];
                    expect_value(row, e, word, c.per_day == 24 ? word > 999000 : word >= 999999, row.date + " " + time);
                }
            }
    }
}

TEST(VarnoExport, XyzfRecordsNameTheirElements) {
    VolumeCopy v({1989}, {"HON"}, {3});
    TempDir out;
    ASSERT_EQ(run_varno({"export", v.str(), "--obs", "HON", "--from", "1989-03-13", "--out", out.str()}).status, 0);
    const IagaFile f = parse_iaga(slurp(out.path() / "hon19890313dmin.min"));
    EXPECT_EQ(f.header.at("Reported"), "XYZF");
    EXPECT_EQ(f.columns, (std::vector<std::string>{"HONX", "HONY", "HONZ", "HONF"}));
    EXPECT_NE(std::find(f.comments.begin(), f.comments.end(), "K9-limit             300"), f.comments.end());
}

TEST(VarnoExport, CsvRowsAndKIndices) {
    VolumeCopy v;
    v.set_word(kMar, 1, 16 + 2 * 1440 + 5, 999999);   // a missing Z minute
    v.set_word(kMar, 2, 5876 + 7, 999);                // a missing K
    TempDir out;
    const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-02",
                                "--format", "csv", "--kindex", "--out", out.str()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int32_t> words = v.words(kMar);
    const auto lines = lines_of(slurp(out.path() / "bou19890301-19890302min.csv"));
    ASSERT_EQ(lines.size(), 1u + 2 * 1440);
    EXPECT_EQ(lines[0], "time,H,D,Z,F");
    EXPECT_EQ(lines[1 + 5].substr(0, 21), "1989-03-01T00:05:00Z,");
    for (size_t i = 1; i < lines.size(); ++i) {
        const int day = i <= 1440 ? 1 : 2, m = int((i - 1) % 1440);
        std::vector<std::string> fields;
        std::stringstream row(lines[i]);
        for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
        if (lines[i].back() == ',') fields.push_back("");
        ASSERT_EQ(fields.size(), 5u) << lines[i];
        for (int e = 0; e < 4; ++e) {
            const int32_t word = words[size_t(day - 1) * 5888 + size_t(16 + e * 1440 + m)];
            if (word >= 999999) ASSERT_EQ(fields[size_t(e + 1)], "") << lines[i];
            else ASSERT_DOUBLE_EQ(std::stod(fields[size_t(e + 1)]), word / 10.0) << lines[i];
        }
    }
    EXPECT_NE(lines[1 + 5].find(",,"), std::string::npos) << "the missing Z minute is an empty field";
    const auto k = lines_of(slurp(out.path() / "bou19890301-19890302k.csv"));
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[0], "time,k00,k03,k06,k09,k12,k15,k18,k21,ak");
    std::string expected = "1989-03-02";
    for (int p = 0; p < 8; ++p) {
        const int32_t kv = words[5888 + 5876 + size_t(p)];
        expected += kv >= 100 ? "," : "," + std::to_string(kv / 10) + "." + std::to_string(kv % 10);
    }
    const int32_t ak = words[5888 + 5884];
    expected += ak >= 500 ? "," : "," + std::to_string(ak);
    EXPECT_EQ(k[2], expected);
    EXPECT_EQ(k[2].substr(k[2].size() - std::to_string(ak).size() - 2, 2), ",,") << "the missing K of 21-24";
}

// Mode 6 on the headless PC and varno on the same volume give the same
// bytes, also across a month boundary and around a damaged day that both
// leave out.
TEST(VarnoExport, WdcIsTheFileOfOutputModeSix) {
    telluxtest::Session run;
    std::string error;
    ASSERT_TRUE(run.add_volume({1989}, {"BOU"}, {1, 2}, &error)) << error;
    const fs::path volume = run.pc.dir('L');
    {
        // Day 31 of January holds another day's code.
        std::fstream f(volume / "MAG1989/BOU/BOU89JAN.bin", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(30 * 23552 + 4);
        const char code[4] = {char(0x99), 0, 0, 0};
        f.write(code, 4);
    }
    run.select(1989, "BOU", "Boulder, CO", 0, 30, 1, 2);
    run.press_on_read({telluxtest::key::kEnter, telluxtest::key::kEnter, telluxtest::key::kEnter});
    int result = 0;
    ASSERT_TRUE(run.call([&] {
        tellux::open_range_files(run.t());
        result = tellux::convert_to_wdc(run.t());
    })) << run.dump();
    EXPECT_EQ(result, -1);
    const std::string mode6 = run.read_file('C', "BOU8901A.wdc");
    ASSERT_EQ(mode6.size(), 3u * 38400);

    TempDir out;
    const Result r = run_varno({"export", volume.string(), "--obs", "BOU", "--from", "1989-01-30", "--to", "1989-02-02",
                                "--format", "wdc", "--out", out.str()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("BOU 1989-01-31 skipped: MAG1989/BOU/BOU89JAN.bin: the record of day 31 holds day code"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(slurp(out.path() / "bou19890130-19890202.wdc") == mode6);
}

// WDC one-minute records as the data centres describe them, read without
// varno's code: the 400 columns (co-latitude, longitude, date, element,
// hour, code, arbitrary column, century digit, P or D, blanks, 60 values
// and the hourly mean), in the current layout each followed by CR LF.
struct WdcRecord {
    int colatitude = 0, longitude = 0, year = 0, month = 0, day = 0, hour = 0;
    char element = 0, data_type = 0;
    std::string code;
    int32_t value[61] = {};   // 60 minutes, then the hourly mean
    bool missing[61] = {};
};

std::vector<WdcRecord> parse_wdc(const std::string& text, bool current, std::vector<std::string>& faults) {
    const size_t size = current ? 402 : 400;
    std::vector<WdcRecord> out;
    if (text.size() % size != 0) faults.push_back("not a whole number of records");
    for (size_t at = 0; at + size <= text.size(); at += size) {
        const std::string rec = text.substr(at, size);
        auto num = [&](int column, int width) { return std::stoi(rec.substr(size_t(column - 1), size_t(width))); };
        WdcRecord r;
        r.colatitude = num(1, 6);
        r.longitude = num(7, 6);
        r.month = num(15, 2);
        r.day = num(17, 2);
        r.element = rec[18];
        r.hour = num(20, 2);
        r.code = rec.substr(21, 3);
        if (current) {
            const char century = rec[25];
            if (century < '0' || century > '9') faults.push_back("no century digit");
            r.year = (century == '0' ? 2000 : 1000 + 100 * (century - '0')) + num(13, 2);
            r.data_type = rec[26];
            if (rec.substr(27, 7) != std::string(7, ' ')) faults.push_back("columns 28-34 not blank");
            if (rec.substr(400, 2) != "\r\n") faults.push_back("no CR LF after the record");
        } else {
            r.year = 1900 + num(13, 2);
            if (rec.substr(25, 9) != std::string(9, ' ')) faults.push_back("columns 26-34 not blank");
        }
        for (int i = 0; i < 61; ++i) {
            const std::string field = rec.substr(size_t(34 + 6 * i), 6);
            if (field.find_first_not_of(" -0123456789") != std::string::npos) faults.push_back("not a number: " + field);
            r.value[i] = std::stoi(field);
            r.missing[i] = r.value[i] == (current ? 999999 : 99999);
        }
        out.push_back(r);
    }
    return out;
}

// Tenths of nT as whole nT, halves to the even neighbour.
int32_t whole_nt(int32_t tenths) { return int32_t(std::nearbyint(tenths / 10.0)); }

// The X, Y, Z, F observatory of the volume: its records go out under the
// letters F, X, Y, Z with X and Y in nT like Z and F, west (negative) Y
// values rounded as east ones; in the current layout and in mode 6's.
TEST(VarnoExport, WdcOfAnXyzfObservatoryNamesItsElements) {
    VolumeCopy v({1989}, {"HON"}, {3});
    const std::string file = "MAG1989/HON/HON89MAR.bin";
    // Y minutes 0-3 of 13 March: west of north, and a missing X minute.
    const int y = 16 + 1440, x = 16;
    const std::pair<int, int32_t> set[] = {{y + 0, -124}, {y + 1, -125}, {y + 2, -126}, {y + 3, -5}, {x + 4, 999999}};
    for (const auto& [w, value] : set) v.set_word(file, 13, w, value);
    const std::vector<int32_t> words = v.words(file);
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current ? "current layout" : "mode 6 layout");
        TempDir out;
        const Result r = run_varno({"export", v.str(), "--obs", "HON", "--from", "1989-03-13", "--to", "1989-03-14",
                                    "--format", current ? "wdc-current" : "wdc", "--out", out.str()});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> faults;
        const auto recs = parse_wdc(slurp(out.path() / "hon19890313-19890314.wdc"), current, faults);
        EXPECT_TRUE(faults.empty()) << faults.front();
        ASSERT_EQ(recs.size(), 2u * 96);
        const char letters[] = "FXYZ";
        const int element_of[] = {3, 0, 1, 2};   // F is element 4, X 1, Y 2, Z 3
        for (size_t i = 0; i < recs.size(); ++i) {
            const WdcRecord& rec = recs[i];
            const int day = 13 + int(i / 96), position = int(i % 96) / 24, hour = int(i % 24);
            const int32_t* w = &words[size_t(day - 1) * 5888];
            ASSERT_EQ(rec.element, letters[position]) << i;
            ASSERT_EQ(rec.hour, hour) << i;
            ASSERT_EQ(rec.code, "HON");
            ASSERT_EQ(rec.year * 10000 + rec.month * 100 + rec.day, 19890300 + day);
            ASSERT_EQ(rec.colatitude, w[2]);
            ASSERT_EQ(rec.longitude, w[3]);
            if (current) {
                ASSERT_EQ(rec.data_type, 'D');
            }
            for (int m = 0; m <= 60; ++m) {
                const int32_t word = m < 60 ? w[16 + element_of[position] * 1440 + hour * 60 + m]
                                            : w[5776 + element_of[position] * 24 + hour];
                if (word >= 999999) {
                    ASSERT_TRUE(rec.missing[m]) << i << " " << m;
                } else {
                    ASSERT_EQ(rec.value[m], whole_nt(word)) << i << " " << m;
                }
            }
        }
        const WdcRecord& y00 = recs[2 * 24];   // Y, hour 00 of the 13th
        EXPECT_EQ(std::vector<int32_t>(y00.value, y00.value + 4), (std::vector<int32_t>{-12, -12, -13, 0}));
        EXPECT_TRUE(recs[24].missing[4]) << "the missing X minute";
    }
}

// The K-indices of a month in the network's DKA file, read back by a
// parser of that layout.
TEST(VarnoExport, DkaHoldsTheDaysKIndices) {
    VolumeCopy v;
    v.set_word(kMar, 5, 5876 + 3, 999);   // a missing K on the 5th
    v.set_word(kMar, 6, 5876 + 0, 35);    // K 3.5 on the 6th
    TempDir out;
    const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-31",
                                "--format", "dka", "--out", out.str()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(out.path() / "BOU89K.DKA");
    const dkatest::DkaFile f = dkatest::parse_dka(text);
    EXPECT_TRUE(f.faults.empty()) << f.faults.front();
    const std::vector<int32_t> words = v.words(kMar);
    EXPECT_EQ(f.station, "BOU");
    EXPECT_DOUBLE_EQ(f.latitude, 90 - words[2] / 1000.0);
    EXPECT_DOUBLE_EQ(f.longitude, words[3] / 1000.0);
    EXPECT_NEAR(f.geomagnetic_latitude, 48.6, 0.3);
    EXPECT_NEAR(f.geomagnetic_longitude, 319.5, 0.5);
    EXPECT_EQ(f.year, 1989);
    EXPECT_EQ(f.k9, 500);
    EXPECT_EQ(f.columns.back(), "SK");
    ASSERT_EQ(f.days.size(), 31u);
    for (int day = 1; day <= 31; ++day) {
        SCOPED_TRACE(day);
        const auto& d = f.days[size_t(day - 1)];
        char date[16];
        std::snprintf(date, sizeof date, "%02d-MAR-89", day);
        EXPECT_EQ(d.date, date);
        EXPECT_EQ(d.doy, 59 + day);
        EXPECT_EQ(d.text.size(), 69u);
        ASSERT_EQ(d.items.size(), 9u);
        int sum = 0;
        for (int p = 0; p < 8; ++p) {
            const int32_t k = words[size_t(day - 1) * 5888 + 5876 + size_t(p)];
            const int want = k > 90 ? -1 : int(std::lround(k / 10.0));
            EXPECT_EQ(std::stoi(d.items[size_t(p)]), want) << p;
            sum = want < 0 || sum < 0 ? -1 : sum + want;
        }
        EXPECT_EQ(std::stoi(d.items[8]), sum);
    }
    EXPECT_EQ(f.days[4].items[3], "-1");
    EXPECT_EQ(f.days[4].items[8], "-1");
    EXPECT_EQ(f.days[5].items[0], "4");
}

// CSV of minutes, then of hours, into one directory: the K-index table is
// written only when asked for, so the second run finds nothing of its own
// in the way.
TEST(VarnoExport, CsvOfMinutesAndOfHoursShareADirectory) {
    VolumeCopy v;
    TempDir out;
    for (const char* interval : {"minute", "hour"}) {
        const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-01", "--to", "1989-03-02",
                                    "--format", "csv", "--interval", interval, "--out", out.str()});
        EXPECT_EQ(r.status, 0) << interval << ": " << r.err;
    }
    EXPECT_TRUE(fs::exists(out.path() / "bou19890301-19890302min.csv"));
    EXPECT_TRUE(fs::exists(out.path() / "bou19890301-19890302hor.csv"));
    EXPECT_FALSE(fs::exists(out.path() / "bou19890301-19890302k.csv"));
}

TEST(VarnoExport, DaysTheVolumeLacksAreNamedAndSkipped) {
    VolumeCopy v({1989}, {"BOU"}, {2, 3});
    v.write(kMar, v.read(kMar).substr(0, 20 * 23552));   // 20 days
    TempDir out;
    const Result r = run_varno({"export", v.str(), "--obs", "BOU,FRD", "--from", "1989-02-27", "--to", "1989-04-01",
                                "--format", "csv", "--interval", "day", "--kindex", "--out", out.str()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto err = lines_of(r.err);
    const auto written = fs::file_size(out.path() / "bou19890227-19890401day.csv") +
                         fs::file_size(out.path() / "bou19890227-19890401k.csv");
    EXPECT_EQ(err, (std::vector<std::string>{
                       "varno: BOU 1989-03-21 to 1989-03-31 skipped: MAG1989/BOU/BOU89MAR.bin holds only 20 whole day records",
                       "varno: BOU 1989-04-01 skipped: MAG1989/BOU/BOU89APR.bin is not on the volume",
                       "varno: FRD 1989-02-27 to 1989-02-28 skipped: MAG1989/FRD/FRD89FEB.bin is not on the volume",
                       "varno: FRD 1989-03-01 to 1989-03-31 skipped: MAG1989/FRD/FRD89MAR.bin is not on the volume",
                       "varno: FRD 1989-04-01 skipped: MAG1989/FRD/FRD89APR.bin is not on the volume",
                       "varno: 2 files written, " + std::to_string(written) + " bytes, in " + out.str(),
                   }));
    const auto rows = lines_of(slurp(out.path() / "bou19890227-19890401day.csv"));
    ASSERT_EQ(rows.size(), 1u + 2 + 20);
    EXPECT_EQ(rows[1].substr(0, 21), "1989-02-27T12:00:00Z,");
    EXPECT_EQ(rows.back().substr(0, 21), "1989-03-20T12:00:00Z,");
    EXPECT_FALSE(fs::exists(out.path() / "frd19890227-19890401day.csv")) << "no file of an observatory without days";
}

TEST(VarnoExport, ExistingFilesNeedForceAndNothingIsLeftHalfWritten) {
    VolumeCopy v;
    TempDir out;
    const std::vector<std::string> args = {"export", v.str(), "--obs", "BOU", "--from", "1989-03-12", "--to",
                                           "1989-03-13", "--out", out.str()};
    std::ofstream(out.path() / "bou19890313dmin.min") << "mine";
    Result r = run_varno(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "varno: " + (out.path() / "bou19890313dmin.min").string() + " exists (give --force to replace it)\n");
    EXPECT_FALSE(fs::exists(out.path() / "bou19890312dmin.min")) << "nothing is written when a file would be replaced";
    std::vector<std::string> forced = args;
    forced.push_back("--force");
    r = run_varno(forced);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(out.path() / "bou19890313dmin.min"), 100000u);
    // Two files there already: one line for them.
    r = run_varno(args);
    EXPECT_EQ(r.err, "varno: " + (out.path() / "bou19890312dmin.min").string() +
                         " and 1 more of the files exist (give --force to replace them)\n");
    for (const auto& entry : fs::directory_iterator(out.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file is left: " << entry.path();
}

TEST(VarnoExport, StandardOutputTakesTheFilesInTurn) {
    VolumeCopy v;
    const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-13", "--format", "iaga2002",
                                "--interval", "day", "--out", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    const IagaFile f = parse_iaga(r.out);
    EXPECT_TRUE(f.faults.empty());
    ASSERT_EQ(f.rows.size(), 1u);
    EXPECT_EQ(f.rows[0].date + " " + f.rows[0].time, "1989-03-13 12:00:00.000");
}

TEST(VarnoExport, UsageErrorsNameTheArgument) {
    VolumeCopy v;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--obs", "XXX", "--from", "1989-03-01"}, "--obs: \"XXX\" is none of the observatories"},
        {{"--obs", "BOU", "--from", "1989-02-30"}, "--from: \"1989-02-30\" is no day (YYYY-MM-DD)"},
        {{"--obs", "BOU", "--from", "1989-03-02", "--to", "1989-03-01"}, "--to 1989-03-01 is before --from 1989-03-02"},
        {{"--obs", "BOU", "--from", "1989-03-01", "--format", "cdf"}, "--format"},
        {{"--obs", "BOU", "--from", "1989-03-01", "--format", "wdc", "--interval", "hour"}, "WDC records hold one-minute values"},
        {{"--obs", "BOU", "--from", "1989-03-01", "--format", "wdc-current", "--interval", "day"},
         "WDC records hold one-minute values"},
        {{"--obs", "BOU", "--from", "1989-03-01", "--format", "dka", "--interval", "hour"}, "3-hour K-indices"},
        {{"--obs", "BOU", "--from", "1989-03-01", "--format", "iaga2002", "--kindex"}, "--kindex adds the K-index table"},
        {{"--from", "1989-03-01"}, "--obs is required"},
        // An empty list is no list, and the option after it is no code.
        {{"--obs", ",,", "--out", "x", "--from", "1989-03-01"}, "--obs: no observatory code given"},
        {{"--obs", "", "--from", "1989-03-01"}, "--obs: no observatory code given"},
        {{"--obs", "--out", "x", "--from", "1989-03-01"}, "--obs: no observatory code before --out"},
    };
    for (const auto& [extra, message] : cases) {
        std::vector<std::string> args = {"export", v.str()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Result r = run_varno(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("(see varno export --help)"), std::string::npos) << r.err;
        EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    }
    const Result none = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1988-03-01", "--out", "-"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("nothing written"), std::string::npos) << none.err;
}

// Something put where the file of the 13th goes while the export runs (a
// directory, made when that file's temporary file appears): no rename may
// replace it, and the export stops there.
TEST(VarnoExport, AFileThatCannotBeWrittenStopsTheExport) {
    VolumeCopy v;
    TempDir out;
    static fs::path in_the_way;
    in_the_way = out.path() / "bou19890313dmin.min";
    hostfile::set_step_hook([](hostfile::Step step, const std::string& file) {
        if (step == hostfile::Step::created && file == in_the_way.string()) fs::create_directories(in_the_way / "x");
    });
    const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1989-03-10", "--to", "1989-03-20",
                                "--out", out.str(), "--force"});
    hostfile::set_step_hook(nullptr);
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err, "varno: " + in_the_way.string() + " is a directory, not a regular file: it is not replaced\n");
    for (int day = 10; day <= 12; ++day)
        EXPECT_TRUE(fs::is_regular_file(out.path() / ("bou198903" + std::to_string(day) + "dmin.min"))) << day;
    EXPECT_TRUE(fs::is_directory(in_the_way / "x"));
    EXPECT_FALSE(fs::exists(out.path() / "bou19890320dmin.min")) << "the export goes no further";
    for (const auto& entry : fs::directory_iterator(out.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file is left: " << entry.path();
}

// A range across the new year of a leap year: day 366 of 1988, then day 1
// of 1989, each in the files of its own month and year.
TEST(VarnoExport, RangesRunAcrossYears) {
    VolumeCopy v({1988, 1989}, {"BOU"}, {1, 12});
    TempDir out;
    const Result r = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1988-12-31", "--to", "1989-01-01",
                                "--interval", "hour", "--out", out.str()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dec = lines_of(slurp(out.path() / "bou198812dhor.hor"));
    const auto jan = lines_of(slurp(out.path() / "bou198901dhor.hor"));
    ASSERT_GE(dec.size(), 24u);
    ASSERT_GE(jan.size(), 24u);
    EXPECT_EQ(dec[dec.size() - 24].substr(0, 27), "1988-12-31 00:30:00.000 366");
    EXPECT_EQ(dec.back().substr(0, 27), "1988-12-31 23:30:00.000 366");
    EXPECT_EQ(jan[jan.size() - 24].substr(0, 27), "1989-01-01 00:30:00.000 001");
    const Result csv = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1988-12-31", "--to", "1989-01-01",
                                  "--format", "csv", "--interval", "day", "--kindex", "--out", "-"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), 3u + 3u) << csv.out;   // the values, then the K-indices, each with its header
    EXPECT_EQ(rows[1].substr(0, 21), "1988-12-31T12:00:00Z,");
    EXPECT_EQ(rows[2].substr(0, 21), "1989-01-01T12:00:00Z,");
    EXPECT_EQ(rows[4].substr(0, 11), "1988-12-31,");
    // K-indices of each year in that year's file.
    TempDir dka;
    const Result k = run_varno({"export", v.str(), "--obs", "BOU", "--from", "1988-12-31", "--to", "1989-01-01",
                                "--format", "dka", "--out", dka.str()});
    ASSERT_EQ(k.status, 0) << k.err;
    const dkatest::DkaFile f88 = dkatest::parse_dka(slurp(dka.path() / "BOU88K.DKA"));
    const dkatest::DkaFile f89 = dkatest::parse_dka(slurp(dka.path() / "BOU89K.DKA"));
    EXPECT_EQ(f88.year, 1988);
    EXPECT_EQ(f89.year, 1989);
    ASSERT_EQ(f88.days.size(), 1u);
    ASSERT_EQ(f89.days.size(), 1u);
    EXPECT_EQ(f88.days[0].date + " " + std::to_string(f88.days[0].doy), "31-DEC-88 366");
    EXPECT_EQ(f89.days[0].date + " " + std::to_string(f89.days[0].doy), "01-JAN-89 1");
}

} // namespace

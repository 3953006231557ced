// varno info: the volume's years, observatories, months, days, orientation,
// missing minutes and K-index files, as text and as JSON.
#include "varno_fixture.h"

namespace {

using namespace varnotest;

// Minutes of element e (0-based) that are 999999 or more in a day file.
long missing_in(const VolumeCopy& v, const std::string& relative, int days, int e) {
    const std::vector<int32_t> w = v.words(relative);
    long n = 0;
    for (int d = 1; d <= days; ++d)
        for (int m = 0; m < 1440; ++m)
            if (w[size_t(d - 1) * 5888 + size_t(16 + e * 1440 + m)] >= 999999) ++n;
    return n;
}

TEST(VarnoInfo, TextNamesWhatTheVolumeHolds) {
    VolumeCopy v({1988, 1989}, {"BOU", "FRD"}, {1, 2, 3, 7});
    v.set_word("MAG1989/FRD/FRD89MAR.bin", 2, 16 + 100, 999999);   // one more missing H minute
    const Result r = run_varno({"info", v.str()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = lines_of(r.out);
    EXPECT_EQ(lines[1], "Kind     generated demo volume: simulated values, not observatory data (DEMO.TXT)");
    EXPECT_EQ(lines[3], "Years    1988 1989");
    long h_missing = 0;
    for (int m : {1, 2, 3, 7}) {
        static const char* const kCodes[] = {"", "JAN", "FEB", "MAR", "", "", "", "JUL"};
        static const int kDays[] = {0, 31, 28, 31, 0, 0, 0, 31};
        h_missing += missing_in(v, std::string("MAG1989/FRD/FRD89") + kCodes[m] + ".bin", kDays[m], 0);
    }
    const std::string expected =
        "  FRD  HDZF  JAN-MAR, JUL   121 days  missing minutes H " + std::to_string(h_missing);
    bool found = false;
    for (const auto& line : lines)
        if (line.rfind(expected, 0) == 0) {
            found = true;
            EXPECT_NE(line.find("K-index FRD89K.dka 365 days"), std::string::npos) << line;
        }
    EXPECT_TRUE(found) << expected << "\n" << r.out;
}

TEST(VarnoInfo, JsonForScripts) {
    VolumeCopy v({1989}, {"BOU"}, {3});
    fs::remove(v.file("MAG1989/BOU/BOU89K.dka"));
    const Result r = run_varno({"info", v.str(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string h = std::to_string(missing_in(v, "MAG1989/BOU/BOU89MAR.bin", 31, 0));
    const std::string f = std::to_string(missing_in(v, "MAG1989/BOU/BOU89MAR.bin", 31, 3));
    EXPECT_NE(r.out.find("\"label\": null"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"year\": 1989, \"observatories\": ["), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"code\": \"BOU\", \"months\": [3], \"days\": 31, \"orientation\": [\"HDZF\"], "
                         "\"missing_minutes\": {\"H\": " + h),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"F\": " + f + "}, \"kindex\": null}"), std::string::npos) << r.out;
    // Python's json module as the independent reader.
    TempDir tmp;
    std::ofstream(tmp.path() / "info.json") << r.out;
    const std::string cmd = "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                            "sys.exit(0 if d[\"years\"][0][\"observatories\"][0][\"days\"]==31 else 1)' " +
                            (tmp.path() / "info.json").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

} // namespace

// Writes the seed corpora of the harnesses (fuzz/corpus/<harness>/) from
// the demo volume generator: make_seeds DIR. Inputs that the harnesses
// found faults with are kept beside these, by hand, under their own names.
//
// The harnesses read their choices (range, keys, kinds of damage) with
// FuzzedDataProvider, which takes numbers from the end of an input and
// bytes from its front: a seed is the file's bytes, then the choices.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "cd_images.h"
#include "make_volume/volume_writer.h"
#include "plots/pictures.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One month of the demo volume: BOU, January 1989.
struct Demo {
    std::string january, kindex;
    Demo() {
        const fs::path dir = fs::temp_directory_path() / "tellux-seeds";
        volgen::VolumeSpec spec;
        spec.dir = dir.string();
        spec.years = {1989};
        spec.observatories = {"BOU"};
        spec.months = {1};
        std::string error;
        if (!volgen::write_volume(spec, &error)) {
            std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
            std::exit(1);
        }
        const fs::path station = dir / volgen::station_dir("BOU", 1989);
        january = read_all(station / volgen::day_file_name("BOU", 1989, 1));
        kindex = read_all(station / volgen::kindex_file_name("BOU", 1989));
        fs::remove_all(dir);
    }
};

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

using Seeds = std::map<std::string, std::string>;   // file name -> bytes

// The header and first lines of a built-in picture.
std::string pictures_head(std::span<const uint8_t> pcx) {
    return std::string(pcx.begin(), pcx.begin() + std::ptrdiff_t(std::min<size_t>(pcx.size(), 4000)));
}

// One entry per harness.
const std::map<std::string, std::function<Seeds(const Demo&)>> kHarnessSeeds = {
    {"day_record", [](const Demo& d) {
         return Seeds{{"demo-day", d.january.substr(0, 23552) + bytes({1, 1, 89})},
                      {"demo-day-15", d.january.substr(14 * 23552, 23552) + bytes({15, 1, 89})}};
     }},
    {"plot_page", [](const Demo& d) {
         // The choices from the end: kind, boxes, component, scale mode, step, month, year, range.
         const std::string day = d.january.substr(0, 23552);
         return Seeds{{"four-boxes", day + bytes({10, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0})},
                      {"k-panel", day + bytes({10, 1, 0, 0, 0, 1, 2, 0, 2, 0, 1, 0})},
                      {"month-ak-panel", day + bytes({20, 15, 1, 2, 1, 0, 9, 0, 1, 0, 1, 1})}};
     }},
    {"day_files", [](const Demo&) {
         return Seeds{{"whole-month", std::string(16, '\0')},
                      {"two-months-walk", bytes({1, 2, 3, 0, 1, 2, 3, 1, 0, 0, 1, 1, 2, 2, 3, 3, 40, 0, 14, 1, 0, 0, 1})},
                      {"patched", bytes({7, 1, 9, 2, 1, 0, 200, 5, 1, 3, 12, 1, 30, 3, 5, 1, 1})},
                      {"short", std::string(32, '\x03')}};
     }},
    {"day_modules", [](const Demo&) {
         return Seeds{{"mode4", bytes({3, 3, 0, 2, 0, 0, 10, 1, 4, 0})},
                      {"mode5-print", bytes({15, 15, 15, 2, 2, 4, 1, 2, 1, 0, 0, 0, 1})},
                      {"mode6", bytes({9, 9, 9, 3, 1, 0, 5, 0, 1, 2})}};
     }},
    {"kindex_module", [](const Demo& d) {
         return Seeds{{"demo-year", d.kindex + bytes({0, 1, 2, 0, 5, 1, 0, 0})},
                      {"demo-head", d.kindex.substr(0, 2000) + bytes({2, 15, 1, 6, 1, 1})},
                      {"no-line-ends", std::string(300, '9') + bytes({1, 0, 0, 0, 3, 0})}};
     }},
    {"pcx", [](const Demo&) { return Seeds{{"startup-head", pictures_head(tellux::startup_picture()) + bytes({0})}, {"map-head", pictures_head(tellux::map_picture()) + bytes({1})}}; }},
    {"kindex_line", [](const Demo& d) { return Seeds{{"demo-lines", d.kindex.substr(0, 1200) + bytes({5})}}; }},
    {"preferences", [](const Demo&) {
         const std::string saved = "wind.textcolor = 10\nwind.bkcolor   = 1\nwind.fgborder  = 11\n"
                                   "windo.errorcolor= 14\noutput drive = C:\nCD-ROM drive = L:\nenable \n"
                                   "DOT_MATRIX PRINTER";
         return Seeds{{"as-saved", saved + bytes({0})},
                      {"laser-4350", "wind.textcolor = 15\nwind.bkcolor   = 7\nwind.fgborder  = 0\n"
                                     "windo.errorcolor= 99999\noutput drive = k:\nCD-ROM drive = Q:\ndisable\n"
                                     "LASER PRINTER\n4350\n" + bytes({1, 2, 3, 4})},
                      {"four-lines", "wind.textcolor = 1\nwind.bkcolor   = 2\nwind.fgborder  = 3\n"
                                     "windo.errorcolor= 4\n" + bytes({0})}};
     }},
    {"terminal_keys", [](const Demo&) {
         return Seeds{{"codes", bytes({0, 1, 0, 2, 0, 3, 1, 27, 2, 'e', 3, 10, 0, 200, 1})},
                      {"chars", std::string("\033[1;5D\033OPabc\r\x7f")}};
     }},
    {"terminal_answers", [](const Demo&) {
         return Seeds{{"xterm-vt340", "\033P>|XTerm(379)\033\\\033[6;13;6t\033[4;325;480t\033[?63;1;2;4;6;9;15;22c"},
                      {"kitty-typed", "q\033_Gi=31;OK\033\\\033P>|kitty(0.26.5)\033\\\033[A\033[6;20;10t\033[?62;c"},
                      // The last byte reads it in pieces of three.
                      {"kitty-in-pieces", "\033_Gi=31;OK\033\\\033P>|kitty(0.26.5)\033\\\033OBx\033[6;20;10t\033[?62;c" +
                                              bytes({2})}};
     }},
    {"headless_keys", [](const Demo&) {
         return Seeds{{"alt-e", "\r\033e"}, {"sequences", "\033[A\033OP\033[15~\033[1;5C\033\033x\x03"},
                      {"utf8", "\xc3\xbc\xc2\xb1" "a\033"}};
     }},
    {"window_keys", [](const Demo&) {
         // A choice byte, then a press (scan code, modifiers) or a text.
         return Seeds{{"alt-e-and-text", bytes({1, 8, 0, 1, 0}) + "e" + bytes({0})},
                      {"utf8", std::string("\x00\xc3\xa9\xe2\x94\x80\xff") + bytes({1, 82, 0x40, 0})}};
     }},
    {"cd_image", [](const Demo&) {
         // A small disc (a file without extension, files two levels down) as
         // an image and as raw sectors; from the end: the kind, then the
         // positions read.
         const fs::path dir = fs::temp_directory_path() / "tellux-seeds-cd";
         fs::remove_all(dir);
         fs::create_directories(dir / "tree/MAG1989/BOU");
         std::ofstream(dir / "tree/README") << "read me\r\n";
         std::ofstream(dir / "tree/MAG1989/BOU/BOU89K.dka") << "BOU 89 K\r\n1 2 3\r\n\x1a";
         const fs::path iso = cdtest::make_iso(dir / "tree", dir / "disc.iso");
         const std::string image = cdtest::read_bytes(iso);
         fs::remove_all(dir);
         const std::string choices = bytes({0, 1, 2, 3, 200, 9, 7, 5, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         // For a cue sheet, from the end: the kind (1), the track file's name
         // (0 disc.bin, 1 track01.bin), the mode (0 MODE1/2352, 2 MODE1/2048),
         // then not the fuzzer's own sheet.
         return Seeds{{"small-iso", image + choices + bytes({0})},
                      {"small-cue", cdtest::raw_sectors(image) + choices + bytes({1, 0, 0, 1})},
                      {"cue-naming-track01", cdtest::raw_sectors(image) + choices + bytes({1, 0, 1, 1})},
                      {"cue-of-2048-byte-sectors", image + choices + bytes({1, 2, 1, 1})}};
     }},
    {"dos_names", [](const Demo&) {
         return Seeds{{"create-write", "C:\\REPORT.TXT\x01hello" + bytes({0, 5, 1, 0, 3})},
                      {"climb", "..\\..\\x\x01" + bytes({2, 0})}};
     }},
    {"volume_tree", [](const Demo&) {
         // From the end: the label, graphics, the start-up picture (0: shown).
         return Seeds{{"one-year", bytes({0, 0, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 1, 0})},
                      {"label-two-years", std::string(40, '\x02') + bytes({5, 4, 3, 2, 1, 0, 7, 8, 1, 1, 1})}};
     }},
    {"varno_volume", [](const Demo& d) {
         // January's bytes, then the K-index text; at the end the choices read
         // from the end: the count of January's bytes (two bytes), the export
         // format, then what else (a January file far too large, --json, the
         // whole command line).
         return Seeds{{"two-days-iaga", d.january.substr(0, 2 * 23552) + d.kindex.substr(0, 2000) + bytes({0, 0, 0xB8})},
                      {"one-day-csv", d.january.substr(0, 23552) + d.kindex.substr(0, 600) + bytes({3, 0x00, 0x5C})},
                      {"january-of-5-gib", d.january.substr(0, 23552) + d.kindex.substr(0, 600) + bytes({6, 0, 0x00, 0x5C})},
                      {"command-line-json", d.january.substr(0, 23552) + d.kindex.substr(0, 600) + bytes({0x7D, 5, 0x00, 0x5C})}};
     }},
    {"environment", [](const Demo&) {
         return Seeds{{"drives", "/tmp\x01" "cdrom\x01" "12345\x01" "LABEL\x01" + bytes({3, 2, 'L', 0, 1, 'L', 0, 0, 'L', 0})},
                      {"printer", "|lpr -o raw\x01headless" + bytes({2, 0, 1, 0})}};
     }},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR (the corpus folder, e.g. fuzz/corpus)\n");
        return 2;
    }
    const Demo demo;
    for (const auto& [harness, make] : kHarnessSeeds) {
        const fs::path dir = fs::path(argv[1]) / harness;
        fs::create_directories(dir);
        for (const auto& [name, content] : make(demo)) {
            std::ofstream out(dir / name, std::ios::binary);
            out << content;
        }
    }
    return 0;
}

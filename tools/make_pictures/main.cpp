// make_pictures: draws TELLUX's two built-in pictures and writes them as the
// PCX files the program embeds (plots/pictures/startup.pcx, map.pcx), with
// the words each holds and where they stand (startup_texts.inc,
// map_texts.inc), which the program records when it shows a picture so
// that a terminal without images shows them as characters. The same
// sources give the same bytes.
//
//   build/make_pictures [--dcw /usr/share/gmt-dcw/dcw-gmt.nc]
//                       [--gshhs /usr/share/gmt-gshhg/binned_GSHHS_l.nc] [--out plots/pictures]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "make_pictures/dcw.h"
#include "make_pictures/pictures.h"
#include "plots/pcx.h"

namespace {

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return bool(out);
}

// The picture's words as the initialisers of a table of pc::PageText.
std::vector<uint8_t> texts_table(const char* picture, const std::vector<pc::PageText>& texts) {
    std::string out = std::string("// The words in ") + picture + ", made with it by tools/make_pictures; do not edit.\n";
    for (const pc::PageText& t : texts) {
        std::string quoted;
        for (char ch : t.text) {
            if (ch == '"' || ch == '\\') quoted += '\\';
            if (uint8_t(ch) < 32 || uint8_t(ch) > 126) {
                char octal[8];
                std::snprintf(octal, sizeof octal, "\\%03o", unsigned(uint8_t(ch)));
                quoted += octal;
            } else {
                quoted += ch;
            }
        }
        char line[160];
        std::snprintf(line, sizeof line, "{%d, %d, \"%s\", %d, %s, %d},\n", t.x, t.y, quoted.c_str(), int(t.colour),
                      t.vertical ? "true" : "false", t.size);
        out += line;
    }
    return std::vector<uint8_t>(out.begin(), out.end());
}

} // namespace

int main(int argc, char** argv) {
    std::string dcw_path = "/usr/share/gmt-dcw/dcw-gmt.nc", out = "plots/pictures";
    std::string gshhs_path = "/usr/share/gmt-gshhg/binned_GSHHS_l.nc";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--dcw" || a == "--gshhs" || a == "--out") && i + 1 < argc) {
            (a == "--dcw" ? dcw_path : a == "--gshhs" ? gshhs_path : out) = argv[++i];
        } else {
            std::fprintf(a == "--help" ? stdout : stderr,
                         "usage: make_pictures [--dcw FILE.nc] [--gshhs FILE.nc] [--out DIR]\n"
                         "Draws the start-up picture and the observatory map into DIR/startup.pcx and DIR/map.pcx,\n"
                         "their words into DIR/startup_texts.inc and DIR/map_texts.inc.\n"
                         "The map's boundaries come from gmt-dcw, its lakes from gmt-gshhg-low\n"
                         "(Debian packages, both LGPL-3+).\n");
            return a == "--help" ? 0 : 2;
        }
    }

    pc::EgaSurface ega;
    pictures::Canvas canvas(ega);
    pictures::draw_startup(canvas);
    auto palette = pc::EgaSurface::kDefaultPalette;
    palette[4] = pictures::kStartupDarkRed;
    if (!save(out + "/startup.pcx", tellux::encode_pcx_picture(ega, 0, palette)) ||
        !save(out + "/startup_texts.inc", texts_table("startup.pcx", canvas.texts())))
        return 1;

    pictures::Dcw dcw;
    std::string error;
    if (!dcw.open(dcw_path, &error) || !pictures::draw_map(canvas, dcw, gshhs_path, &error)) {
        std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
        return 1;
    }
    if (!save(out + "/map.pcx", tellux::encode_pcx_picture(ega, 0, pc::EgaSurface::kDefaultPalette)) ||
        !save(out + "/map_texts.inc", texts_table("map.pcx", canvas.texts())))
        return 1;
    std::printf("make_pictures: %s/startup.pcx and %s/map.pcx (and their texts) written\n", out.c_str(), out.c_str());
    return 0;
}

// make_pictures: draws TELLUX's two built-in pictures and writes them as the
// PCX files the program embeds (plots/pictures/startup.pcx, map.pcx). The
// same sources give the same bytes.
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
                         "Draws the start-up picture and the observatory map into DIR/startup.pcx and DIR/map.pcx.\n"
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
    if (!save(out + "/startup.pcx", tellux::encode_pcx_picture(ega, 0, palette))) return 1;

    pictures::Dcw dcw;
    std::string error;
    if (!dcw.open(dcw_path, &error) || !pictures::draw_map(canvas, dcw, gshhs_path, &error)) {
        std::fprintf(stderr, "make_pictures: %s\n", error.c_str());
        return 1;
    }
    if (!save(out + "/map.pcx", tellux::encode_pcx_picture(ega, 0, pc::EgaSurface::kDefaultPalette))) return 1;
    std::printf("make_pictures: %s/startup.pcx and %s/map.pcx written\n", out.c_str(), out.c_str());
    return 0;
}

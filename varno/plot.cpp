#include "varno/plot.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/fatal_exit.h"
#include "core/preferences.h"
#include "core/tellux.h"
#include "data/observatories.h"
#include "data/readers.h"
#include "data/volume_files.h"
#include "pc/headless.h"
#include "pc/screen_image.h"
#include "plots/pcx.h"
#include "plots/plot_page.h"
#include "varno/month_file.h"
#include "varno/output.h"

namespace varno {

using tellux::DayRecord;
using tellux::Tellux;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The range fields as TELLUX's date-range box leaves them, for days
// first..last of one month.
void set_range(tellux::Selection& s, int year, int month, int first, int last) {
    s.year = int16_t(year);
    s.start_month = s.end_month = int16_t(month - 1);
    s.days_of_start = s.days_of_end = int16_t(tellux::days_in_month(year, month - 1));
    s.start_day = int16_t(first);
    s.end_of_file = day_code(Date{year, month, s.days_of_start});
    s.start = s.end_of_file - s.days_of_start + first;
    s.end = s.end_of_file - s.days_of_start + last;
    std::snprintf(s.start_month_name, sizeof s.start_month_name, "%s", tellux::kMonthCodes[month - 1]);
    std::snprintf(s.end_month_name, sizeof s.end_month_name, "%s", tellux::kMonthCodes[month - 1]);
}

// The page as a figure for a paper: without the key bars (rows 9 to 338
// only), in square pixels at 1920 across (6.4 inches at 300 dpi), the rows
// repeated as the 4:3 monitor stretched them.
pc::ScreenImage figure_image(const pc::Machine& m) {
    constexpr int kFirstRow = 9, kRows = 330, kScale = 3;
    pc::ScreenImage image;
    image.width = pc::EgaSurface::kWidth * kScale;
    // A pixel of the 640 x 350 screen was 1.37 times as tall as wide.
    image.height = int(double(kRows) * kScale * (640.0 / 350.0) * 3.0 / 4.0 + 0.5);
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        const int src_y = kFirstRow + int(int64_t(y) * kRows / image.height);
        for (int x = 0; x < image.width; ++x)
            image.pixels[size_t(y) * size_t(image.width) + size_t(x)] =
                pc::EgaSurface::ega_to_rgb(m.ega.palette[size_t(m.ega.pixel(0, x / kScale, src_y))]);
    }
    return image;
}

int observatory_index(const std::string& obs) {
    for (int i = 0; i < tellux::kObservatoryCount; ++i)
        if (tellux::obs_id_of(tellux::observatory(i).menu_label) == obs) return i;
    return -1;
}

// The element a letter names in a record of that orientation, -1 none.
int element_of(char letter, char orientation) {
    const char* letters = orientation == 'X' ? "XYZF" : "HDZF";
    const char* at = std::strchr(letters, letter);
    return at ? int(at - letters) : -1;
}

} // namespace

bool plot_format_of(const std::string& file, PictureFormat& format) {
    const std::string name = lower(file);
    auto ends = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
    };
    if (ends(".png")) format = PictureFormat::png;
    else if (ends(".pcx")) format = PictureFormat::pcx;
    else return false;
    return true;
}

int run_plot(Volume& volume, const PlotRequest& request, Io& io) {
    const int index = observatory_index(request.obs);
    const Date& d = request.day;
    const MonthFile month = read_month_file(volume, d.year, request.obs, d.month);
    // The first day of the plot must be there: it gives the page its
    // station, orientation and D conversion.
    std::string why;
    const DayRecord* first = month.day(request.hourly ? 1 : d.day, &why);
    if (!first) {
        warn(io, why);
        return 1;
    }
    const char orientation = tellux::orientation_letter(*first);
    int component = -1;
    if (request.component_letter) {
        component = element_of(request.component_letter, orientation);
        if (component < 0) {
            warn(io, std::string("--component ") + request.component_letter + ": the elements of " + month.place +
                         " are " + (orientation == 'X' ? "XYZF" : "HDZF"));
            return 1;
        }
    }

    pc::Machine& m = volume.machine();
    Tellux t(m);
    load_preferences(t);   // the settings of a run without VARNO_CD.CFG (the volume has none)
    std::snprintf(t.sel.cdrom_drive, sizeof t.sel.cdrom_drive, "%c:", Volume::kDrive);
    t.screen_rows = 25;
    if (index >= 0) {
        tellux::store_observatory(t.sel, index);
    } else {
        // An observatory that an import put on the volume: its code is its name.
        std::snprintf(t.sel.obs_id, sizeof t.sel.obs_id, "%s", request.obs.c_str());
        std::snprintf(t.sel.obs_name, sizeof t.sel.obs_name, "%s", request.obs.c_str());
    }
    const int last = request.hourly ? tellux::days_in_month(d.year, d.month - 1) : d.day;
    set_range(t.sel, d.year, d.month, request.hourly ? 1 : d.day, last);

    auto& g = m.graphics;
    g.register_driver();
    g.init(g.detect());
    t.graphics_available = 1;
    m.console.bios_set_video_mode(pc::kModeEga640x350);
    g.set_active_page(0);
    g.set_visual_page(0);

    tellux::PlotState state;
    state.trace_count = component < 0 ? 4 : 1;
    state.trace_component[0] = int16_t(component < 0 ? 0 : component);
    state.active_page = state.visual_page = 0;
    state.scale_mode_shown = t.plot.scale_mode;
    try {
        if (!request.hourly) {
            // The K panel of an expanded element is drawn in colour 9: the
            // one-minute plot starts with that entry black, T shows it.
            g.set_palette(9, request.kindex ? 9 : 0);
            state.plot_kind = tellux::kMinutePage;
            tellux::draw_top_key_bar(t, t.plot.scale_mode);
            tellux::draw_plot_page(t, *first, state);
        } else {
            // As the mean-hourly plot fills its memory: the first day's
            // header, then the month's hourly means through the reader.
            auto memory = std::make_unique<tellux::HourlyPlotMemory>();
            std::copy(first->w, first->w + tellux::kHeaderWords, memory->month[0].header);
            if (tellux::open_range_files(t) != 0) {
                warn(io, month.place + " is not on the volume");
                return 1;
            }
            int32_t daily[tellux::kDailySlots];
            tellux::read_hourly_range(t, 1, daily, memory->value_area());
            memory->month[0].header[tellux::word::day_code] = t.sel.start;
            std::copy(memory->month[0].header, memory->month[0].header + tellux::kHeaderWords, memory->month[1].header);
            memory->month[1].header[tellux::word::day_code] = t.sel.end;
            t.plot.shown_month = 0;
            state.plot_kind = tellux::kHourlyPage;
            tellux::draw_top_key_bar(t, state.scale_mode_shown);
            tellux::draw_plot_page(t, *memory, state);
        }
    } catch (const pc::ProgramEnd&) {
        // The plot page ended the program (a record it cannot draw): its
        // exit line says why.
        warn(io, "the plot page could not be drawn: " + m.standard_output);
        return 1;
    }
    tellux::close_all_streams(t);

    bool ok = false;
    if (request.format == PictureFormat::png && request.figure) {
        const pc::ScreenImage image = figure_image(m);
        ok = Output::put_file(
            io, request.file, request.force,
            [&](const std::string& temp) { return pc::write_png_image(image, false, temp); }, volume.source());
    } else if (request.format == PictureFormat::png) {
        ok = Output::put_file(
            io, request.file, request.force, [&](const std::string& temp) { return pc::write_png(m, 0, temp); },
            volume.source());
    } else {
        const std::vector<uint8_t> bytes = tellux::encode_screen_pcx(t, 0, 0, 639, 349, 0);
        ok = Output::put_file(io, request.file, request.force, [&](const std::string& temp) {
            std::FILE* f = std::fopen(temp.c_str(), "wb");
            if (!f) return false;
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            return std::fclose(f) == 0 && written;
        }, volume.source());
    }
    return ok ? 0 : 2;
}

} // namespace varno

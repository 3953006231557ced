// The program-wide state of one TELLUX run. One object per run (a test
// starts a fresh program); the field names are the program's own names.
#pragma once
#include <cstdint>
#include <string>

#include "data/data_state.h"
#include "pc/machine.h"
#include "plots/plot_state.h"
#include "reports/report_state.h"
#include "ui/ui_state.h"

namespace tellux {

// The user's choice and the values derived from it. A fresh run holds no
// year, no range and no observatory; the drives come from the preferences.
struct Selection {
    int16_t year = 0;
    int16_t start_month = -1;    // 0-11; -1 = no date range chosen
    int16_t end_month = 0;
    int16_t days_of_start = 0;
    int16_t days_of_end = 0;
    int16_t start_day = 0;
    int32_t start = 0;           // day code of the first day
    int32_t end = 0;             // day code of the last day
    int32_t end_of_file = 0;     // day code of the last day of the start month
    int32_t start_offset = 0;    // byte offset of the first day in the first file
    char start_month_name[10] = {};
    char end_month_name[10] = {};
    char output_drive[10] = {};
    char cdrom_drive[10] = {};
    char obs_id[10] = {};
    char obs_name[80] = {};
    char infile[2][80] = {};
    char out_file[80] = {};
    int16_t obs_index = 0;
};

// The window style record: pop-up position, frame characters, user colours.
struct Wind {
    int16_t left = 0, top = 0, width = 0, height = 0;
    uint8_t ulchar = 201, llchar = 200, urchar = 187, lrchar = 188, hchar = 205, vchar = 186;
    int16_t textcolor = 10, bkcolor = 1, fgborder = 11, bkborder = 1, errorcolor = 14;
    int16_t border = 1;
};

// The double-line box every pop-up is framed with.
inline void set_double_line_frame(Wind& w) {
    w.ulchar = 201;
    w.llchar = 200;
    w.urchar = 187;
    w.lrchar = 188;
    w.hchar = 205;
    w.vchar = 186;
}

struct Tellux;
// The printer fault pop-up (reports/printer_pages.cpp).
bool show_printer_fault(Tellux& t, const std::string& problem);

struct Tellux {
    explicit Tellux(pc::Machine& machine)
        : pc(machine), printer_faults(machine.printer, [this](const std::string& p) { return show_printer_fault(*this, p); }) {}
    Tellux(const Tellux&) = delete;
    Tellux& operator=(const Tellux&) = delete;
    pc::Machine& pc;
    // A printer that fails is shown at once, on the screen of the moment.
    pc::PrinterFaultHandlerScope printer_faults;

    Selection sel;
    Wind wind;

    int16_t screen_rows = 25;         // text rows in use; the flow diagram switches to 43 for a while
    int16_t graphics_available = 0;   // 1 when the EGA/VGA graphics were set up at start-up
    char year_dirs[10][40] = {};
    int16_t year_dir_count = 0;
    char home_year_text[80] = {};
    char home_range_text[80] = {};
    char home_obs_text[80] = {};
    char home_mode_text[80] = {};

    // Preferences that are not fields of wind or sel.
    int16_t printer_type = 0;     // 0 dot-matrix (Epson), 1 laser (LaserJet III)
    int16_t startup_picture = 0;
    int16_t text_mode = 0;        // 25 or 4350; 0 counts as 25

    // Set by date_convert mode 1.
    int date_yy = 0, date_mm = 0, date_dd = 0;

    DataState data;               // open day-record and K-index streams
    UiState ui;                   // remembered menu entries and the like
    ReportState reports;          // the current output file
    PlotGlobals plot;             // scale mode and step, both modules' plot states
};

} // namespace tellux

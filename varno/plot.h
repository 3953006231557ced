// varno plot: the plot page TELLUX draws for a day of one-minute values or
// a month of mean hourly values, drawn by TELLUX's own plot page on the
// volume's headless PC and written as PNG (the screen) or PCX (the picture
// the plot's S key saves).
#pragma once
#include <string>

#include "varno/dates.h"
#include "varno/io.h"
#include "varno/volume.h"

namespace varno {

enum class PictureFormat { png, pcx };

struct PlotRequest {
    std::string obs;
    Date day;                    // the day, or the first of the month with hourly
    bool hourly = false;
    int component = -1;          // -1 all four; else set from component_letter
    char component_letter = 0;   // H D Z F X Y
    bool kindex = false;         // one-minute plot of one element: its K-index panel shown (the T key)
    std::string file;
    PictureFormat format = PictureFormat::png;
    bool figure = false;         // PNG only: without the key bars, square pixels, 1920 across
    bool force = false;
};

// By the file name's ending (.png, .pcx, any case); false for any other.
bool plot_format_of(const std::string& file, PictureFormat& format);

// 0 written; 1 the volume lacks the day or month (or the element); 2 the
// picture could not be written.
int run_plot(Volume& volume, const PlotRequest& request, Io& io);

} // namespace varno

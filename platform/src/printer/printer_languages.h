// The two printer languages the programs speak: Epson ESC/P (9-pin
// dot-matrix) and HP PCL 5 (LaserJet III). Each turns bytes into pages.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/print_page.h"

namespace pc {

// Text and bit images as an Epson 9-pin printer puts them on US letter
// paper: 10 characters per inch and 6 lines per inch after initialising,
// code page 437 (the graphics character table) as text.
class EscpPrinter : public PrinterLanguage {
public:
    explicit EscpPrinter(PageSink& sink);
    void feed(uint8_t byte) override;
    void finish() override;
    bool at_job_start() const override;
    void reset() override;

private:
    enum class State { text, escape, params, image_data, until_nul };
    void command(uint8_t c);      // all parameters of the escape sequence are in params_
    void control(uint8_t c);
    void print_char(uint8_t c);
    void line_feed(double inches);
    void eject();
    void set_master(uint8_t mode);
    double pitch_cpi() const;
    void image_column(uint8_t pins);

    PageSink& sink_;
    PrintedPage page_;
    State state_ = State::text;
    uint8_t command_ = 0;
    std::vector<uint8_t> params_;
    size_t params_wanted_ = 0;
    size_t data_left_ = 0;

    // The head and the modes.
    double x_in_ = 0, y_in_ = 0;           // from the printable area's top-left
    double line_spacing_in_ = 1.0 / 6;
    double left_margin_in_ = 0;
    double page_length_in_ = 11;
    bool elite_ = false, condensed_ = false, emphasised_ = false, double_strike_ = false;
    bool double_width_ = false, double_width_line_ = false, italic_ = false, underline_ = false;
    bool graphics_table_ = true;
    // The bit image under way.
    double image_dpi_ = 120;
    int image_bytes_per_column_ = 1;
    std::vector<uint8_t> image_columns_;
};

// Text, fonts and raster graphics as a LaserJet III puts them on a US letter
// page, portrait or landscape, with the PC-8 symbol sets as text.
class PclPrinter : public PrinterLanguage {
public:
    explicit PclPrinter(PageSink& sink);
    void feed(uint8_t byte) override;
    void finish() override;
    bool at_job_start() const override;
    void reset() override;

private:
    enum class State { text, escape, group, value, data };
    void two_char(uint8_t c);
    // One parameter of a parameterised sequence; true when the sequence's
    // meaning is known.
    bool parameter(uint8_t family, uint8_t group, const std::string& value, uint8_t letter);
    void control(uint8_t c);
    void print_char(uint8_t c);
    void eject(bool always);
    void line_feed();
    void end_raster();
    void raster_row(const std::vector<uint8_t>& row);
    double logical_left_in() const { return landscape_ ? 0.2 : 0.25; }
    double page_width_in() const { return landscape_ ? 11 : 8.5; }
    double page_height_in() const { return landscape_ ? 8.5 : 11; }

    PageSink& sink_;
    PrintedPage page_;
    State state_ = State::text;
    uint8_t family_ = 0, group_ = 0;
    std::string value_;
    bool sequence_known_ = true;
    size_t data_left_ = 0;
    bool data_is_raster_ = false;
    std::vector<uint8_t> data_;

    // Page format and the cursor; x from the logical page's left edge, y
    // from the top margin, both in inches.
    bool landscape_ = false;
    double top_margin_in_ = 0.5;
    double text_length_in_ = 10;
    double left_margin_in_ = 0;
    double x_in_ = 0, y_in_ = 0;
    double hmi_in_ = 0.1, vmi_in_ = 1.0 / 6;
    int line_termination_ = 0;
    // The font.
    double pitch_cpi_ = 10, height_pt_ = 12;
    bool bold_ = false, italic_ = false, underline_ = false;
    std::string symbol_set_ = "10U";
    // Raster graphics.
    int raster_dpi_ = 75;
    int compression_ = 0;
    bool in_raster_ = false;
    double raster_left_in_ = 0;
    PrintedImage raster_;
    std::vector<uint8_t> seed_row_;
};

// Unicode of a byte in a PCL symbol set ("10U" PC-8, "11U" PC-8 Danish and
// Norwegian, "0N" Latin 1, "0U" ASCII; others as PC-8).
char32_t pcl_symbol(const std::string& symbol_set, uint8_t c);

} // namespace pc

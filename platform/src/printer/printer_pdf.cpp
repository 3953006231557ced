// The virtual printer's paper as a PDF: cairo draws each printed page.
#include <cairo-pdf.h>
#include <cairo.h>

#include <bit>
#include <cstdio>

#include "pc/host_file.h"
#include "pc/pdf_printer.h"
#include "pdf_file.h"
#include "printer_languages.h"

namespace pc {

namespace {

constexpr uint8_t ESC = 27;
constexpr const char* kFont = "DejaVu Sans Mono";

std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The monospaced face in its four styles, each with its advance at size 1,
// so a font matrix can make every character exactly one pitch cell wide.
class Faces {
public:
    explicit Faces(cairo_t* cr) {
        for (int style = 0; style < 4; ++style) {
            faces_[style] = cairo_toy_font_face_create(
                kFont, style & 2 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                style & 1 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_face(cr, faces_[style]);
            cairo_set_font_size(cr, 1);
            cairo_text_extents_t e;
            cairo_text_extents(cr, "M", &e);
            unit_[style] = e.x_advance > 0 ? e.x_advance : 0.6;
            // The face's ink from a capital's top to a descender's foot.
            cairo_text_extents_t cap, descender;
            cairo_text_extents(cr, "H", &cap);
            cairo_text_extents(cr, "g", &descender);
            const double ink = -cap.y_bearing + (descender.y_bearing + descender.height);
            ink_[style] = ink > 0.3 && ink < 2 ? ink : 0.96;
        }
    }
    ~Faces() {
        for (cairo_font_face_t* f : faces_) cairo_font_face_destroy(f);
    }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;
    void draw(cairo_t* cr, const PrintedText& t) const {
        const int style = (t.bold ? 1 : 0) | (t.italic ? 2 : 0);
        const double advance_pt = t.advance_in * 72;
        cairo_set_font_face(cr, faces_[style]);
        cairo_matrix_t m;
        // A printer's characters stand in about three quarters of their
        // body (a 9-pin printer's in 9 of the 12 dots of a 1/6-inch line,
        // Courier's capitals and descenders in as much of its point size):
        // the face is sized so that its ink fills as much, and the lines
        // keep the light between them that paper had.
        cairo_matrix_init_scale(&m, advance_pt / unit_[style], t.height_pt * kInkOfBody / ink_[style]);
        cairo_set_font_matrix(cr, &m);
        cairo_move_to(cr, t.x_in * 72, t.baseline_in * 72);
        cairo_show_text(cr, utf8(t.text).c_str());
        if (t.underline) {
            cairo_set_line_width(cr, t.height_pt / 16);
            cairo_move_to(cr, t.x_in * 72, t.baseline_in * 72 + t.height_pt * 0.12);
            cairo_rel_line_to(cr, advance_pt * double(t.text.size()), 0);
            cairo_stroke(cr);
        }
    }

private:
    static constexpr double kInkOfBody = 0.75;
    cairo_font_face_t* faces_[4] = {};
    double unit_[4] = {};
    double ink_[4] = {};   // cap top to descender foot, at size 1
};

void draw_image(cairo_t* cr, const PrintedImage& img) {
    if (img.width <= 0 || img.height <= 0) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A1, img.width, img.height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y)) {
                const int bit = std::endian::native == std::endian::little ? x % 32 : 31 - x % 32;
                row[x / 32] |= uint32_t(1) << bit;
            }
    }
    cairo_surface_mark_dirty(s);
    cairo_save(cr);
    cairo_translate(cr, img.x_in * 72, img.y_in * 72);
    cairo_scale(cr, 72 / img.dpi_x, 72 / img.dpi_y);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_mask(cr, p);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

} // namespace

PrintInterpreter::PrintInterpreter()
    : escp_(std::make_unique<EscpPrinter>(*this)), pcl_(std::make_unique<PclPrinter>(*this)), current_(escp_.get()) {}

PrintInterpreter::~PrintInterpreter() = default;

void PrintInterpreter::page_done(PrintedPage&& page) {
    pages.push_back(std::move(page));
}

int PrintInterpreter::unknown_sequences() const { return escp_->unknown_sequences + pcl_->unknown_sequences; }

void PrintInterpreter::write(const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) feed(data[i]);
}

void PrintInterpreter::feed(uint8_t b) {
    if (held_escape_) {
        held_escape_ = false;
        const bool laser = b == 'E' || b == '&' || b == '(' || b == ')' || b == '%';
        const bool epson = b == '@' || b == 't' || b == '!' || b == 'l' || b == 'A' || b == '3' || b == 'L' ||
                           b == 'K' || b == 'J' || b == 'C';
        PrinterLanguage* next = laser ? pcl_.get() : epson ? escp_.get() : current_;
        if (next != current_) {
            current_->finish();
            next->reset();
            current_ = next;
        }
        current_->feed(ESC);
        current_->feed(b);
        return;
    }
    if (b == ESC && current_->at_job_start()) {
        held_escape_ = true;
        return;
    }
    current_->feed(b);
}

void PrintInterpreter::finish() {
    if (held_escape_) {
        held_escape_ = false;
        current_->feed(ESC);
    }
    current_->finish();
}

namespace {
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

struct PdfBatch::Drawing {
    std::string bytes;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::unique_ptr<Faces> faces;

    Drawing() {
        surface = cairo_pdf_surface_create_for_stream(append_to_string, &bytes, 612, 792);
        // PDF 1.4 keeps the classic cross-reference table the file's
        // updates are made from (later versions of cairo would pack objects
        // into streams).
        cairo_pdf_surface_restrict_to_version(surface, CAIRO_PDF_VERSION_1_4);
        cr = cairo_create(surface);
        faces = std::make_unique<Faces>(cr);
    }
    // The PDF complete; its status.
    cairo_status_t finish() {
        faces.reset();
        if (cr) cairo_destroy(cr);
        cr = nullptr;
        if (!surface) return CAIRO_STATUS_NULL_POINTER;
        cairo_surface_finish(surface);
        const cairo_status_t status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        surface = nullptr;
        return status;
    }
    ~Drawing() { finish(); }
};

PdfBatch::PdfBatch() = default;

PdfBatch::~PdfBatch() = default;

void PdfBatch::add(const PrintedPage& page) {
    if (!drawing_) drawing_ = std::make_unique<Drawing>();
    cairo_t* cr = drawing_->cr;
    cairo_pdf_surface_set_size(drawing_->surface, page.width_in * 72, page.height_in * 72);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const PrintedImage& img : page.images) draw_image(cr, img);
    for (const PrintedText& t : page.texts) drawing_->faces->draw(cr, t);
    cairo_show_page(cr);
    ++pages_;
}

bool PdfBatch::finish(std::string& pdf, std::string* error) {
    pdf.clear();
    if (!drawing_) return true;
    const cairo_status_t status = drawing_->finish();
    if (status == CAIRO_STATUS_SUCCESS) pdf.swap(drawing_->bytes);
    drawing_.reset();
    pages_ = 0;
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = std::string("cannot draw the pages: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}

void PdfBatch::discard() {
    drawing_.reset();
    pages_ = 0;
}

bool write_pdf(const std::vector<PrintedPage>& pages, const std::string& path, std::string* error) {
    PdfBatch batch;
    for (const PrintedPage& page : pages) batch.add(page);
    std::string pdf, why;
    if (!batch.finish(pdf, &why) || (!pdf.empty() && !PdfFile(path).append(pdf, &why))) {
        if (error) *error = "cannot write the PDF: " + why;
        return false;
    }
    return true;
}

PdfPrinterSink::PdfPrinterSink(std::string path) : path_(std::move(path)), file_(std::make_unique<PdfFile>(path_)) {}

PdfPrinterSink::~PdfPrinterSink() { close(); }

void PdfPrinterSink::write(const uint8_t* data, size_t n) {
    if (closed_ || n == 0) return;
    if (!job_started_) {
        // Where the PDF goes is looked at when a printout starts, so a
        // name it may not replace is told at once.
        job_started_ = true;
        const hostfile::Destination d = hostfile::destination_of(path_);
        if (!d.error.empty()) fail_job(d.error);
    }
    interpreter_.write(data, n);
    take_pages();
}

void PdfPrinterSink::take_pages() {
    for (const PrintedPage& page : interpreter_.pages) {
        ++pages_printed_;
        if (!job_failed_) batch_.add(page);
    }
    interpreter_.pages.clear();
    if (batch_.pages() == 0) return;
    // A readable PDF early (the first page), then every few seconds while a
    // long printout goes on, and whenever a batch grows large: what the
    // printer holds stays small however long it prints.
    const auto now = std::chrono::steady_clock::now();
    if (file_->pages() == 0 || batch_.pages() >= kBatchPages || now - last_save_ > std::chrono::seconds(3)) save();
}

void PdfPrinterSink::end_job() {
    if (closed_) return;
    take_pages();
    save();
    job_started_ = false;
    job_failed_ = false;
}

std::string PdfPrinterSink::take_fault() {
    if (faults_.empty()) return {};
    std::string f = std::move(faults_.front());
    faults_.pop_front();
    return f;
}

void PdfPrinterSink::fail_job(const std::string& why) {
    batch_.discard();
    if (job_failed_) return;
    job_failed_ = true;
    const std::string fault = "cannot write the PDF: " + why;
    if (problem_.empty()) problem_ = fault;
    faults_.push_back(fault);
}

void PdfPrinterSink::save() {
    last_save_ = std::chrono::steady_clock::now();
    if (batch_.pages() == 0) return;
    std::string pdf, error;
    if (!batch_.finish(pdf, &error) || !file_->append(pdf, &error)) fail_job(error);
}

void PdfPrinterSink::close() {
    if (closed_) return;
    interpreter_.finish();
    take_pages();
    save();
    closed_ = true;
}

} // namespace pc

// Buffered C-style streams on DOS handles, with DOS text-mode line ends.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/format_text.h"
#include "pc/dos.h"
#include "pc/printer.h"

namespace pc {

namespace {
// The stream buffer of the DOS C library (BUFSIZ). Its size matters: what a
// stream holds back is not yet on the disk when free space is asked for,
// and the program's margin of 1000 bytes was made for a buffer this big.
constexpr size_t kBufferBytes = 512;
constexpr int kEndOfText = 0x1A;
} // namespace

int File::fill() {
    if (writing_ && flush() != 0) return -1;
    rbuf_.resize(kBufferBytes);
    rpos_ = 0;
    long got = dos_->raw_read(handle_, rbuf_.data(), long(rbuf_.size()));
    if (got < 0) error_ = true;
    rbuf_.resize(got > 0 ? size_t(got) : 0);
    reading_ = !rbuf_.empty();
    return int(got);
}

int File::raw_getc() {
    if (rpos_ >= rbuf_.size() && fill() <= 0) return EOF;
    return rbuf_[rpos_++];
}

// Gives back what was read ahead, so the handle stands where the program is.
void File::drop_read_buffer() {
    if (rpos_ < rbuf_.size()) dos_->seek(handle_, -long(rbuf_.size() - rpos_), SEEK_CUR);
    rbuf_.clear();
    rpos_ = 0;
    reading_ = false;
}

int File::getc() {
    if (!open_ || !can_read_) {
        error_ = true;
        return EOF;
    }
    if (eof_) return EOF;
    int c = raw_getc();
    if (c == EOF) {
        eof_ = true;
        return EOF;
    }
    if (!text_) return c;
    if (c == kEndOfText) {
        --rpos_; // the text ends here, for every later read too
        eof_ = true;
        return EOF;
    }
    if (c == '\r') {
        int next = raw_getc();
        if (next == '\n') return '\n';
        if (next != EOF) --rpos_;
    }
    return c;
}

size_t File::read(void* buf, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    auto* out = static_cast<uint8_t*>(buf);
    const size_t want = size * count;
    size_t got = 0;
    if (text_ || !open_ || !can_read_) {
        for (int c; got < want && (c = getc()) != EOF;) out[got++] = uint8_t(c);
        return got / size;
    }
    if (eof_) return 0;
    if (writing_ && flush() != 0) return 0;
    while (got < want) {
        if (rpos_ < rbuf_.size()) {
            size_t n = std::min(want - got, rbuf_.size() - rpos_);
            std::memcpy(out + got, rbuf_.data() + rpos_, n);
            rpos_ += n;
            got += n;
        } else if (want - got >= kBufferBytes) {
            long n = dos_->raw_read(handle_, out + got, long(want - got));
            if (n < 0) error_ = true;
            if (n <= 0) break;
            got += size_t(n);
        } else if (fill() <= 0) {
            break;
        }
    }
    if (got < want && !error_) eof_ = true;
    return got / size;
}

bool File::put_byte(uint8_t b) {
    if (!open_ || !can_write_) {
        error_ = true;
        return false;
    }
    if (is_printer_) {
        dos_->printer_.write(&b, 1);
        return true;
    }
    if (reading_ || !rbuf_.empty()) drop_read_buffer();
    wbuf_.push_back(b);
    writing_ = true;
    if (wbuf_.size() >= kBufferBytes) return flush() == 0;
    return true;
}

int File::putc(int c) {
    if (text_ && c == '\n' && !put_byte('\r')) return EOF;
    return put_byte(uint8_t(c)) ? uint8_t(c) : EOF;
}

size_t File::write(const void* buf, size_t size, size_t count) {
    if (size == 0 || count == 0) return 0;
    const auto* in = static_cast<const uint8_t*>(buf);
    const size_t total = size * count;
    if (is_printer_ && open_) { // PRN takes every byte as it is, at once
        dos_->printer_.write(in, total);
        return count;
    }
    size_t done = 0;
    for (; done < total; ++done)
        if (putc(in[done]) == EOF) break;
    return done / size;
}

int File::puts(const char* s) {
    for (; *s; ++s)
        if (putc(uint8_t(*s)) == EOF) return EOF;
    return 0;
}

char* File::gets(char* buf, int n) {
    if (n <= 0) return nullptr;
    int i = 0;
    while (i < n - 1) {
        int c = getc();
        if (c == EOF) break;
        buf[i++] = char(c);
        if (c == '\n') break;
    }
    if (i == 0) return nullptr;
    buf[i] = '\0';
    return buf;
}

int File::printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vprintf(fmt, ap);
    va_end(ap);
    return n;
}

int File::vprintf(const char* fmt, va_list ap) {
    std::string text;
    if (!format_text(fmt, ap, text)) return -1;
    return write(text.data(), 1, text.size()) == text.size() ? int(text.size()) : -1;
}

int File::flush() {
    if (!open_) return EOF;
    if (is_printer_) {
        dos_->printer_.flush();
        return 0;
    }
    if (wbuf_.empty()) return 0;
    long put = dos_->raw_write(handle_, wbuf_.data(), long(wbuf_.size()));
    bool ok = put == long(wbuf_.size());
    wbuf_.clear();
    writing_ = false;
    if (!ok) error_ = true;
    return ok ? 0 : EOF;
}

void File::discard_buffer() {
    wbuf_.clear();
    writing_ = false;
    rbuf_.clear();
    rpos_ = 0;
    reading_ = false;
    error_ = false;
    eof_ = false;
}

long File::tell() {
    if (!open_ || is_printer_) return -1;
    long pos = dos_->seek(handle_, 0, SEEK_CUR);
    if (pos < 0) return -1;
    return pos - long(rbuf_.size() - rpos_) + long(wbuf_.size());
}

int File::seek(long offset, int whence) {
    if (!open_ || is_printer_) return -1;
    if (whence == SEEK_CUR) {
        long here = tell();
        if (here < 0) return -1;
        offset += here;
        whence = SEEK_SET;
    }
    if (flush() != 0) return -1;
    rbuf_.clear();
    rpos_ = 0;
    reading_ = false;
    eof_ = false;
    return dos_->seek(handle_, offset, whence) < 0 ? -1 : 0;
}

} // namespace pc

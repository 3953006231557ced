// A PDF that grows by incremental updates: each batch's objects, a new root
// of the page tree listing every batch's own page tree node, and a
// cross-reference section pointing back to the one before (/Prev). Readers
// take the last section, so the pages already in the file stay as written.
#include "pdf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "pc/host_file.h"

namespace pc {

namespace {

// The file's own first bytes: the header (a comment of high bytes marks it
// binary) and the catalog, which points at the root of the page tree (2).
const std::string kHead =
    "%PDF-1.4\n%\xB5\xED\xAE\xFB\n"
    "1 0 obj\n<< /Type /Catalog\n   /Pages 2 0 R\n>>\nendobj\n";
const size_t kCatalogAt = kHead.find("1 0 obj");

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool is_delimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}
// A number of at most nine digits (object numbers, counts), or of ten
// (offsets in the cross-reference table).
bool is_digits(const std::string& s, size_t most = 9) {
    return !s.empty() && s.size() <= most && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next whitespace-separated word from `at` on (the cross-reference
// table and the trailer's numbers).
std::string word_at(const std::string& s, size_t& at) {
    while (at < s.size() && is_space(s[at])) ++at;
    const size_t start = at;
    while (at < s.size() && !is_space(s[at]) && !is_delimiter(s[at])) ++at;
    return s.substr(start, at - start);
}

// The object number of the reference after `key` in `text` ("/Root 17 0 R"), or -1.
int reference_after(const std::string& text, const std::string& key) {
    size_t at = text.find(key);
    if (at == std::string::npos) return -1;
    at += key.size();
    const std::string number = word_at(text, at), generation = word_at(text, at), r = word_at(text, at);
    return is_digits(number) && is_digits(generation) && r == "R" ? std::atoi(number.c_str()) : -1;
}

// Copies the object syntax of s[from, end) to out with every reference's
// object number mapped, up to the keyword "stream" or "endobj" at its top
// level; gives that keyword's position (npos when neither came). Strings,
// hex strings, names and comments are passed over as they are, so nothing
// inside them is taken for a reference.
size_t copy_renumbered(const std::string& s, size_t from, size_t end, const std::function<int(int)>& number_of,
                       std::string& out, std::string& keyword, bool& unknown_reference) {
    struct Token {
        size_t start = 0, end = 0;
        bool integer = false;
    };
    Token previous[2];   // the two tokens before this one: [1] the last
    size_t copied = from;
    auto push = [&](size_t start, size_t stop, bool integer) {
        previous[0] = previous[1];
        previous[1] = Token{start, stop, integer};
    };
    size_t at = from;
    while (at < end) {
        const char c = s[at];
        if (is_space(c)) {
            ++at;
        } else if (c == '%') {
            while (at < end && s[at] != '\n' && s[at] != '\r') ++at;
        } else if (c == '(') {
            const size_t start = at++;
            for (int depth = 1; at < end && depth > 0; ++at) {
                if (s[at] == '\\') ++at;
                else if (s[at] == '(') ++depth;
                else if (s[at] == ')') --depth;
            }
            push(start, at, false);
        } else if (c == '<' && at + 1 < end && s[at + 1] != '<') {
            const size_t start = at;
            while (at < end && s[at] != '>') ++at;
            at = std::min(at + 1, end);
            push(start, at, false);
        } else if (c == '<' || c == '>') {
            const size_t start = at;
            at += at + 1 < end && s[at + 1] == c ? 2 : 1;
            push(start, at, false);
        } else if (c == '/' || !is_delimiter(c)) {
            const size_t start = at++;
            while (at < end && !is_space(s[at]) && !is_delimiter(s[at])) ++at;
            const std::string text = s.substr(start, at - start);
            if (text == "stream" || text == "endobj") {
                keyword = text;
                out.append(s, copied, start - copied);
                return start;
            }
            if (text == "R" && previous[0].integer && previous[1].integer) {
                const int old = std::atoi(s.c_str() + previous[0].start);
                const int now = number_of(old);
                if (now < 0) unknown_reference = true;
                out.append(s, copied, previous[0].start - copied);
                out += std::to_string(now);
                copied = previous[0].end;
            }
            push(start, at, is_digits(text));
        } else {   // [ ] { } and a lone )
            push(at, at + 1, false);
            ++at;
        }
    }
    out.append(s, copied, end - copied);
    keyword.clear();
    return std::string::npos;
}

std::string describe(int err) {
    if (err == EFBIG) return "the file would be larger than the file-size limit allows (ulimit -f)";
    return std::strerror(err);
}

} // namespace

bool renumber_pdf(const std::string& pdf, int first_number, int parent, PdfBatchObjects& out, std::string* error) {
    out = PdfBatchObjects{};
    auto bad = [&](const std::string& what) { return fail(error, "the PDF drawn is not as expected: " + what); };
    // The cross-reference table: where each object starts.
    size_t at = pdf.rfind("startxref");
    if (at == std::string::npos) return bad("no startxref");
    at += 9;
    const std::string xref_word = word_at(pdf, at);
    if (!is_digits(xref_word, 10)) return bad("no cross-reference offset");
    const size_t xref_at = size_t(std::strtoull(xref_word.c_str(), nullptr, 10));
    if (xref_at >= pdf.size() || pdf.compare(xref_at, 4, "xref") != 0) return bad("no cross-reference table");
    at = xref_at + 4;
    std::map<size_t, int> objects_at;   // offset -> object number
    for (;;) {
        const size_t before = at;
        const std::string start = word_at(pdf, at);
        if (start == "trailer") break;
        const std::string count = word_at(pdf, at);
        if (!is_digits(start) || !is_digits(count)) return bad("a damaged cross-reference table");
        const int first = std::atoi(start.c_str()), n = std::atoi(count.c_str());
        for (int i = 0; i < n; ++i) {
            const std::string offset = word_at(pdf, at), generation = word_at(pdf, at), kind = word_at(pdf, at);
            if (!is_digits(offset, 10) || !is_digits(generation) || (kind != "n" && kind != "f"))
                return bad("a damaged cross-reference entry");
            if (kind == "n") objects_at[size_t(std::strtoull(offset.c_str(), nullptr, 10))] = first + i;
        }
        if (at == before) return bad("a damaged cross-reference table");
    }
    const std::string trailer = pdf.substr(at);
    const int root = reference_after(trailer, "/Root");
    const int info = reference_after(trailer, "/Info");
    if (root < 0) return bad("no catalog");

    // Each object's text runs to the start of the next one.
    struct Extent {
        size_t start, end;
    };
    std::map<int, Extent> extents;
    for (auto it = objects_at.begin(); it != objects_at.end(); ++it) {
        const auto next = std::next(it);
        const size_t end = next == objects_at.end() ? xref_at : next->first;
        if (it->first >= end || end > pdf.size()) return bad("objects out of order");
        extents[it->second] = {it->first, end};
    }
    if (!extents.count(root)) return bad("no catalog");
    const Extent catalog = extents.at(root);
    const int pages_node = reference_after(pdf.substr(catalog.start, catalog.end - catalog.start), "/Pages");
    if (pages_node < 0 || !extents.count(pages_node)) return bad("no page tree");

    std::map<int, int> renumbered;
    for (const auto& [number, extent] : extents)
        if (number != root && number != info) renumbered[number] = first_number + int(renumbered.size());
    auto number_of = [&](int old) {
        const auto it = renumbered.find(old);
        return it == renumbered.end() ? -1 : it->second;
    };

    for (const auto& [old, now] : renumbered) {
        const Extent e = extents.at(old);
        size_t body = e.start;
        const std::string number = word_at(pdf, body), generation = word_at(pdf, body), obj = word_at(pdf, body);
        if (number != std::to_string(old) || !is_digits(generation) || obj != "obj") return bad("an object out of place");
        out.offsets.push_back(out.bytes.size());
        out.bytes += std::to_string(now) + " 0 obj";
        std::string keyword;
        bool unknown = false;
        const size_t object_start = out.bytes.size();
        const size_t stop = copy_renumbered(pdf, body, e.end, number_of, out.bytes, keyword, unknown);
        if (unknown) return bad("a reference to an object it does not hold");
        if (old == pages_node) {
            const size_t open = out.bytes.find("<<", object_start);
            if (open == std::string::npos) return bad("a page tree node that is no dictionary");
            out.bytes.insert(open + 2, " /Parent " + std::to_string(parent) + " 0 R");
            size_t count_at = out.bytes.find("/Count", object_start);
            if (count_at == std::string::npos) return bad("a page tree without a count");
            count_at += 6;
            const std::string count = word_at(out.bytes, count_at);
            if (!is_digits(count)) return bad("a page tree without a count");
            out.page_count = std::atoi(count.c_str());
            out.pages_node = now;
        }
        if (keyword == "stream") {
            // The stream's bytes as they are, to its endstream.
            size_t data = stop + 6;
            if (data < e.end && pdf[data] == '\r') ++data;
            if (data < e.end && pdf[data] == '\n') ++data;
            const size_t end_stream = pdf.rfind("endstream", e.end);
            if (end_stream == std::string::npos || end_stream < data) return bad("a stream without its end");
            out.bytes += "stream\n";
            out.bytes.append(pdf, data, end_stream - data);
            out.bytes += "endstream\nendobj\n";
        } else if (keyword == "endobj") {
            out.bytes += "endobj\n";
        } else {
            return bad("an object without its end");
        }
    }
    if (out.pages_node == 0) return bad("no page tree");
    return true;
}

PdfFile::PdfFile(std::string path) : path_(std::move(path)) {}

PdfFile::~PdfFile() { forget(); }

void PdfFile::forget() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = last_xref_ = 0;
    next_number_ = 3;
    batch_nodes_.clear();
    pages_ = 0;
}

// The batch's objects, the new root of the page tree and the cross-reference
// section of this update, as they stand from offset `at` of the file on.
std::string PdfFile::update(const PdfBatchObjects& batch, size_t at, bool first, size_t& xref_at) const {
    std::map<int, size_t> entries;
    for (size_t i = 0; i < batch.offsets.size(); ++i) entries[next_number_ + int(i)] = at + batch.offsets[i];
    std::string u = batch.bytes;
    entries[2] = at + u.size();
    u += "2 0 obj\n<< /Type /Pages\n   /Kids [";
    for (int node : batch_nodes_) u += " " + std::to_string(node) + " 0 R";
    u += " " + std::to_string(batch.pages_node) + " 0 R ]\n   /Count " + std::to_string(pages_ + batch.page_count) +
         "\n>>\nendobj\n";
    if (first) entries[1] = kCatalogAt;
    xref_at = at + u.size();
    u += "xref\n0 1\n0000000000 65535 f \n";
    // Runs of consecutive numbers, one subsection each.
    for (auto it = entries.begin(); it != entries.end();) {
        auto run_end = it;
        int count = 0;
        while (run_end != entries.end() && run_end->first == it->first + count) ++run_end, ++count;
        u += std::to_string(it->first) + " " + std::to_string(count) + "\n";
        for (; it != run_end; ++it) {
            char line[32];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", it->second);
            u += line;
        }
    }
    const int size = next_number_ + int(batch.offsets.size());
    u += "trailer\n<< /Size " + std::to_string(size) + "\n   /Root 1 0 R\n";
    if (!first) u += "   /Prev " + std::to_string(last_xref_) + "\n";
    u += ">>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    return u;
}

bool PdfFile::append(const std::string& batch, std::string* error) {
    const hostfile::Destination d = hostfile::destination_of(path_);
    if (!d.error.empty()) return fail(error, d.error);
    // Our file, still at the name (or where its link leads)? One written
    // over in place holds none of our pages any more: it is begun again.
    bool ours = false;
    if (fd_ >= 0 && d.exists) {
        struct stat st;
        ours = ::stat(d.file.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
        if (ours && st.st_size != off_t(size_)) {
            forget();
            ours = false;
        }
    }
    PdfBatchObjects objects;
    if (!renumber_pdf(batch, next_number_, 2, objects, error)) return false;
    const bool first = fd_ < 0;
    const size_t at = first ? kHead.size() : size_;
    size_t xref_at = 0;
    const std::string bytes = update(objects, at, first, xref_at);
    if (!(ours ? write_at_end(bytes, error) : start_file(bytes, error))) return false;
    size_ = at + bytes.size();
    last_xref_ = xref_at;
    next_number_ += int(objects.offsets.size());
    batch_nodes_.push_back(objects.pages_node);
    pages_ += objects.page_count;
    return true;
}

// The file made anew, whole, under a temporary name renamed over the old
// one: the first time from the head, later (the name no longer leads to our
// file) from the bytes we wrote, which our descriptor still holds.
bool PdfFile::start_file(const std::string& update_bytes, std::string* error) {
    hostfile::Replacement file(path_, {true, "part"});
    if (!file.ok()) return fail(error, file.error());
    if (fd_ < 0) {
        file.write(kHead.data(), kHead.size());
    } else {
        std::vector<char> buf(1 << 16);
        for (size_t done = 0; done < size_ && file.ok();) {
            const ssize_t got = ::pread(fd_, buf.data(), std::min(buf.size(), size_ - done), off_t(done));
            if (got <= 0) {
                file.fail(got < 0 ? describe(errno) : "the PDF written so far cannot be read back");
                break;
            }
            file.write(buf.data(), size_t(got));
            done += size_t(got);
        }
    }
    file.write(update_bytes.data(), update_bytes.size());
    // Kept open past the rename: later updates go to the end of this file.
    const int kept = file.ok() ? ::dup(file.fd()) : -1;
    if (!file.commit()) {
        if (kept >= 0) ::close(kept);
        return fail(error, file.error());
    }
    struct stat st;
    if (kept < 0 || ::fstat(kept, &st) != 0) {
        if (kept >= 0) ::close(kept);
        return fail(error, path_ + ": " + describe(errno));
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = kept;
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return true;
}

// An update at the end of the file, flushed to the disk; a failure cuts
// the file back to the whole PDF it was.
bool PdfFile::write_at_end(const std::string& bytes, std::string* error) {
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(size_ + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            err = put < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(put);
    }
    if (err == 0 && ::fsync(fd_) != 0) err = errno;
    if (err != 0) {
        if (::ftruncate(fd_, off_t(size_)) == 0) ::fsync(fd_);
        return fail(error, path_ + ": " + describe(err));
    }
    return true;
}

} // namespace pc

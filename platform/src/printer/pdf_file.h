// The PDF file of a session, kept up to date by appending: each batch of
// pages (a PDF of their own, as cairo writes it) is added to the end of the
// file as an incremental update, so pages once written are never drawn or
// written again, and the file is a whole PDF before and after each update.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace pc {

// One PDF of cairo's with a classic cross-reference table (PDF 1.4), its
// objects renumbered from `first_number` on, ready to be appended to a file
// that already holds objects up to first_number - 1. Its catalog and
// information dictionary are left out; its page tree node is given
// `parent` as its parent.
struct PdfBatchObjects {
    std::string bytes;                 // "N 0 obj ... endobj" one after another
    std::vector<size_t> offsets;       // of each object in bytes, by number from first_number on
    int pages_node = 0;                // the batch's page tree node, renumbered
    int page_count = 0;
};
bool renumber_pdf(const std::string& pdf, int first_number, int parent, PdfBatchObjects& out, std::string* error);

class PdfFile {
public:
    explicit PdfFile(std::string path);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Adds the pages of `batch` (a whole PDF, as cairo made it). The first
    // batch makes the file (a name that is free, a regular file, or where a
    // link leads; anything else is refused), later ones are appended to it;
    // a file replaced or removed meanwhile is made again from what was
    // written. On failure (a full disk, a refused name) the file is left as
    // it was and error says why, naming the file.
    bool append(const std::string& batch, std::string* error);
    int pages() const { return pages_; }

private:
    std::string update(const PdfBatchObjects& batch, size_t at, bool first, size_t& xref_at) const;
    bool start_file(const std::string& update_bytes, std::string* error);
    bool write_at_end(const std::string& bytes, std::string* error);
    void forget();   // as if nothing was written yet

    std::string path_;
    int fd_ = -1;              // the file as written, open for appending
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    size_t size_ = 0;          // its bytes so far
    size_t last_xref_ = 0;     // where its last cross-reference section starts
    int next_number_ = 3;      // 1 is the catalog, 2 the root of the page tree
    std::vector<int> batch_nodes_;
    int pages_ = 0;
};

} // namespace pc

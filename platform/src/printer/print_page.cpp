// The page model's one piece of logic: characters gathered into runs.
#include "pc/print_page.h"

#include <cmath>

namespace pc {

void PrintedPage::put_char(const PrintedText& at, char32_t c) {
    if (!texts.empty()) {
        PrintedText& run = texts.back();
        if (run.baseline_in == at.baseline_in && run.advance_in == at.advance_in && run.height_pt == at.height_pt &&
            run.bold == at.bold && run.italic == at.italic && run.underline == at.underline) {
            const double gap = (at.x_in - (run.x_in + double(run.text.size()) * at.advance_in)) / at.advance_in;
            const double cells = std::round(gap);
            if (gap > -1e-6 && std::fabs(gap - cells) < 1e-6 && cells < 40) {
                run.text.append(size_t(cells), U' ');
                run.text += c;
                return;
            }
        }
    }
    PrintedText t = at;
    t.text = std::u32string(1, c);
    texts.push_back(std::move(t));
}

} // namespace pc

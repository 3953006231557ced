#include "data/day_record.h"

#include <bit>
#include <cstring>

namespace tellux {

void decode_words(int32_t* words, int count) {
    // On a little-endian host the bytes as read already are the words.
    if constexpr (std::endian::native == std::endian::little) return;
    for (int i = 0; i < count; ++i) {
        uint8_t b[4];
        std::memcpy(b, &words[i], 4);
        words[i] = decode_word(b);
    }
}

void decode_day_record(const uint8_t* bytes, DayRecord& record) {
    for (int i = 0; i < kDayWords; ++i) record.w[i] = decode_word(bytes + 4 * i);
}

char word_char(int32_t text_word, int index) {
    return char(uint32_t(text_word) >> (8 * (index & 3)) & 0xFF);
}

std::string word_text(int32_t text_word) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) {
        const char c = word_char(text_word, i);
        if (c != '\0') s[size_t(i)] = c;
    }
    return s;
}

std::string word_code(int32_t text_word) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = word_char(text_word, i);
        if (c != '\0') s += c;
    }
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string station_code(const DayRecord& record) { return word_text(record.w[word::station_id]).substr(1, 3); }

char orientation_letter(const DayRecord& record) { return word_char(record.w[word::orientation], 0); }

} // namespace tellux

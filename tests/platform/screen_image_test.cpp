// The screen as pixels: text cells from the fonts with blinking and the
// cursor, the graphics page through the palette, and the screenshot file.
#include "pc/screen_image.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "pc/headless.h"
#include "png_read.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kRed = 0xAA0000, kGrey = 0xAAAAAA;
constexpr uint32_t kYellow = 0xFFFF55, kWhite = 0xFFFFFF;
constexpr uint8_t kBlock = 0xDB;   // every pixel of the cell in the foreground

ScreenImage render(const Machine& m, BlinkPhase phase = {}) {
    ScreenImage image;
    render_screen(m, phase, image);
    return image;
}

// Whether every pixel of the rectangle has the colour.
::testing::AssertionResult all_pixels(const ScreenImage& image, int x0, int y0, int w, int h, uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (image.at(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << std::hex << image.at(x, y) << ", not " << colour;
    return ::testing::AssertionSuccess();
}

TEST(ScreenImage, TextCellsAreEightByFourteenInTheirColours) {
    TestPc pc;
    Machine& m = pc.machine();
    m.text.cursor_start = 0x20;   // no cursor
    m.text.set(3, 2, {kBlock, 0x4E});   // yellow on red
    m.text.set(4, 2, {' ', 0x4E});
    m.text.set(80, 25, {kBlock, 0x0F});
    const ScreenImage image = render(m);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    EXPECT_TRUE(all_pixels(image, 16, 14, 8, 14, kYellow));
    EXPECT_TRUE(all_pixels(image, 24, 14, 8, 14, kRed));
    EXPECT_TRUE(all_pixels(image, 15, 14, 1, 14, kBlack));   // the cell before: a blank in 7
    EXPECT_TRUE(all_pixels(image, 632, 336, 8, 14, kWhite));
    // A letter: the 'A' of the font has its crossbar on row 7 and a blank top row.
    m.text.set(1, 1, {'A', 0x1E});
    const ScreenImage letter = render(m);
    EXPECT_TRUE(all_pixels(letter, 0, 0, 8, 1, kBlue));
    EXPECT_TRUE(all_pixels(letter, 1, 7, 6, 1, kYellow));
}

// Bit 7 of the attribute blinks the character; the background has three bits.
TEST(ScreenImage, BlinkingCharactersFollowThePhase) {
    TestPc pc;
    Machine& m = pc.machine();
    m.text.cursor_start = 0x20;
    m.text.set(10, 5, {kBlock, 0xCE});   // blinking yellow on red
    EXPECT_TRUE(screen_blinks(m));
    EXPECT_TRUE(all_pixels(render(m, {true, true}), 72, 56, 8, 14, kYellow));
    EXPECT_TRUE(all_pixels(render(m, {false, true}), 72, 56, 8, 14, kRed));
    m.text.set(10, 5, {' ', 0xF0});
    EXPECT_TRUE(all_pixels(render(m), 72, 56, 8, 14, kGrey));
}

TEST(ScreenImage, BlinkPhasesAtTheFieldRate) {
    struct Case {
        uint64_t ms;
        bool characters, cursor;
    };
    for (const Case& c : {Case{0, true, true}, Case{132, true, true}, Case{133, true, false},
                          Case{266, true, true}, Case{267, false, true}, Case{400, false, false},
                          Case{534, true, true}}) {
        const BlinkPhase p = blink_phase_at(c.ms);
        EXPECT_EQ(p.characters_shown, c.characters) << c.ms;
        EXPECT_EQ(p.cursor_shown, c.cursor) << c.ms;
    }
}

// The cursor's scan lines as the program set them in 8-line units, drawn in
// the colour of the character under it.
TEST(ScreenImage, CursorWhereAndAsTheProgramSetIt) {
    struct Case {
        int rows;
        uint8_t start, end;
        int first, last;   // lines lit in the cell; first > last: none
    };
    const Case cases[] = {
        {25, 6, 7, 11, 12},    // the underline, under the letters
        {25, 0, 7, 0, 12},     // the block
        {25, 0x20, 0, 1, 0},   // hidden
        {43, 6, 7, 6, 7},      // 8x8 cells: as set
        {43, 0, 7, 0, 7},
    };
    for (const Case& c : cases) {
        TestPc pc;
        Machine& m = pc.machine();
        m.set_video_mode(c.rows == 25 ? kModeText80 : kModeText4350);
        m.text.set(5, 3, {' ', 0x1C});   // light red on blue
        m.text.cursor_col = 5;
        m.text.cursor_row = 3;
        m.text.cursor_start = c.start;
        m.text.cursor_end = c.end;
        const int h = c.rows == 25 ? 14 : 8;
        const ScreenImage shown = render(m, {true, true});
        for (int line = 0; line < h; ++line) {
            const uint32_t want = line >= c.first && line <= c.last ? 0xFF5555 : kBlue;
            EXPECT_TRUE(all_pixels(shown, 32, 2 * h + line, 8, 1, want)) << c.rows << " rows, line " << line;
        }
        // The off phase of the cursor's blink.
        EXPECT_TRUE(all_pixels(render(m, {true, false}), 32, 2 * h, 8, h, kBlue)) << c.rows << " rows";
    }
}

TEST(ScreenImage, FortyThreeLinesLeaveTheLastSixScanLinesBlack) {
    TestPc pc;
    Machine& m = pc.machine();
    m.set_video_mode(kModeText4350);
    ASSERT_EQ(m.text.rows(), 43);
    m.text.cursor_start = 0x20;
    m.text.set(1, 43, {kBlock, 0x0F});
    const ScreenImage image = render(m);
    EXPECT_EQ(image.height, 350);
    EXPECT_TRUE(all_pixels(image, 0, 336, 8, 8, kWhite));
    EXPECT_TRUE(all_pixels(image, 0, 344, 640, 6, kBlack));
}

TEST(ScreenImage, GraphicsShowTheVisualPageThroughThePalette) {
    TestPc pc;
    Machine& m = pc.machine();
    m.set_video_mode(kModeEga640x350);
    m.ega.set_pixel(1, 639, 349, 5);
    m.ega.set_pixel(1, 0, 0, 9);
    m.ega.set_pixel(0, 639, 349, 2);   // the hidden page
    m.ega.visual_page = 1;
    m.ega.palette[5] = 0x3F;           // white instead of magenta
    const ScreenImage image = render(m);
    EXPECT_EQ(image.at(639, 349), kWhite);
    EXPECT_EQ(image.at(0, 0), 0x5555FF);   // 9: light blue, the standard value
    EXPECT_EQ(image.at(1, 0), kBlack);
    EXPECT_FALSE(screen_blinks(m));
}

// A script's last screen, when it is a graphics page, is printed as the
// page's texts at their nearest text cells.
TEST(PageTextDump, TextsOfTheVisualPageAtTheirNearestCells) {
    TestPc pc;
    Machine& m = pc.machine();
    m.set_video_mode(kModeEga640x350);
    m.ega.visual_page = 1;
    m.ega.texts[1] = {
        {16, 16, "F1 HELP", 15, false, 1},   // row 3, from column 3
        {600, 19, "24", 15, false, 1},       // three lines lower: still row 3
        {100, 200, "306", 7, true, 1},       // upward over rows 23-25, column 14: it reads down as 306
        {200, 100, "<", 7, true, 1},         // an arrow written upwards points down
        {0, 336, "A  B", 15, false, 2},      // size 2: cells 16 wide; blanks leave what is under them
        {-20, 10, "X", 15, false, 1},        // off the screen
    };
    m.ega.texts[0] = {{0, 0, "HIDDEN", 15, false, 1}};
    const std::string dump = page_text_dump(m);
    std::vector<std::string> rows;
    for (size_t at = 0, end; (end = dump.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(dump.substr(at, end - at));
    ASSERT_EQ(rows.size(), 44u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[2], "  F1 HELP" + std::string(66, ' ') + "24");
    EXPECT_EQ(rows[23], std::string(13, ' ') + "3");
    EXPECT_EQ(rows[24], std::string(13, ' ') + "0");
    EXPECT_EQ(rows[25], std::string(13, ' ') + "6");
    EXPECT_EQ(rows[13], std::string(25, ' ') + "v");
    EXPECT_EQ(rows[43], " A     B");
}

TEST(ScreenImage, ScreenshotIsAPngOfTheScreenInTheMonitorsShape) {
    TestPc pc;
    Machine& m = pc.machine();
    m.text.set(1, 1, {kBlock, 0x8E});   // blinking: shown in the picture
    const std::string path = (pc.dir('C') / "shot.png").string();
    ASSERT_TRUE(write_screenshot(m, path));
    const testing::PngFile png = testing::read_png_file(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    EXPECT_EQ(png.at(0, 0), kYellow);
    EXPECT_EQ(png.at(8, 0), kBlack);
    // Pixels 350/480 as wide as high: 4:3 for the whole picture.
    ASSERT_NE(png.phys_x, 0u);
    EXPECT_EQ(uint64_t(png.phys_y) * 640 * 3, uint64_t(png.phys_x) * 350 * 4);

    std::string error;
    const std::string nowhere = (pc.dir('C') / "no-such-dir" / "shot.png").string();
    EXPECT_FALSE(write_screenshot(m, nowhere, &error));
    EXPECT_EQ(error, nowhere + ": No such file or directory");
}

// A screenshot goes under a temporary name and is renamed when whole: a
// disk that fills (here a file-size limit) leaves neither a half picture
// nor an empty one, and the picture that stood there stays. Only a regular
// file or a free name is replaced; a link is followed; a FIFO, a directory
// or a device at the name is refused with a message, and stays as it was.
TEST(ScreenImage, AScreenshotIsWholeOrNotThereAndReplacesOnlyFiles) {
    TestPc pc;
    Machine& m = pc.machine();
    const fs::path dir = pc.dir('C');
    auto hidden = [&] {
        int n = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir)) n += e.path().filename().string()[0] == '.';
        return n;
    };
    std::string error;
    {
        std::ofstream(dir / "old.png") << "the picture before";
        const auto ignored = signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 500;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = write_screenshot(m, (dir / "new.png").string(), &error) ||
                             write_screenshot(m, (dir / "old.png").string(), &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, ignored);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find("old.png: "), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(dir / "new.png"));
        EXPECT_EQ(read_file(dir / "old.png"), "the picture before");
        EXPECT_EQ(hidden(), 0);
    }
    struct Case {
        const char* name;
        std::function<bool()> make;   // what stands at shot.png
        const char* told;             // the refusal; nullptr: written
    };
    const std::vector<Case> cases = {
        {"a link to a picture elsewhere",
         [&] {
             fs::create_directories(dir / "pictures");
             std::ofstream(dir / "pictures" / "real.png") << "old";
             fs::create_symlink("pictures/real.png", dir / "shot.png");
             return true;
         },
         nullptr},
        {"a FIFO", [&] { return mkfifo((dir / "shot.png").c_str(), 0600) == 0; }, "is a FIFO"},
        {"a directory", [&] { return fs::create_directory(dir / "shot.png"); }, "is a directory"},
        {"a null device",
         [&] { return geteuid() == 0 && mknod((dir / "shot.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "is a character device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(dir / "shot.png", ec);
        fs::remove_all(dir / "pictures", ec);
        if (!c.make()) continue;   // a device needs root
        const fs::file_type before = fs::symlink_status(dir / "shot.png").type();
        error.clear();
        EXPECT_EQ(write_screenshot(m, (dir / "shot.png").string(), &error), c.told == nullptr) << error;
        EXPECT_EQ(fs::symlink_status(dir / "shot.png").type(), before);
        if (c.told)
            EXPECT_EQ(error, (dir / "shot.png").string() + " " + c.told + ", not a regular file: it is not replaced");
        else
            EXPECT_TRUE(testing::read_png_file((dir / "pictures" / "real.png").string()).ok);
        EXPECT_EQ(hidden(), 0);
    }
}

} // namespace
} // namespace pc

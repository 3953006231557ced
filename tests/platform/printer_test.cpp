// The printer's host side (files, commands, their faults) and how the
// machine tells the program of a fault.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "dos_test_util.h"
#include "pc/headless.h"

namespace pc {
namespace {

void send(PrinterSink& sink, const std::string& bytes) {
    sink.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::string> faults(PrinterSink& sink) {
    std::vector<std::string> out;
    for (std::string f = sink.take_fault(); !f.empty(); f = sink.take_fault()) out.push_back(f);
    return out;
}

TEST(HostPrinter, AppendsToTheFileAndPipesIntoACommand) {
    TestPc pc;
    const auto file = pc.dir('C') / "printer.out";
    test::write_host_file(file, "before;");
    {
        HostPrinterSink sink(file.string());
        send(sink, std::string("\x1B\x40\0x", 4));
        // Nothing waits in a buffer: the bytes are in the file at once.
        EXPECT_EQ(test::read_host_file(file), std::string("before;\x1B\x40\0x", 11));
    }
    const auto piped = pc.dir('C') / "piped.out";
    HostPrinterSink sink("|cat > '" + piped.string() + "'");
    send(sink, "page\f");
    // The end of a job gives the command the end of its input and waits for it.
    sink.end_job();
    EXPECT_EQ(test::read_host_file(piped), "page\f");
    send(sink, "second job");
    sink.end_job();
    EXPECT_EQ(test::read_host_file(piped), "second job");   // a new run of the command
    EXPECT_TRUE(faults(sink).empty());
}

TEST(HostPrinter, AFailingTargetIsReportedOnceAJobAndTheProgramGoesOn) {
    TestPc pc;
    const auto dir = pc.dir('C');
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // More than a pipe holds, so that a command that stops reading is seen while writing.
    const std::string big(1 << 20, 'x');
    struct Case {
        std::string target, bytes, fault;
    } cases[] = {
        {(dir / "no-such-dir" / "printer.out").string(), "x", "cannot open the printer file "},
        {"/dev/full", "x", "cannot write to the printer file /dev/full: No space left on device"},
        {(dir / "fifo").string(), "x", "nothing reads the printer file "},
        {"|false", "x", "the print command false failed (exit status 1)"},
        {"|echo paper jam >&2; exit 3", "x", "failed (exit status 3): paper jam"},
        {"|no-such-print-command-here", "x", "failed (exit status 127)"},
        {"|head -c 10 >/dev/null", big, "the print command head -c 10 >/dev/null "},
    };
    for (const Case& c : cases) {
        HostPrinterSink sink(c.target);
        send(sink, c.bytes);
        send(sink, c.bytes);   // the rest of a failed job goes nowhere, without a second report
        sink.end_job();
        const std::vector<std::string> got = faults(sink);
        ASSERT_EQ(got.size(), 1u) << c.target;
        EXPECT_NE(got[0].find(c.fault), std::string::npos) << c.target << ": " << got[0];
        // The next job tries the target again, and fails again.
        send(sink, c.bytes);
        sink.close();
        EXPECT_EQ(faults(sink).size(), 1u) << c.target;
    }
}

TEST(HostPrinter, ATargetMendedAfterAFaultTakesTheNextJob) {
    TestPc pc;
    const auto file = pc.dir('C') / "later" / "printer.out";
    HostPrinterSink sink(file.string());
    send(sink, "lost");
    sink.end_job();
    EXPECT_EQ(faults(sink).size(), 1u);
    std::filesystem::create_directories(file.parent_path());
    send(sink, "printed");
    sink.close();
    EXPECT_TRUE(faults(sink).empty());
    EXPECT_EQ(test::read_host_file(file), "printed");
}

// The machine's side: the program's handler is told at the moment of the
// fault, once a job; a job ends when the program waits for a key.
TEST(PrinterFaults, TheHandlerIsToldAtOnceAndAWaitForAKeyEndsTheJob) {
    TestPc pc;
    pc.printer.fault = "the print command lpr failed (exit status 1)";
    Machine& m = pc.machine();
    std::vector<std::string> told;
    size_t bytes_at_report = 99;
    PrinterFaultHandlerScope scope(m.printer, [&](const std::string& problem) {
        told.push_back(problem);
        bytes_at_report = pc.printer.bytes.size();
        // The handler's own wait for a key neither ends the job nor tells again.
        m.keyboard.read();
        m.printer.write("more");
        return true;
    });
    pc.front.press(key::kEnter);
    pc.front.press(key::kEsc);
    m.printer.write("page");
    EXPECT_EQ(told, std::vector<std::string>{pc.printer.fault});
    EXPECT_EQ(bytes_at_report, 0u);
    m.printer.write("rest of the page");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(pc.printer.jobs_ended, 0);
    m.keyboard.read();   // the program waits for the user: the job is over
    EXPECT_EQ(pc.printer.jobs_ended, 1);
    pc.printer.fault.clear();
    m.printer.write("next job");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(m.printer.take_untold_faults().empty());
}

TEST(PrinterFaults, AFaultNoScreenCanShowIsKeptForTheEnd) {
    TestPc pc;
    pc.printer.fault = "cannot open the printer file /x: Permission denied";
    Machine& m = pc.machine();
    m.printer.write("page");   // no handler
    {
        PrinterFaultHandlerScope scope(m.printer, [](const std::string&) { return false; });
        m.printer.end_job();
        m.printer.write("page");
    }
    EXPECT_EQ(m.printer.take_untold_faults(), (std::vector<std::string>{pc.printer.fault, pc.printer.fault}));
}

} // namespace
} // namespace pc

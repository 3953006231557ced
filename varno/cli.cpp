#include "varno/cli.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "varno/check.h"
#include "varno/info.h"
#include "varno/volume.h"

namespace varno {

const char* const kVersion = "varno 1.0 (TELLUX data volume 1985-1989)";

namespace {

struct Options {
    std::string volume;
    bool json = false;
};

std::unique_ptr<Volume> open_or_tell(const std::string& path, Io& io) {
    std::string error;
    auto volume = open_volume(path, &error);
    if (!volume) warn(io, error);
    return volume;
}

} // namespace

int run(const std::vector<std::string>& args, Io& io) {
    CLI::App app{"varno: the geomagnetic data of a VARNO volume (1985-1989) for today's tools.\n"
                 "Reads the volume (the directory that holds MAG1985 ... MAG1989), never writes it.",
                 "varno"};
    app.set_version_flag("--version", kVersion);
    app.require_subcommand(1);
    app.footer("\nExamples:\n"
               "  varno info /data/varno\n"
               "  varno check /data/varno\n"
               "  varno export /data/varno --obs BOU --from 1989-03-01 --to 1989-03-31 --format iaga2002 --out out\n"
               "  varno plot /data/varno --obs BOU --day 1989-03-13 -o storm.png\n"
               "\nRun varno COMMAND --help for a command's options.");

    Options o;
    CLI::App* info = app.add_subcommand("info", "What the volume holds: label, years, observatories and their months, "
                                                "days, orientation, missing minutes, K-index files");
    info->add_option("VOLUME", o.volume, "the volume's directory")->required();
    info->add_flag("--json", o.json, "machine-readable output");
    info->footer("\nExamples:\n  varno info /data/varno\n  varno info /data/varno --json | jq '.years[].year'");

    CLI::App* check = app.add_subcommand("check", "Reads every record and K-index line and reports, one line each "
                                                  "with file and day, what is not as the format says");
    check->add_option("VOLUME", o.volume, "the volume's directory")->required();
    check->footer("\nExit status: 0 clean, 1 problems found, 2 usage or read error.\n"
                  "\nExamples:\n  varno check /data/varno\n  varno check /data/varno > problems.txt || echo damaged");

    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    try {
        app.parse(int(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, io.out, io.err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, io.out, io.err);
    } catch (const CLI::CallForVersion& e) {
        io.out << kVersion << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        warn(io, std::string(e.what()) + " (see varno --help)");
        return 2;
    }

    if (info->parsed()) {
        auto volume = open_or_tell(o.volume, io);
        return volume ? run_info(*volume, o.json, io) : 2;
    }
    if (check->parsed()) {
        auto volume = open_or_tell(o.volume, io);
        return volume ? run_check(*volume, io) : 2;
    }
    return 2;
}

} // namespace varno

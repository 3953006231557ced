#include "varno/cli.h"

#include <CLI/CLI.hpp>
#include <memory>

#include <algorithm>
#include <cctype>

#include "data/observatories.h"
#include "varno/check.h"
#include "varno/export.h"
#include "varno/import.h"
#include "varno/info.h"
#include "varno/plot.h"
#include "varno/serve.h"
#include "varno/volume.h"

namespace varno {

const char* const kVersion = "varno 1.0 (TELLUX data volume 1985-1989)";

namespace {

// A usage error, with where to read about the command (2, the exit status).
int usage_error(Io& io, const std::string& command, const std::string& text) {
    warn(io, text + " (see varno " + (command.empty() ? "" : command + " ") + "--help)");
    return 2;
}


struct Options {
    std::string volume;
    bool json = false;
    std::vector<std::string> obs;
    std::string from, to, format = "iaga2002", interval = "minute", out = ".";
    bool force = false;
    std::string day, month, component = "all", plot_file;
    bool hourly = false, kindex = false, figure = false;
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The observatory codes of the table, for --obs.
std::vector<std::string> known_codes() {
    std::vector<std::string> codes;
    for (int i = 0; i < tellux::kObservatoryCount; ++i)
        codes.push_back(tellux::obs_id_of(tellux::observatory(i).menu_label));
    return codes;
}

constexpr const char* kObsExample = "e.g. --obs BOU or --obs BOU,FRD";

// --obs: three-letter codes, any case, each once (those of the table, or
// any other that an import put on the volume), given as one list with
// commas or as several words; *error names a bad one. An empty list is an
// error, and so is an option where the codes should stand (the parser hands
// it over when --obs got nothing else).
bool observatory_list(const std::vector<std::string>& given, std::vector<std::string>& out, std::string* error) {
    const auto codes = known_codes();
    for (const auto& word : given) {
        if (!word.empty() && word[0] == '-') {
            *error = "--obs: no observatory code before " + word + " (" + kObsExample + ")";
            return false;
        }
        size_t at = 0;
        while (at <= word.size()) {
            size_t comma = word.find(',', at);
            if (comma == std::string::npos) comma = word.size();
            const std::string g = word.substr(at, comma - at);
            at = comma + 1;
            if (g.empty()) continue;
            const std::string code = upper(g);
            const bool code_like = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c));
            });
            if (!code_like) {
                std::string all;
                for (const auto& c : codes) all += (all.empty() ? "" : ", ") + c;
                *error = "--obs: \"" + g + "\" is no observatory code (" + all + ", or another that was imported)";
                return false;
            }
            if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
        }
    }
    if (out.empty()) {
        *error = std::string("--obs: no observatory code given (") + kObsExample + ")";
        return false;
    }
    return true;
}

// Codes outside the table must be on the volume (an import put them there).
bool codes_on_volume(Volume& volume, const std::vector<std::string>& given, std::string* error) {
    const auto codes = known_codes();
    std::vector<std::string> imported;
    for (int year : volume.years())
        for (const auto& obs : volume.observatories(year))
            if (std::find(codes.begin(), codes.end(), obs) == codes.end() &&
                std::find(imported.begin(), imported.end(), obs) == imported.end())
                imported.push_back(obs);
    for (const auto& code : given) {
        if (std::find(codes.begin(), codes.end(), code) != codes.end() ||
            std::find(imported.begin(), imported.end(), code) != imported.end())
            continue;
        std::string all;
        for (const auto& c : codes) all += (all.empty() ? "" : ", ") + c;
        for (const auto& c : imported) all += ", " + c;
        *error = "--obs: \"" + code + "\" is none of the observatories (" + all + ")";
        return false;
    }
    return true;
}

constexpr const char* kVolumeHelp =
    "the volume: its directory, or the CD as an ISO image, a .cue sheet or a CD device (/dev/sr0)";

std::unique_ptr<Volume> open_or_tell(const std::string& path, Io& io, bool tell_disc_problems = true) {
    std::string error;
    auto volume = open_volume(path, &error);
    if (!volume) warn(io, error);
    // A damaged disc is read without what is damaged; the user is told what.
    if (volume && tell_disc_problems)
        for (const std::string& p : volume->disc_problems()) warn(io, p);
    return volume;
}

} // namespace

int run(const std::vector<std::string>& args, Io& io) {
    CLI::App app{"varno: the geomagnetic data of a VARNO volume (1985-1989) for today's tools.\n"
                 "Reads the volume (the directory that holds MAG1985 ... MAG1989, or the CD itself: an ISO\n"
                 "image, a cue sheet, a CD device), never writes it.",
                 "varno"};
    app.set_version_flag("--version", kVersion);
    app.require_subcommand(1);
    app.footer("\nExamples:\n"
               "  varno info /data/varno\n"
               "  varno info demo.iso                 (the CD as an image; a .cue sheet or /dev/sr0 too)\n"
               "  varno check /data/varno\n"
               "  varno export /data/varno --obs BOU --from 1989-03-01 --to 1989-03-31 --format iaga2002 --out out\n"
               "  varno plot /data/varno --obs BOU --day 1989-03-13 -o storm.png\n"
               "  varno serve /data/varno             (the data for HAPI clients, and a viewer in the browser)\n"
               "  varno import today esk2003*dmin.min --k9 750   (today's files into a volume of their own)\n"
               "\nRun varno COMMAND --help for a command's options.");

    Options o;
    CLI::App* info = app.add_subcommand("info", "What the volume holds: label, years, observatories and their months, "
                                                "days, orientation, missing minutes, K-index files");
    info->add_option("VOLUME", o.volume, kVolumeHelp)->required();
    info->add_flag("--json", o.json, "machine-readable output");
    info->footer("\nExamples:\n  varno info /data/varno\n  varno info /data/varno --json | jq '.years[].year'");

    CLI::App* check = app.add_subcommand("check", "Reads every record and K-index line and reports, one line each "
                                                  "with file and day, what is not as the format says");
    check->add_option("VOLUME", o.volume, kVolumeHelp)->required();
    check->footer("\nExit status: 0 clean, 1 problems found, 2 usage or read error.\n"
                  "\nExamples:\n  varno check /data/varno\n  varno check /data/varno > problems.txt || echo damaged");

    CLI::App* exp = app.add_subcommand("export", "Days of the volume as IAGA-2002, CSV, WDC or DKA files");
    exp->add_option("VOLUME", o.volume, kVolumeHelp)->required();
    // The commas are split here, not by the parser: it drops empty pieces
    // and would then take the next option for the missing codes.
    exp->add_option("--obs", o.obs, "observatory codes, e.g. BOU or BOU,FRD")->required();
    exp->add_option("--from", o.from, "first day, YYYY-MM-DD")->required();
    exp->add_option("--to", o.to, "last day, YYYY-MM-DD (default: the first)");
    exp->add_option("--format", o.format, "iaga2002 (default), csv, wdc, wdc-current or dka")
        ->check(CLI::IsMember({"iaga2002", "csv", "wdc", "wdc-current", "dka"}));
    exp->add_option("--interval", o.interval, "minute (default), hour or day (iaga2002 and csv)")
        ->check(CLI::IsMember({"minute", "hour", "day"}));
    exp->add_flag("--kindex", o.kindex, "with csv: the days' K-indices and Ak in a table of their own too");
    exp->add_option("--out", o.out, "directory for the files (made when missing; default .), or - for standard output");
    exp->add_flag("--force", o.force, "replace files that exist");
    exp->footer("\nFiles, one set per observatory:\n"
                "  iaga2002  minute: one file a day, bou19890313dmin.min; hour: bou198903dhor.hor and\n"
                "            day: bou198903dday.day, one file a month (hourly means stamped hh:30, daily means 12:00)\n"
                "  csv       bou19890301-19890331min.csv (hor, day); with --kindex the K-indices and Ak\n"
                "            in bou19890301-19890331k.csv too\n"
                "  wdc       bou19890301-19890331.wdc, the records of TELLUX's output mode 6 (the WDC exchange\n"
                "            layout of 1993: 400 characters a record, no line ends, 99999 missing)\n"
                "  wdc-current  the same file in the WDC layout the data centres use today (century digit,\n"
                "            D for definitive, CR LF after each record, 999999 missing), as today's readers take it\n"
                "  dka       BOU89K.DKA, the network's K-index file: one a year, a line a day\n"
                "Days the volume lacks are named on standard error and skipped.\n"
                "\nExamples:\n"
                "  varno export /data/varno --obs BOU --from 1989-03-01 --to 1989-03-31 --format iaga2002 --out storm\n"
                "  varno export /data/varno --obs BOU,FRD --from 1988-01-01 --to 1989-12-31 --format csv --interval hour\n"
                "  varno export /data/varno --obs HON --from 1989-03-01 --to 1989-03-31 --format wdc-current\n"
                "  varno export /data/varno --obs BOU --from 1989-01-01 --to 1989-12-31 --format dka\n"
                "  varno export /data/varno --obs BOU --from 1989-03-13 --out - | head -40");

    CLI::App* plot = app.add_subcommand("plot", "The plot page TELLUX draws for a day (one-minute values) or a month "
                                                "(mean hourly values), as PNG or PCX");
    plot->add_option("VOLUME", o.volume, kVolumeHelp)->required();
    plot->add_option("--obs", o.obs, "observatory code, e.g. BOU")->required()->expected(1);
    plot->add_option("--day", o.day, "the day of a one-minute plot, YYYY-MM-DD");
    plot->add_flag("--hourly", o.hourly, "the mean hourly plot of a month (--month implies it)");
    plot->add_option("--month", o.month, "the month of a mean hourly plot, YYYY-MM");
    plot->add_option("--component", o.component, "H, D, Z, F (or X, Y) for one expanded trace, or all (default)");
    plot->add_flag("--kindex", o.kindex, "with one --component of a day: the K-index panel under it");
    plot->add_option("-o,--output", o.plot_file, "the picture: FILE.png or FILE.pcx")->required();
    plot->add_flag("--figure", o.figure,
                   "a PNG for a paper or a slide: the page without its key bars (whose keys mean nothing there), "
                   "in square pixels, 1920 x 1358 (6.4 inches wide at 300 dpi)");
    plot->add_flag("--force", o.force, "replace the file if it exists");
    plot->footer("\nExamples:\n"
                 "  varno plot /data/varno --obs BOU --day 1989-03-13 -o storm.png\n"
                 "  varno plot /data/varno --obs BOU --day 1989-03-13 --component H --kindex -o storm-h.png\n"
                 "  varno plot /data/varno --obs BOU --month 1989-03 -o march.pcx");

    ServeOptions serve_options;
    CLI::App* serve = add_serve_command(app, serve_options);

    ImportRequest imp;
    CLI::App* import = app.add_subcommand("import", "Today's observatory files (IAGA-2002, WDC one-minute records) into "
                                                    "a volume's directory tree, with means, K-indices and Ak computed");
    import->add_option("OUT_DIR", imp.out_dir, "the directory the year directories go into (made when missing)")->required();
    import->add_option("FILE", imp.files, "IAGA-2002 one-minute files and WDC one-minute files, any order")->required();
    import->add_option("--k9", imp.k9_nt, "K9 lower limit in nT of observatories outside the table (Eskdalemuir: 750)")
        ->check(CLI::Range(100, 10000));
    import->add_flag("--force", imp.force, "replace month files that exist (their days the input lacks are kept)");
    import->footer("\nWrites MAG<year>/<OBS>/<OBS><yy><MON>.bin for every month the files touch (days they lack\n"
                   "as missing days, named on standard error) and the yearly K-index file <OBS><yy>K.dka.\n"
                   "Hourly and daily means need 90 % of their minutes; K by the FMI method, Ak from the K.\n"
                   "A file that is not what it claims is named with its line, and nothing is written.\n"
                   "\nExamples:\n"
                   "  varno import today esk2003102*dmin.min esk2003103*dmin.min --k9 750\n"
                   "  varno import today bou2024*.min --force\n"
                   "  varno import today bou19890301-19890331.wdc");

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
        // The command's own help, when the error came in one.
        std::string command;
        for (size_t i = 1; i < args.size() && command.empty(); ++i)
            for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
                if (sub->get_name() == args[i]) command = args[i];
        return usage_error(io, command, e.what());
    }

    if (import->parsed()) return run_import(imp, io);
    if (info->parsed()) {
        auto volume = open_or_tell(o.volume, io);
        return volume ? run_info(*volume, o.json, io) : 2;
    }
    if (check->parsed()) {
        auto volume = open_or_tell(o.volume, io, false);   // check lists them as problems
        return volume ? run_check(*volume, io) : 2;
    }
    if (exp->parsed()) {
        ExportRequest r;
        std::string error;
        if (!observatory_list(o.obs, r.observatories, &error)) {
            return usage_error(io, "export", error);
        }
        const auto from = parse_date(o.from);
        if (!from) {
            return usage_error(io, "export", "--from: \"" + o.from + "\" is no day (YYYY-MM-DD)");
        }
        const auto to = o.to.empty() ? from : parse_date(o.to);
        if (!to) {
            return usage_error(io, "export", "--to: \"" + o.to + "\" is no day (YYYY-MM-DD)");
        }
        if (*to < *from) {
            return usage_error(io, "export", "--to " + o.to + " is before --from " + o.from);
        }
        r.from = *from;
        r.to = *to;
        r.format = o.format == "csv"           ? Format::csv
                   : o.format == "wdc"         ? Format::wdc
                   : o.format == "wdc-current" ? Format::wdc_current
                   : o.format == "dka"         ? Format::dka
                                               : Format::iaga2002;
        r.interval = o.interval == "hour" ? Interval::hour : o.interval == "day" ? Interval::day : Interval::minute;
        if ((r.format == Format::wdc || r.format == Format::wdc_current) && o.interval != "minute") {
            return usage_error(io, "export", "--interval " + o.interval + ": WDC records hold one-minute values (leave --interval out)");
        }
        if (r.format == Format::dka && o.interval != "minute") {
            return usage_error(io, "export", "--interval " + o.interval + ": a DKA file holds the 3-hour K-indices (leave --interval out)");
        }
        if (o.kindex && r.format != Format::csv) {
            return usage_error(io, "export", "--kindex adds the K-index table to a CSV export (--format csv); --format dka writes K-indices alone");
        }
        r.kindex = o.kindex;
        r.out = o.out;
        r.force = o.force;
        auto volume = open_or_tell(o.volume, io);
        if (!volume) return 2;
        if (!codes_on_volume(*volume, r.observatories, &error)) return usage_error(io, "export", error);
        return run_export(*volume, r, io);
    }
    if (serve->parsed()) return run_serve(serve_options, io);
    if (plot->parsed()) {
        PlotRequest r;
        std::string error;
        std::vector<std::string> codes;
        if (!observatory_list(o.obs, codes, &error)) {
            return usage_error(io, "plot", error);
        }
        if (codes.size() != 1) {
            return usage_error(io, "plot", "--obs: a plot is of one observatory (give one code, e.g. --obs BOU)");
        }
        r.obs = codes.front();
        if (!o.day.empty() && !o.month.empty()) {
            return usage_error(io, "plot", "give --day for a day's plot or --month for a month's, not both");
        }
        // A month can only be a mean hourly plot.
        if (!o.month.empty()) o.hourly = true;
        if (o.hourly) {
            if (o.month.empty()) {
                return usage_error(io, "plot", o.day.empty() ? "--hourly needs --month YYYY-MM" : "--hourly plots a month: give --month, not --day");
            }
            const auto month = parse_month(o.month);
            if (!month) {
                return usage_error(io, "plot", "--month: \"" + o.month + "\" is no month (YYYY-MM)");
            }
            r.hourly = true;
            r.day = *month;
        } else {
            if (o.day.empty()) {
                return usage_error(io, "plot", "plot needs --day YYYY-MM-DD (or --month YYYY-MM)");
            }
            const auto day = parse_date(o.day);
            if (!day) {
                return usage_error(io, "plot", "--day: \"" + o.day + "\" is no day (YYYY-MM-DD)");
            }
            r.day = *day;
        }
        const std::string c = upper(o.component);
        if (c == "ALL") r.component = -1;
        else if (c.size() == 1 && std::string("HDZFXY").find(c) != std::string::npos) r.component_letter = c[0];
        else {
            return usage_error(io, "plot", "--component: \"" + o.component + "\" is none of H, D, Z, F, X, Y, all");
        }
        if (o.kindex && (r.hourly || r.component_letter == 0)) {
            return usage_error(io, "plot", "--kindex shows the K-indices under one element of a day: give --day and --component");
        }
        r.kindex = o.kindex;
        r.figure = o.figure;
        r.file = o.plot_file;
        r.force = o.force;
        if (!plot_format_of(r.file, r.format)) {
            return usage_error(io, "plot", "-o: \"" + r.file + "\" must end in .png or .pcx");
        }
        if (r.figure && r.format != PictureFormat::png)
            return usage_error(io, "plot", "--figure is a PNG: give -o FILE.png");
        auto volume = open_or_tell(o.volume, io);
        if (!volume) return 2;
        if (!codes_on_volume(*volume, {r.obs}, &error)) return usage_error(io, "plot", error);
        return run_plot(*volume, r, io);
    }
    return 2;
}

} // namespace varno

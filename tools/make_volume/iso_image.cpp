// The volume as an ISO 9660 image, made with libisofs: a library, so no
// program has to be found and run, and every choice (level 1 names, no
// Rock Ridge or Joliet, fixed times) is made here in one place.
#include "make_volume/iso_image.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include "pc/host_file.h"

// The image is read straight from libisofs, with no burning library.
#define LIBISOFS_WITHOUT_LIBBURN 1
#include <libisofs/libisofs.h>

namespace volgen {

namespace {
bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

std::string isofs_error(int code) {
    const char* text = iso_error_to_msg(code);
    return text ? text : "libisofs error " + std::to_string(code);
}

// The disc's dates: the volume's own year, so that the same tree gives the
// same image whenever it is made.
constexpr time_t kDiscTime = 631152000;   // 1990-01-01 00:00 UTC
char kDiscUuid[] = "1990010100000000";
} // namespace

bool write_iso_image(const std::string& dir, const std::string& iso, const std::string& volume_id,
                     std::string* error, bool version_numbers) {
    if (int r = iso_init(); r < 0) return fail(error, "libisofs: " + isofs_error(r));
    // libisofs would talk on standard error; its failures come back as codes.
    char never[] = "NEVER", queue[] = "NEVER", id[] = "make_volume";
    iso_set_msgs_severities(queue, never, id);
    struct Cleanup {
        IsoImage* image = nullptr;
        IsoWriteOpts* opts = nullptr;
        burn_source* burn = nullptr;
        ~Cleanup() {
            if (burn) {
                burn->free_data(burn);
                std::free(burn);
            }
            if (opts) iso_write_opts_free(opts);
            if (image) iso_image_unref(image);
            iso_finish();
        }
    } c;
    if (int r = iso_image_new(volume_id.c_str(), &c.image); r < 0) return fail(error, "libisofs: " + isofs_error(r));
    iso_image_set_volume_id(c.image, volume_id.c_str());
    std::error_code ec;
    const std::string tree = std::filesystem::absolute(dir, ec).string();   // libisofs wants it so
    if (int r = iso_tree_add_dir_rec(c.image, iso_image_get_root(c.image), tree.c_str()); r < 0)
        return fail(error, "cannot put " + dir + " into the image: " + isofs_error(r));
    if (int r = iso_write_opts_new(&c.opts, 0); r < 0) return fail(error, "libisofs: " + isofs_error(r));
    iso_write_opts_set_iso_level(c.opts, 1);
    iso_write_opts_set_rockridge(c.opts, 0);
    iso_write_opts_set_joliet(c.opts, 0);
    if (!version_numbers) iso_write_opts_set_omit_version_numbers(c.opts, 1);
    iso_write_opts_set_replace_mode(c.opts, 1, 1, 1, 1);
    iso_write_opts_set_replace_timestamps(c.opts, 2);
    iso_write_opts_set_default_timestamp(c.opts, kDiscTime);
    iso_write_opts_set_always_gmt(c.opts, 1);
    iso_write_opts_set_pvd_times(c.opts, kDiscTime, kDiscTime, 0, 0, kDiscUuid);
    if (int r = iso_image_create_burn_source(c.image, c.opts, &c.burn); r < 0)
        return fail(error, "libisofs: " + isofs_error(r));

    // Under a temporary name beside it, renamed over the old image when
    // whole; only a regular file (or where a link leads) is replaced.
    hostfile::Replacement out(iso, {true, "partial"});
    if (!out.ok()) return fail(error, "cannot write the image: " + out.error());
    unsigned char sector[2048];
    for (;;) {
        const int got = c.burn->read_xt(c.burn, sector, int(sizeof sector));
        if (got < 0) return fail(error, "libisofs could not make the image of " + dir);
        if (got == 0) break;
        if (!out.write(sector, size_t(got))) return fail(error, "cannot write the image: " + out.error());
    }
    if (!out.commit()) return fail(error, "cannot write the image: " + out.error());
    return true;
}

} // namespace volgen

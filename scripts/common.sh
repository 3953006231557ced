# Shared by ./run-tellux and ./run-tests: the Debian packages the build
# needs, installed when missing (with sudo unless we are root).

TELLUX_PACKAGES=(cmake ninja-build g++ pkg-config libncurses-dev libpng-dev
                 libgtest-dev libgmock-dev libbenchmark-dev python3-pil
                 clang-14 libclang-rt-14-dev libfuzzer-14-dev
                 libcairo2-dev libchafa-dev fonts-dejavu-core poppler-utils
                 libnetcdf-dev gmt-dcw gmt-gshhg-low
                 libcdio-dev libiso9660-dev libisofs-dev
                 libcli11-dev libfmt-dev libsdl2-dev
                 libcpp-httplib-dev nlohmann-json3-dev zlib1g-dev libjs-dygraphs chromium)

ensure_packages() {
    local missing=()
    local p
    for p in "${TELLUX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "Missing packages: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ${missing[*]}) or install sudo, then run this again." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing ${missing[*]} ..."
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure <build dir> <cmake options...>
configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja "$@"
    fi
}

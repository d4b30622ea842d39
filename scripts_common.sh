# Shared by run.sh and test.sh: installs the Debian packages the build needs.
KCHESS_PACKAGES="cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev qt6-multimedia-dev libgl-dev fonts-dejavu-core"
# check.sh also needs clang with its fuzzer and sanitizer runtimes.
KCHESS_CHECK_PACKAGES="clang libclang-rt-14-dev"

kchess_install_packages() {
    local missing=()
    for p in $KCHESS_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

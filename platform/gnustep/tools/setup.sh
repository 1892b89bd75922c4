#!/usr/bin/env bash
# Fetches GNUstep for i386 into the build tree: ./run setup gnustep calls it.
#
# Debian's i386 GNUstep cannot be installed beside the amd64 system (its common packages are
# "Architecture: all" without Multi-Arch, and its libraries live in /usr/lib), so the packages
# below are downloaded with apt-get download and unpacked with dpkg-deb -x into a private root,
# build/gnustep-root/root. The list is the runtime libraries of gnustep-base, gnustep-gui and the
# cairo back-end, and the i386 libraries they load that the project's own packages do not bring
# (checked with ldd after unpacking). No font package is unpacked: pictures use the project's
# font set. Xvfb is installed on the system, as the other packages of the setup step are.
set -euo pipefail
root_dir=${1:?usage: setup.sh BUILD_DIR}
dest="$root_dir/gnustep-root"

packages=(
  libobjc4:i386 libgnustep-base1.28:i386 libgnustep-gui0.29:i386 gnustep-back0.29-cairo:i386
  gnustep-common:i386 gnustep-base-common gnustep-gui-common gnustep-back-common:i386
  libaom3:i386 libavahi-client3:i386 libavahi-common3:i386 libbz2-1.0:i386 libcap2:i386
  libdav1d6:i386 libdbus-1-3:i386 libde265-0:i386 libdeflate0:i386 libfftw3-double3:i386
  libgc1:i386 libgcrypt20:i386 libgif7:i386 libgl1:i386 libglvnd0:i386 libglx0:i386
  libgmp10:i386 libgnutls30:i386 libgpg-error0:i386 libheif1:i386 libhogweed6:i386
  libicns1:i386 libidn2-0:i386 libjbig0:i386 libjpeg62-turbo:i386 liblcms2-2:i386
  liblerc4:i386 liblqr-1-0:i386 libltdl7:i386 liblz4-1:i386 liblzma5:i386
  libmagickcore-6.q16-6:i386 libnettle8:i386 libnuma1:i386 libopenjp2-7:i386 libp11-kit0:i386
  libsystemd0:i386 libtasn1-6:i386 libtiff6:i386 libunistring2:i386 libwebp7:i386
  libwebpdemux2:i386 libwebpmux3:i386 libx265-199:i386 libxcursor1:i386 libxfixes3:i386
  libxml2:i386 libxmu6:i386 libxrandr2:i386 libxslt1.1:i386 libxt6:i386 libzstd1:i386
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if ! command -v Xvfb >/dev/null; then
  echo "setup gnustep: installing Xvfb"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb
fi

# The root is made again whenever this script changes.
stamp="$dest/packages.txt"
version=$(sha256sum "$0" | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  echo "setup gnustep: $dest is ready"
  exit 0
fi

echo "setup gnustep: fetching ${#packages[@]} packages into $dest"
rm -rf "$dest"
mkdir -p "$dest/debs" "$dest/root"
# apt-get download writes into the current directory, which root's download sandbox (the _apt
# user) may not reach, so root downloads as itself. Package lists older than the registry's files
# are brought up to date once, and the download retried.
sandbox=()
if [ "$(id -u)" -eq 0 ]; then sandbox=(-o APT::Sandbox::User=root); fi
download() {
  (cd "$dest/debs" && apt-get download -q "${sandbox[@]}" "${packages[@]}" 2>&1 |
    grep -v '^Get:' || true)
}
download
count=$(find "$dest/debs" -name '*.deb' | wc -l)
if [ "$count" -ne ${#packages[@]} ]; then
  echo "setup gnustep: updating the package lists and fetching again"
  as_root apt-get update -q
  rm -f "$dest/debs"/*.deb
  download
  count=$(find "$dest/debs" -name '*.deb' | wc -l)
fi
if [ "$count" -ne ${#packages[@]} ]; then
  echo "setup gnustep: fetched $count of ${#packages[@]} packages" >&2
  exit 1
fi
for deb in "$dest/debs"/*.deb; do dpkg-deb -x "$deb" "$dest/root"; done

lib="$dest/root/usr/lib"
libpath="$lib:$lib/i386-linux-gnu:$dest/root/lib/i386-linux-gnu"
# GNUstep's own configuration, every domain inside the private root; defaults and user files go
# under the build tree too, so runs never read or write the user's home.
conf="$dest/GNUstep.conf"
sed -e "s|=/usr/local/|=$dest/root/usr/local/|" -e "s|=/usr/|=$dest/root/usr/|" \
  -e "s|^GNUSTEP_SYSTEM_USERS_DIR=.*|GNUSTEP_SYSTEM_USERS_DIR=$dest/home|" \
  -e "s|^GNUSTEP_NETWORK_USERS_DIR=.*|GNUSTEP_NETWORK_USERS_DIR=$dest/home|" \
  -e "s|^GNUSTEP_LOCAL_USERS_DIR=.*|GNUSTEP_LOCAL_USERS_DIR=$dest/home|" \
  -e "s|^GNUSTEP_USER_DEFAULTS_DIR=.*|GNUSTEP_USER_DEFAULTS_DIR=$dest/defaults|" \
  "$dest/root/etc/GNUstep/GNUstep.conf" >"$conf"
mkdir -p "$dest/home" "$dest/defaults"
# The cairo back-end under the name gnustep-gui loads when no default names one: processes that
# start together on a fresh root may not all read the defaults (the first ones make the
# database's lock), and each must still find its back-end.
ln -s libgnustep-cairo-029.bundle "$lib/GNUstep/Bundles/libgnustep-back-029.bundle"
# Window decorations are GNUstep's own, since Xvfb runs no window manager that could report
# their sizes; the back-end is named here too.
cat >"$dest/defaults/NSGlobalDomain.plist" <<'DEFAULTS'
{
  GSBackend = "libgnustep-cairo";
  GSX11HandlesWindowDecorations = NO;
}
DEFAULTS

# The project's font set and nothing else, with the Mac families drawn by their metric twins, as
# the AppKit stand-in draws them; the system's and the user's fontconfig files are not read.
cat >"$dest/fonts.conf" <<FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <cachedir>$dest/fontcache</cachedir>
  <alias binding="same"><family>Helvetica</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Arial</family><prefer><family>Liberation Sans</family></prefer></alias>
  <alias binding="same"><family>Times</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Times New Roman</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="same"><family>Courier</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="same"><family>Courier New</family><prefer><family>Liberation Mono</family></prefer></alias>
  <alias binding="same"><family>Menlo</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias binding="same"><family>Lucida Grande</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
FONTS

# Every library and the back-end bundle must find what it loads.
missing=$(for f in "$lib"/libgnustep-*.so.* "$lib"/GNUstep/Bundles/libgnustep-cairo-*.bundle/libgnustep-cairo-*; do
  LD_LIBRARY_PATH=$libpath ldd "$f" | grep 'not found' || true
done | sort -u)
if [ -n "$missing" ]; then
  echo "setup gnustep: libraries not found:" >&2
  echo "$missing" >&2
  exit 1
fi
echo "$version" >"$stamp"
echo "setup gnustep: ready in $dest"

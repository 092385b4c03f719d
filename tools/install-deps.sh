#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the player need.
# Idempotent: packages already installed are skipped, and the package lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential
  cmake
  ninja-build
  ccache
  pkg-config
  clang
  libclang-rt-14-dev
  lld
  # tests and benchmarks
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  # the stacks a stuck whole-player check prints before it stops
  gdb
  # core services
  libsparsehash-dev
  # CRC-32 of shader property names
  zlib1g-dev
  uuid-dev
  # sprite outline tessellation (the library only; our own declarations)
  libtess2-tulip-5.4
  # 3D physics
  libbullet-dev
  # the 2D physics library's own test suite (the library is built from its
  # source package: see the end of this script)
  doctest-dev
  # script runtime
  libgc-dev
  # save-data ciphers
  nettle-dev
  # OpenGL ES devices: EGL and GLES headers, Mesa's EGL and its software
  # rasteriser (the GL tests and the headless player draw on it)
  libegl-dev
  libgles-dev
  libegl-mesa0
  libgl1-mesa-dri
  # shader language scanner and grammar, generated at build time
  flex
  bison
  # PNG encoding of screenshots
  libpng-dev
  # audio: decoding of WAV, Ogg Vorbis and FLAC clips
  libsndfile1-dev
  # audio: decoding of tracker modules (IT, MOD, S3M and XM clips)
  libopenmpt-dev
  # the player's window and the audio output device (SDL2, optional at run
  # time); the window test's virtual display server and its synthesised
  # clicks and screenshots
  libsdl2-dev
  libx11-dev
  libxtst-dev
  xvfb
  xauth
  # video files: reading clips into textures, and writing the test clip
  libavformat-dev
  libavcodec-dev
  libavutil-dev
  libswscale-dev
  # JPEG decoding and encoding of script byte arrays
  libjpeg62-turbo-dev
  # glyph rendering of dynamic fonts, and the built-in font's file
  libfreetype-dev
  fonts-dejavu-core
  # the installed fonts a dynamic font's family names are looked up in, and
  # the italic, light and condensed faces the lookup tests choose between
  libfontconfig-dev
  fonts-dejavu-extra
  # general categories of System.Char, generated at build time
  unicode-data
  # web requests: the URL layer's HTTP and HTTPS transfers
  libcurl4-openssl-dev
  # the test server's TLS side: its authority and certificate made at test time
  libssl-dev
  # streamed web archives: the LZMA decoder's source (built into the
  # network library), and the encoder the tests compress their archives with
  lzma-dev
  liblzma-dev
  # the network kit's transport on loopback
  libenet-dev
  # the web view's pages: the HTML renderer that lays them out headless
  liblitehtml-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
  fi

  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# ---- Debian source packages that the build patches and compiles itself
# The 2D physics library needs run-time tuning values and a changed contact
# rule, so the build compiles Debian's own source package of it with a patch
# of ours (Runtime/Physics2D/Box2D). The source is fetched into a cache
# outside the tree (CMake's TEVLO_SOURCE_CACHE has the same default), once:
# a folder already there is kept. apt runs with a configuration of its own
# (deb-src entries derived from the machine's configured deb entries, index
# and cache folders in the cache), so neither the system's files nor root
# rights are needed. dpkg-source comes with build-essential (dpkg-dev).
fetch_debian_source() { # <source package> <upstream version>
  local package=$1 upstream=$2
  local cache=${TEVLO_SOURCE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tevlo/sources}
  local target=$cache/$package
  if [ -f "$target/.tevlo-fetched" ] && grep -q "^$upstream-" "$target/.tevlo-fetched"; then
    return 0
  fi
  local apt_dir=$cache/apt
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # One-line entries ("deb [options] uri suite components") and deb822
  # stanzas whose Types name deb, both turned into their deb-src twins.
  : >"$apt_dir/sources.list"
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file" >>"$apt_dir/sources.list"
  done
  : >"$apt_dir/sources.list.d/derived.sources"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush() {
        if (n > 0 && deb && !disabled) { for (i = 1; i <= n; i++) print lines[i]; print "" }
        n = 0; deb = 0; disabled = 0
      }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      tolower($1) == "types:" {
        for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1
        lines[++n] = "Types: deb-src"; next
      }
      tolower($1) == "enabled:" && tolower($2) == "no" { disabled = 1 }
      { lines[++n] = $0 }
      END { flush() }
    ' "$file" >>"$apt_dir/sources.list.d/derived.sources"
  done
  local apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
    -o "Dir::State::lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
  # As root apt hands its downloads to its own unprivileged user, who cannot
  # write into root's home; the index files are checked against the signed
  # release files all the same.
  if [ "$(id -u)" -eq 0 ]; then
    apt_options+=(-o "APT::Sandbox::User=root")
  fi
  echo "Fetching the source package $package $upstream into $cache"
  # A configured source without source indexes (a third party's, say) must
  # not stop the fetch from Debian's.
  apt-get "${apt_options[@]}" update -q || echo "install-deps: some source indexes could not be fetched" >&2
  local version
  version=$(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | grep "^$upstream-" | sort -V | tail -n 1 || true)
  if [ -z "$version" ]; then
    echo "install-deps: no source package $package $upstream in the configured Debian sources" >&2
    return 1
  fi
  local work
  # A fetch that was cut short leaves only its own work folder behind.
  rm -rf "$cache/.fetch-$package".*
  work=$(mktemp -d "$cache/.fetch-$package.XXXXXX")
  (cd "$work" && apt-get "${apt_options[@]}" source -q "$package=$version")
  local extracted
  extracted=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)
  if [ -z "$extracted" ]; then
    echo "install-deps: apt-get source $package=$version left no source folder" >&2
    rm -rf "$work"
    return 1
  fi
  echo "$version" >"$extracted/.tevlo-fetched"
  rm -rf "$target"
  mv "$extracted" "$target"
  rm -rf "$work"
}
fetch_debian_source box2d 2.4.1
